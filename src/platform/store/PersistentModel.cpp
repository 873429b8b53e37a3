#include "platform/store/PersistentModel.h"

#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"

QUELVOX_LOGGING_CATEGORY(lcPersistentModel, "PersistentModel")

PersistentModel::PersistentModel(const EntitySchema& entity) : m_entity(&entity) {
    m_values.reserve(entity.fields().size());
    for (const FieldDescription& field : entity.fields()) {
        m_values.push_back(initialFieldValue(field));
    }
}

PersistentModel::~PersistentModel() = default;

bool PersistentModel::hasChanges() const {
    switch (m_lifecycle) {
    case Lifecycle::transient:
    case Lifecycle::pendingInsert:
        return true;
    case Lifecycle::removed:
        return false;
    case Lifecycle::persisted:
    case Lifecycle::pendingRemoval:
        break;
    }
    for (int i = 0; i < m_entity->fieldCount(); ++i) {
        if (differsFromSaved(i)) {
            return true;
        }
    }
    return false;
}

bool PersistentModel::isDeleted() const {
    return m_lifecycle == Lifecycle::pendingRemoval || m_lifecycle == Lifecycle::removed;
}

QVariant PersistentModel::fieldValue(int index) const {
    return valueAt(index);
}

QVariant PersistentModel::fieldValue(const QString& fieldName) const {
    return fieldValue(m_entity->fieldIndex(fieldName));
}

void PersistentModel::setFieldValue(int index, const QVariant& value) {
    if (index < 0 || index >= m_entity->fieldCount()) {
        qCWarning(lcPersistentModel) << "Write to unknown field" << index << "of" << m_entity->name();
        return;
    }
    const FieldDescription& field = m_entity->field(index);
    const auto canonical = canonicalFieldValue(field.type, value);
    if (!canonical || (!canonical->isValid() && !field.optional)) {
        // The value itself is not logged: it may be dictated text.
        qCWarning(lcPersistentModel) << "Refused a value of type" << value.metaType().name() << "for"
                                     << m_entity->name() << field.name;
        return;
    }
    QVariant& slot = m_values[static_cast<std::size_t>(index)];
    if (slot == *canonical) {
        return;
    }
    slot = *canonical;
    if (m_context != nullptr) {
        m_context->recordDidChange(this);
    }
    Q_EMIT fieldChanged(index);
    Q_EMIT changed();
}

bool PersistentModel::differsFromSaved(int index) const {
    const auto i = static_cast<std::size_t>(index);
    return i >= m_savedValues.size() || m_values[i] != m_savedValues[i];
}

void PersistentModel::adoptSaved(std::vector<QVariant> values, bool signal) {
    std::vector<int> changedFields;
    for (int i = 0; i < m_entity->fieldCount(); ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (m_values[slot] != values[slot]) {
            changedFields.push_back(i);
        }
    }
    m_values = values;
    m_savedValues = std::move(values);
    if (signal && !changedFields.empty()) {
        for (const int index : changedFields) {
            Q_EMIT fieldChanged(index);
        }
        Q_EMIT changed();
    }
}

void PersistentModel::markSaved() {
    m_savedValues = m_values;
}

void PersistentModel::revertToSaved() {
    if (!m_savedValues.empty()) {
        adoptSaved(m_savedValues, true);
    }
}

QUuid PersistentModel::uuidField(int index) const {
    return valueAt(index).toUuid();
}

const QVariant& PersistentModel::valueAt(int index) const {
    // Read in place: the typed accessors run in sorts and list paints over tens of thousands of records.
    static const QVariant kNone;
    if (index < 0 || index >= m_entity->fieldCount()) {
        return kNone;
    }
    return m_values[static_cast<std::size_t>(index)];
}

QString PersistentModel::textField(int index) const {
    return valueAt(index).toString();
}

std::optional<QString> PersistentModel::optionalTextField(int index) const {
    const QVariant& value = valueAt(index);
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QDateTime PersistentModel::dateField(int index) const {
    return valueAt(index).toDateTime();
}

double PersistentModel::realField(int index) const {
    return valueAt(index).toDouble();
}

std::optional<double> PersistentModel::optionalRealField(int index) const {
    const QVariant& value = valueAt(index);
    return value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

qint64 PersistentModel::integerField(int index) const {
    return valueAt(index).toLongLong();
}

bool PersistentModel::boolField(int index) const {
    return valueAt(index).toBool();
}
