#include "ui/dictionary/ReplacementListModel.h"

#include "cleanup/WordReplacement.h"

#include <algorithm>

ReplacementListModel::ReplacementListModel(QObject* parent) : QAbstractListModel(parent) {}

const DictionarySection* ReplacementListModel::section(const QString& key) const {
    const int index = sectionIndex(key);
    return index < 0 ? nullptr : &m_sections[static_cast<std::size_t>(index)];
}

void ReplacementListModel::setGrouped(std::vector<DictionarySection> sections) {
    beginResetModel();
    m_grouped = true;
    m_flat.clear();
    m_sections = std::move(sections);
    m_states.assign(m_sections.size(), SectionState{});
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        m_states[i].reveal = m_sections[i].isExpanded ? 1.0 : 0.0;
    }
    m_rows = buildRows();
    endResetModel();
}

void ReplacementListModel::setFlat(std::vector<WordReplacement*> rules, std::shared_ptr<const Groups> groups) {
    beginResetModel();
    m_grouped = false;
    m_sections.clear();
    m_states.clear();
    m_flat = std::move(rules);
    m_flatGroups = std::move(groups);
    m_rows = buildRows();
    endResetModel();
}

void ReplacementListModel::setExpanded(const QString& key, bool expanded) {
    const int index = sectionIndex(key);
    if (index < 0) {
        return;
    }
    const auto slot = static_cast<std::size_t>(index);
    const bool before = showsRules(index);
    m_sections[slot].isExpanded = expanded;
    if (before || !showsRules(index)) {
        // Folding keeps the rows until they are revealed away; unfolding rows still shown changes nothing.
        return;
    }
    const int first = headerRow(key) + 1;
    beginInsertRows({}, first, first + m_sections[slot].count() - 1);
    m_rows = buildRows();
    endInsertRows();
}

void ReplacementListModel::setReveal(const QString& key, qreal reveal) {
    const int index = sectionIndex(key);
    if (index < 0) {
        return;
    }
    const auto slot = static_cast<std::size_t>(index);
    const bool before = showsRules(index);
    m_states[slot].reveal = std::clamp<qreal>(reveal, 0.0, 1.0);
    const bool after = showsRules(index);
    const int first = headerRow(key) + 1;
    const int last = first + m_sections[slot].count() - 1;
    if (before && !after) {
        beginRemoveRows({}, first, last);
        m_rows = buildRows();
        endRemoveRows();
    } else if (after) {
        Q_EMIT dataChanged(this->index(first), this->index(last), {RevealRole});
    }
}

qreal ReplacementListModel::reveal(const QString& key) const {
    const int index = sectionIndex(key);
    return index < 0 ? 0.0 : m_states[static_cast<std::size_t>(index)].reveal;
}

int ReplacementListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ReplacementListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    const DictionarySection* owner = row.section < 0 ? nullptr : &m_sections[static_cast<std::size_t>(row.section)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (row.kind == Kind::sectionHeader) {
            return QStringLiteral("%1, %2").arg(owner->title).arg(owner->count());
        }
        if (row.kind == Kind::rule) {
            return QStringLiteral("%1 → %2").arg(row.rule->originalText(), row.rule->replacementText());
        }
        return {};
    case KindRole:
        return static_cast<int>(row.kind);
    case SectionKeyRole:
        return owner == nullptr ? QString() : owner->key;
    case RevealRole:
        return row.kind == Kind::rule && owner != nullptr ? m_states[static_cast<std::size_t>(row.section)].reveal
                                                          : 1.0;
    case FirstRowRole:
        return index.row() == 0;
    case LastRowRole:
        return index.row() == rowCount() - 1;
    case GroupRole:
        return row.kind == Kind::rule && owner == nullptr && m_flatGroups ? m_flatGroups->value(row.rule) : QString();
    default:
        return {};
    }
}

Qt::ItemFlags ReplacementListModel::flags(const QModelIndex& index) const {
    // Rows act through their own controls; none is selected.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

ReplacementListModel::Kind ReplacementListModel::kindAt(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].kind : Kind::sectionEnd;
}

WordReplacement* ReplacementListModel::ruleAt(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].rule : nullptr;
}

const DictionarySection* ReplacementListModel::sectionAt(int row) const {
    if (row < 0 || row >= rowCount() || m_rows[static_cast<std::size_t>(row)].section < 0) {
        return nullptr;
    }
    return &m_sections[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(row)].section)];
}

int ReplacementListModel::headerRow(const QString& key) const {
    const int index = sectionIndex(key);
    for (std::size_t row = 0; index >= 0 && row < m_rows.size(); ++row) {
        if (m_rows[row].kind == Kind::sectionHeader && m_rows[row].section == index) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

int ReplacementListModel::rowOf(const WordReplacement* rule) const {
    const auto found =
        std::find_if(m_rows.cbegin(), m_rows.cend(), [rule](const Row& row) { return row.rule == rule; });
    return found == m_rows.cend() ? -1 : static_cast<int>(found - m_rows.cbegin());
}

std::vector<ReplacementListModel::Row> ReplacementListModel::buildRows() const {
    std::vector<Row> rows;
    if (!m_grouped) {
        rows.reserve(m_flat.size());
        for (WordReplacement* rule : m_flat) {
            rows.push_back(Row{Kind::rule, -1, rule});
        }
        return rows;
    }
    // Sized once: growing a list of tens of thousands of rows step by step copies it over and over.
    std::size_t count = 0;
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        count += 2 + (showsRules(static_cast<int>(i)) ? m_sections[i].rules.size() : 0);
    }
    rows.reserve(count);
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        const int section = static_cast<int>(i);
        rows.push_back(Row{Kind::sectionHeader, section, nullptr});
        if (showsRules(section)) {
            for (WordReplacement* rule : m_sections[i].rules) {
                rows.push_back(Row{Kind::rule, section, rule});
            }
        }
        rows.push_back(Row{Kind::sectionEnd, section, nullptr});
    }
    return rows;
}

int ReplacementListModel::sectionIndex(const QString& key) const {
    const auto found = std::find_if(m_sections.cbegin(), m_sections.cend(),
                                    [&key](const DictionarySection& section) { return section.key == key; });
    return found == m_sections.cend() ? -1 : static_cast<int>(found - m_sections.cbegin());
}

bool ReplacementListModel::showsRules(int section) const {
    const auto slot = static_cast<std::size_t>(section);
    return m_sections[slot].isExpanded || m_states[slot].reveal > 0.0;
}

QVariant ReplacementListModel::identityAt(int row) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    const Row& shown = m_rows[static_cast<std::size_t>(row)];
    switch (shown.kind) {
    case Kind::rule:
        return QVariant::fromValue(reinterpret_cast<quintptr>(shown.rule));
    case Kind::sectionHeader:
        return m_sections[static_cast<std::size_t>(shown.section)].key;
    case Kind::sectionEnd:
        break;
    }
    return {};
}
