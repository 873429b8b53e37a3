/*
 * Describes one record type to the store and checks that the description can become a table. The
 * field order given to the constructor is the index that fieldIndex() returns and field() takes.
 * Nothing is checked on construction: validationError() does it on request and reports the first
 * problem it meets.
 */
#include "platform/store/EntitySchema.h"

#include "platform/store/PersistentModel.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// A leading digit or underscore is refused as well, so "z1_a" passes while "_a" and "1a" do not.
bool isPlainIdentifier(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

}  // namespace

EntitySchema::EntitySchema(QString name, std::vector<FieldDescription> fields, BlankFactory makeBlank)
    : m_name(std::move(name)), m_fields(std::move(fields)), m_makeBlank(std::move(makeBlank)) {}

int EntitySchema::fieldIndex(const QString& fieldName) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == fieldName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An index out of range throws through at(). The -1 of fieldIndex() becomes a huge unsigned number
// here and throws too, so test it first.
const FieldDescription& EntitySchema::field(int index) const {
    return m_fields.at(static_cast<std::size_t>(index));
}

int EntitySchema::fieldCount() const {
    return static_cast<int>(m_fields.size());
}

std::unique_ptr<PersistentModel> EntitySchema::makeBlank() const {
    return m_makeBlank ? m_makeBlank() : nullptr;
}

QString EntitySchema::validationError() const {
    if (!isPlainIdentifier(m_name) || m_name.startsWith(QStringLiteral("Z_")) ||
        m_name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive)) {
        return QStringLiteral("Invalid entity name \"%1\"").arg(m_name);
    }
    if (!m_makeBlank) {
        return QStringLiteral("Entity \"%1\" has no blank-record factory").arg(m_name);
    }
    // Holds lower-cased names: after "Title", a field "title" counts as repeated.
    QSet<QString> seen;
    for (const FieldDescription& fieldDescription : m_fields) {
        const QString folded = fieldDescription.name.toLower();  // SQLite column names ignore case
        if (!isPlainIdentifier(fieldDescription.name) || folded == QStringLiteral("z_pk") || seen.contains(folded)) {
            return QStringLiteral("Invalid or repeated field name \"%1\" in entity \"%2\"")
                .arg(fieldDescription.name, m_name);
        }
        seen.insert(folded);
        if (fieldDescription.index == FieldIndex::substring && fieldDescription.type != FieldType::text) {
            return QStringLiteral("Field \"%1\" in entity \"%2\" is not a text and cannot have a substring index")
                .arg(fieldDescription.name, m_name);
        }
        // A default can convert and still come out absent, as an invalid QDateTime does; that is
        // refused like a value of the wrong type.
        if (fieldDescription.schemaDefault.isValid()) {
            const auto value = canonicalFieldValue(fieldDescription.type, fieldDescription.schemaDefault);
            if (!value || !value->isValid()) {
                return QStringLiteral("Default of field \"%1\" in entity \"%2\" does not fit its type")
                    .arg(fieldDescription.name, m_name);
            }
        }
    }
    return {};
}
