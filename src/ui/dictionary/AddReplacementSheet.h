#pragma once

#include "ui/dictionary/SheetDialog.h"

#include <QStringList>

class CapsuleBadge;
class CommonPhraseWarning;
class ModelContext;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;
class TextLabel;

// Adds manual rules by hand: a comma-separated list of triggers, each becoming a rule of its own with
// the same replacement. While the user types it counts the entries, previews them as chips and warns
// about triggers that start with a common word. The batch is saved at once or not at all.
class AddReplacementSheet : public SheetDialog {
    Q_OBJECT

public:
    explicit AddReplacementSheet(ModelContext& context, QWidget* parent = nullptr);

    // The entries of a trigger field: split at commas, each trimmed of spaces and tabs (not of line
    // breaks), empty ones dropped; order and repeats kept.
    static QStringList parsedOriginals(const QString& originalText);
    QStringList parsedOriginals() const;

    // The default button: checks the fields, stores the rules and closes, or says what went wrong.
    void addReplacement();

    QLineEdit* originalField() const { return m_original; }
    QLineEdit* replacementField() const { return m_replacement; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }
    // "3 entries", empty while hidden.
    QString countBadgeText() const;
    // "All 3 words will be replaced with this text", empty while hidden.
    QString replacementCaption() const;
    // The chips of the preview in order; empty while it is hidden.
    QStringList previewChips() const;
    QString warningText() const;

private:
    void refresh();

    ModelContext& m_context;
    QLineEdit* m_original;
    QLineEdit* m_replacement;
    QHBoxLayout* m_countRow;
    CapsuleBadge* m_badge = nullptr;
    CommonPhraseWarning* m_warning;
    TextLabel* m_caption;
    QWidget* m_preview;
    QHBoxLayout* m_chips;
    QPushButton* m_cancel;
    QPushButton* m_add;
};
