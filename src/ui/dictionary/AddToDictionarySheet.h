#pragma once

#include "ui/dictionary/SheetDialog.h"

#include <QString>

class ModelContext;
class QLineEdit;
class QPushButton;

// Turns one word or phrase the user picked (from another program's selection or a history entry) into
// a manual rule: the word is shown as it came, read-only, and the user types what it should become. The
// sheet closes once the rule is saved; a missing replacement or a failed save is shown in the sheet,
// which stays open so the user can try again or cancel, and a failed save leaves nothing behind.
class AddToDictionarySheet : public SheetDialog {
    Q_OBJECT

public:
    AddToDictionarySheet(const QString& originalWord, ModelContext& modelContext, QWidget* parent = nullptr);

    // Opens the sheet for `word` over `parent`, window-modal; it deletes itself once closed.
    static AddToDictionarySheet* present(const QString& word, ModelContext& modelContext, QWidget* parent);

    QString originalWord() const { return m_originalWord; }
    QLineEdit* originalField() const { return m_original; }
    QLineEdit* replacementField() const { return m_replacement; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void addToDictionary();
    void updateAddEnabled();

    QString m_originalWord;
    ModelContext& m_modelContext;
    QLineEdit* m_original;
    QLineEdit* m_replacement;
    QPushButton* m_cancel;
    QPushButton* m_add;
};
