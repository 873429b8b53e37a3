#include "updates/AboutLinkRow.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kSymbolPixels = 16;
constexpr int kSymbolColumn = 24;
// The arrow's square at the body size: the stroke fills only the middle of it, so at the caption size the
// mark came out some seven pixels across and did not read as an arrow.
constexpr int kArrowPixels = 13;

}  // namespace

AboutLinkRow::AboutLinkRow(const QString& symbol, const QString& title, const QString& subtitle, bool leavesApp,
                           QWidget* parent)
    : QAbstractButton(parent),
      m_symbol(new SymbolView(symbol, kSymbolPixels, this)),
      m_subtitle(new TextLabel(subtitle, TextStyle::caption, QVColors::Tone::secondary, this)) {
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A button's labels would take the button colours; these are text on the card.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);

    m_symbol->setFixedWidth(kSymbolColumn);
    auto* titleLabel = new TextLabel(title, TextStyle::body, QVColors::Tone::primary, this);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(titleLabel);
    texts->addWidget(m_subtitle);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    // Every row ends with a mark of where it goes: out of the app, or on inside it (a row without one read
    // as a row that does nothing).
    auto* mark = new SymbolView(leavesApp ? QStringLiteral("arrow.up.right") : QStringLiteral("chevron.right"),
                                kArrowPixels, this);
    mark->setObjectName(QStringLiteral("rowEnd"));
    mark->setTone(QVColors::Tone::tertiary);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    applyColours();
}

QString AboutLinkRow::subtitle() const {
    return m_subtitle->text();
}

QSize AboutLinkRow::sizeHint() const {
    return layout()->sizeHint();
}

void AboutLinkRow::applyColours() {
    m_symbol->setColour(QVColors::accentForeground(palette()));
}

void AboutLinkRow::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        applyColours();
    }
}

void AboutLinkRow::focusInEvent(QFocusEvent* event) {
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void AboutLinkRow::paintEvent(QPaintEvent*) {
    // Plain: only focus that came from the keyboard is drawn, as a rounded ring.
    if (!hasFocus() || !m_keyboardFocus) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QVColors::accent(palette()), 1.5));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}
