#pragma once

#include <QDialog>
#include <QString>

class ModelContext;
class QLabel;
class QLineEdit;
class QPushButton;

// Adds one manual rule to the personal dictionary: the word to replace, prefilled with what the user
// asked to add, and the text to write instead. The sheet closes only once the rule is saved; a failed
// save is shown in the sheet, which stays open so the user can try again or cancel.
class AddToDictionarySheet : public QDialog {
    Q_OBJECT

public:
    AddToDictionarySheet(const QString& originalWord, ModelContext& modelContext, QWidget* parent = nullptr);

    QLineEdit* originalField() const { return m_original; }
    QLineEdit* replacementField() const { return m_replacement; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Empty unless the last Add failed.
    QString errorText() const;

private:
    void add();
    void updateAddEnabled();
    void showError(const QString& message);

    ModelContext& m_modelContext;
    QLineEdit* m_original;
    QLineEdit* m_replacement;
    QLabel* m_error;
    QPushButton* m_add;
    QPushButton* m_cancel;
};
