#pragma once

#include "cleanup/WordReplacement.h"
#include "ui/dictionary/SheetDialog.h"

#include <QPointer>

class CommonPhraseWarning;
class ModelContext;
class QLineEdit;
class QPushButton;

// Changes the trigger text and the replacement of one stored rule. The fields edit copies: the rule
// changes only when Save passes its checks and is saved, and a failed save leaves it as stored. Its
// source, state and date stay as they were.
class EditReplacementSheet : public SheetDialog {
    Q_OBJECT

public:
    EditReplacementSheet(WordReplacement* replacement, ModelContext& context, QWidget* parent = nullptr);

    WordReplacement* replacement() const { return m_replacement; }

    // The default button.
    void saveChanges();

    QLineEdit* originalField() const { return m_original; }
    QLineEdit* replacementField() const { return m_replacementField; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString warningText() const;

private:
    void refresh();

    QPointer<WordReplacement> m_replacement;
    ModelContext& m_context;
    QLineEdit* m_original;
    QLineEdit* m_replacementField;
    CommonPhraseWarning* m_warning;
    QPushButton* m_cancel;
    QPushButton* m_save;
};
