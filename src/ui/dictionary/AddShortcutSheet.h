#pragma once

#include "ui/dictionary/SheetDialog.h"

class ModelContext;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Creates one voice shortcut: the keyword the user will say and the text it expands to, which may run
// over several lines. Both are stored trimmed of white space and line breaks at their ends. The sheet
// closes once the shortcut is saved; a failed save says why and leaves the sheet open with nothing
// stored.
class AddShortcutSheet : public SheetDialog {
    Q_OBJECT

public:
    static constexpr int kEditorMinimumHeight = 80;
    // Five lines or so; a longer text scrolls inside the editor.
    static constexpr int kEditorMaximumHeight = 110;

    explicit AddShortcutSheet(ModelContext& context, QWidget* parent = nullptr);

    QLineEdit* keywordField() const { return m_keyword; }
    QPlainTextEdit* expansionEditor() const { return m_expansion; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The default button.
    void addShortcut();

private:
    void updateAddEnabled();

    ModelContext& m_context;
    QLineEdit* m_keyword;
    QPlainTextEdit* m_expansion;
    QPushButton* m_cancel;
    QPushButton* m_add;
};
