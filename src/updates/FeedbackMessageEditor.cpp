#include "updates/FeedbackMessageEditor.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kCaretGap = 1;  // between the caret and the placeholder's first letter
constexpr int kBottomInset = 4;

}  // namespace

FeedbackMessageEditor::FeedbackMessageEditor(const QString& placeholder, QWidget* parent)
    : QPlainTextEdit(parent),
      m_placeholder(new TextLabel(placeholder, TextStyle::callout, QVColors::Tone::tertiary, this)) {
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    // The editor paints its own rounded field; the viewport stays see-through so the corners show.
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    // Typed text starts where the placeholder does.
    setViewportMargins(kPlaceholderLeft, kPlaceholderTop, kPlaceholderLeft, kBottomInset);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->move(kPlaceholderLeft + kCaretGap, kPlaceholderTop);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { m_placeholder->setVisible(document()->isEmpty()); });
    applyColours();
}

void FeedbackMessageEditor::applyColours() {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    viewport()->setPalette(colours);
}

void FeedbackMessageEditor::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        applyColours();
    }
}

bool FeedbackMessageEditor::event(QEvent* event) {
    // The scroll area's own paint event draws its frame; ours is the rounded field and its hairline.
    if (event->type() != QEvent::Paint) {
        return QPlainTextEdit::event(event);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF field = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(
        QPen(QVColors::withAlpha(QVColors::tone(QVColors::Tone::secondary, palette()), kBorderOpacity), 1.0));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(field, kCornerRadius, kCornerRadius);
    return true;
}
