#include "updates/FeedbackMessageEditor.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/QuelvoxStyle.h"
#include "ui/common/TextLabel.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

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
    // The scroll area's own paint event draws its frame; ours is the rounded field and its edge.
    if (event->type() != QEvent::Paint) {
        return QPlainTextEdit::event(event);
    }
    QStyleOption option;
    option.initFrom(this);
    const bool ring = (option.state & QStyle::State_HasFocus) != 0 && isEnabled();
    const qreal width = ring ? QuelvoxStyle::kFocusRingWidth : 1.0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF field = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(QuelvoxStyle::fieldEdgeColor(option), width));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(field, kCornerRadius, kCornerRadius);
    return true;
}

void FeedbackMessageEditor::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    update();  // the ring
}

void FeedbackMessageEditor::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    update();
}
