#pragma once

#include "ui/dictionary/DictionarySection.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class WordReplacement;

// The rows of the dictionary page's rule lists: either the grouped view (for each section a header row,
// its rules while it is unfolded, and a closing row that carries its divider) or the flat list of search
// results (rule rows only). Rule rows hold the stored records, which they show as they are at paint time.
//
// A section that folds or unfolds is revealed gradually: while its reveal is between 0 and 1 its rule
// rows are that share of their height, and they are taken out once a folded section's reveal reaches 0.
class ReplacementListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum class Kind { sectionHeader, rule, sectionEnd };

    enum Role {
        KindRole = Qt::UserRole + 1,  // Kind, as int
        SectionKeyRole,               // QString; empty for rows of the flat list
        RevealRole,                   // qreal: 1 for rows shown in full
        FirstRowRole,                 // bool: the list's first row, which carries the list's top margin
        LastRowRole,                  // bool: the list's last row, which carries the bottom margin
        GroupRole,                    // QString: a flat row's section ("Manual Entries", a pack's name), or empty
    };

    explicit ReplacementListModel(QObject* parent = nullptr);

    bool isGrouped() const { return m_grouped; }
    const std::vector<DictionarySection>& sections() const { return m_sections; }
    const DictionarySection* section(const QString& key) const;

    // Replaces every row; each section is shown fully folded or unfolded.
    void setGrouped(std::vector<DictionarySection> sections);
    // The title of the section each rule belongs to, shown beside it.
    using Groups = QHash<const WordReplacement*, QString>;
    // `groups`: where each rule comes from, for the rules listed and maybe more (shared, not copied, so
    // that a list of tens of thousands of results costs nothing to label); none given, none shown.
    void setFlat(std::vector<WordReplacement*> rules, std::shared_ptr<const Groups> groups = {});

    // Folds or unfolds one section. Unfolding puts its rows in at once, at the reveal they have (0 when
    // they were folded away); folding keeps them until the reveal reaches 0.
    void setExpanded(const QString& key, bool expanded);
    // How much of the section's rows shows, 0…1; 0 on a folded section takes its rows out.
    void setReveal(const QString& key, qreal reveal);
    qreal reveal(const QString& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Kind kindAt(int row) const;
    // The rule of a rule row, else null.
    WordReplacement* ruleAt(int row) const;
    // The section a row belongs to, else null (rows of the flat list).
    const DictionarySection* sectionAt(int row) const;
    // The row of a section's header, or -1.
    int headerRow(const QString& key) const;
    // The row that shows this rule, or -1.
    int rowOf(const WordReplacement* rule) const;
    // What a row stands for across new sets of rows: its rule (one object for as long as it is stored)
    // or, for a header, its section's key; null for a divider.
    QVariant identityAt(int row) const;

private:
    struct Row {
        Kind kind;
        int section;  // index into m_sections, -1 in the flat list
        WordReplacement* rule;
    };
    struct SectionState {
        qreal reveal = 1.0;
    };

    std::vector<Row> buildRows() const;
    int sectionIndex(const QString& key) const;
    // Whether the section's rule rows are in the list now.
    bool showsRules(int section) const;

    bool m_grouped = false;
    std::vector<DictionarySection> m_sections;
    std::vector<SectionState> m_states;
    std::vector<WordReplacement*> m_flat;
    std::shared_ptr<const Groups> m_flatGroups;
    std::vector<Row> m_rows;
};
