#pragma once

#include "cleanup/ReplacementSuggestion.h"

#include <QDialog>
#include <QList>

#include <functional>

class ModelContext;
class QCheckBox;
class QPushButton;

// Offers the dictionary rules learned from a correction: one row per proposed rule, each with a switch
// to keep or drop it. "Add N to Dictionary" stores the kept ones as learned rules and reports how many
// were added; "Skip All" (or Escape) closes without writing. A failed store closes the sheet quietly
// and reports nothing.
class ReplacementSuggestionSheet : public QDialog {
    Q_OBJECT

public:
    ReplacementSuggestionSheet(QList<ReplacementSuggestion> suggestions, ModelContext& context,
                               std::function<void(int added)> onCommit, QWidget* parent = nullptr);

    // Suggestions kept and not already in the dictionary.
    int acceptedCount() const;
    const QList<ReplacementSuggestion>& suggestions() const { return m_suggestions; }

    QList<QCheckBox*> switches() const { return m_switches; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* skipButton() const { return m_skip; }

    void commitAndDismiss();

private:
    void updateAddButton();

    QList<ReplacementSuggestion> m_suggestions;
    ModelContext& m_context;
    std::function<void(int)> m_onCommit;
    QList<QCheckBox*> m_switches;
    QPushButton* m_add;
    QPushButton* m_skip;
};
