#include "cleanup/WordReplacement.h"

#include "cleanup/TextCharacters.h"

#include <array>
#include <utility>

namespace {

// Positions in the schema's field list.
enum Field : int { kId, kOriginalText, kReplacementText, kDateAdded, kIsEnabled, kSourceRaw };

constexpr std::array<std::pair<WordReplacement::Source, const char*>, 4> kSourceTexts{{
    {WordReplacement::Source::manual, "manual"},
    {WordReplacement::Source::autoLearned, "autoLearned"},
    {WordReplacement::Source::dictionaryPack, "dictionaryPack"},
    {WordReplacement::Source::shortcut, "shortcut"},
}};

}  // namespace

QStringList WordReplacement::triggersOf(const QString& originalText) {
    QStringList triggers;
    for (const QString& piece : originalText.split(u',', Qt::SkipEmptyParts)) {
        const QString trigger = TextCharacters::trimmedSpacesAndTabs(piece);
        if (!TextCharacters::trimmedWhiteSpace(trigger).isEmpty()) {
            triggers.push_back(trigger);
        }
    }
    return triggers;
}

QString WordReplacement::sourceText(Source source) {
    for (const auto& [candidate, text] : kSourceTexts) {
        if (candidate == source) {
            return QString::fromLatin1(text);
        }
    }
    return QStringLiteral("manual");
}

WordReplacement::Source WordReplacement::sourceFromText(const QString& text) {
    for (const auto& [source, stored] : kSourceTexts) {
        if (text == QLatin1String(stored)) {
            return source;
        }
    }
    return Source::manual;
}

const EntitySchema& WordReplacement::schema() {
    // Existing stores are read by these names and types: neither may ever change.
    static const EntitySchema entity(
        QStringLiteral("WordReplacement"),
        {
            {QStringLiteral("id"), FieldType::uuid},
            {QStringLiteral("originalText"), FieldType::text},
            {QStringLiteral("replacementText"), FieldType::text},
            {QStringLiteral("dateAdded"), FieldType::date},
            {QStringLiteral("isEnabled"), FieldType::boolean},
            {QStringLiteral("sourceRaw"), FieldType::text, false, QVariant(QStringLiteral("manual"))},
        },
        [] { return std::unique_ptr<PersistentModel>(new WordReplacement()); });
    return entity;
}

WordReplacement::WordReplacement() : PersistentModel(schema()) {}

WordReplacement::WordReplacement(const QString& originalText, const QString& replacementText, Source source,
                                 Clock& clock)
    : PersistentModel(schema()) {
    setId(QUuid::createUuid());
    setOriginalText(originalText);
    setReplacementText(replacementText);
    setDateAdded(clock.wallNow());
    setEnabled(true);
    setSourceRaw(sourceText(source));
}

QUuid WordReplacement::id() const {
    return uuidField(kId);
}

void WordReplacement::setId(const QUuid& id) {
    setFieldValue(kId, QVariant::fromValue(id));
}

QString WordReplacement::originalText() const {
    return textField(kOriginalText);
}

void WordReplacement::setOriginalText(const QString& text) {
    setFieldValue(kOriginalText, text);
}

QString WordReplacement::replacementText() const {
    return textField(kReplacementText);
}

void WordReplacement::setReplacementText(const QString& text) {
    setFieldValue(kReplacementText, text);
}

QDateTime WordReplacement::dateAdded() const {
    return dateField(kDateAdded);
}

void WordReplacement::setDateAdded(const QDateTime& date) {
    setFieldValue(kDateAdded, date);
}

bool WordReplacement::isEnabled() const {
    return boolField(kIsEnabled);
}

void WordReplacement::setEnabled(bool enabled) {
    setFieldValue(kIsEnabled, enabled);
}

QString WordReplacement::sourceRaw() const {
    return textField(kSourceRaw);
}

void WordReplacement::setSourceRaw(const QString& text) {
    setFieldValue(kSourceRaw, text);
}
