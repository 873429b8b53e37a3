#pragma once

#include "cleanup/ReplacementSuggestion.h"
#include "ui/dictionary/SheetDialog.h"
#include "ui/dictionary/SuggestionSheetItem.h"

#include <QList>

#include <functional>

class ModelContext;
class QPushButton;
class ToggleSwitch;

// Offers the dictionary rules learned from a correction: one row per proposed rule (the word as
// transcribed, struck through, and the word as corrected), each with a switch to keep or drop it; words
// already in the dictionary are marked and cannot be chosen. "Add N to Dictionary" stores the kept ones
// as learned rules, reports how many were added and closes; "Skip All" (or Escape) closes without
// writing. A failed store keeps the sheet open with the reason, and nothing is reported.
class ReplacementSuggestionSheet : public SheetDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 480;
    static constexpr int kMinimumHeight = 200;
    static constexpr int kListMaximumHeight = 300;

    ReplacementSuggestionSheet(const SuggestionSheetItem& item, ModelContext& context,
                               std::function<void(int added)> onCommit, QWidget* parent = nullptr);

    const SuggestionSheetItem& item() const { return m_item; }
    // The sheet's own copy, as the switches left it.
    const QList<ReplacementSuggestion>& suggestions() const { return m_suggestions; }
    // Suggestions kept and not already in the dictionary.
    int acceptedCount() const;

    QList<ToggleSwitch*> switches() const { return m_switches; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* skipButton() const { return m_skip; }

    // The default button: commits the kept suggestions and closes, or says why it could not.
    void commitAndDismiss();

    // Opens the sheet for `item` over `parent`, window-modal; it deletes itself once closed.
    static ReplacementSuggestionSheet* present(const SuggestionSheetItem& item, ModelContext& context,
                                               std::function<void(int added)> onCommit, QWidget* parent);

private:
    void updateAddButton();

    SuggestionSheetItem m_item;
    QList<ReplacementSuggestion> m_suggestions;
    ModelContext& m_context;
    std::function<void(int)> m_onCommit;
    QList<ToggleSwitch*> m_switches;
    QPushButton* m_skip;
    QPushButton* m_add;
};
