#pragma once

#include "ui/dictionary/SheetDialog.h"

class CommonPhraseWarning;
class ModelContext;
class WordReplacement;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Creates one voice shortcut: the keyword the user will say and the text it expands to, which may run
// over several lines; or, given a stored shortcut, changes its two texts ("Edit Shortcut", "Save"). Both
// are stored trimmed of white space and line breaks at their ends. A keyword that starts with a common
// word is warned about (it may fire mid-sentence). The sheet closes once the shortcut is saved; a failed
// save says why and leaves the sheet open with nothing stored.
class AddShortcutSheet : public SheetDialog {
    Q_OBJECT

public:
    static constexpr int kEditorMinimumHeight = 80;
    // Five lines or so; a longer text scrolls inside the editor.
    static constexpr int kEditorMaximumHeight = 110;
    // The full text's room inside the editor's border, in design pixels.
    static constexpr int kEditorTextInset = 8;

    explicit AddShortcutSheet(ModelContext& context, QWidget* parent = nullptr);
    // Edits `shortcut`, whose texts fill the fields.
    AddShortcutSheet(WordReplacement* shortcut, ModelContext& context, QWidget* parent = nullptr);

    // The shortcut being edited; null while adding.
    WordReplacement* shortcut() const { return m_shortcut; }
    QLineEdit* keywordField() const { return m_keyword; }
    QPlainTextEdit* expansionEditor() const { return m_expansion; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The default button ("Add Shortcut", or "Save" while editing).
    void addShortcut();
    QString warningText() const;
    // What becomes of a keyword that begins with "my " (not a warning); empty for any other.
    QString keywordNoteText() const;

private:
    void updateAddEnabled();

    WordReplacement* m_shortcut;
    ModelContext& m_context;
    QLineEdit* m_keyword;
    QPlainTextEdit* m_expansion;
    QPushButton* m_cancel;
    QPushButton* m_add;
    CommonPhraseWarning* m_warning;
};
