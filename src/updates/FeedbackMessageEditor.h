#pragma once

#include <QPlainTextEdit>

class TextLabel;

// The feedback form's message box: a plain-text editor on the field colour inside a rounded edge drawn as
// every text field's is (3:1, and the focus ring while it has the focus), with its placeholder at the
// top-left while the text is completely empty. The placeholder starts just after the caret, so the blinking
// caret never covers its first letter.
class FeedbackMessageEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 5.0;
    // Where the placeholder's text starts inside the editor.
    static constexpr int kPlaceholderLeft = 6;
    static constexpr int kPlaceholderTop = 8;

    explicit FeedbackMessageEditor(const QString& placeholder, QWidget* parent = nullptr);

    TextLabel* placeholder() const { return m_placeholder; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyColours();

    TextLabel* m_placeholder;
};
