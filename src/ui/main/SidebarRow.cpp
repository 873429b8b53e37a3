#include "ui/main/SidebarRow.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int kRowVerticalInset = 4;
constexpr int kRowHorizontalInset = 12;
constexpr int kSymbolGap = 8;
constexpr qreal kHighlightRadius = 6.0;

QFont rowFont() {
    return TextStyles::systemFont(SidebarRow::kFontPixels, QFont::Medium);
}

}  // namespace

SidebarRow::SidebarRow(ViewType view, QWidget* parent) : QAbstractButton(parent), m_view(view) {
    setCheckable(true);
    setText(ViewTypes::title(view));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(ViewTypes::title(view));
}

QSize SidebarRow::sizeHint() const {
    const QFontMetrics metrics(rowFont());
    const int symbol = TextStyles::scaled(kSymbolSize);
    const int content = std::max(symbol, metrics.height());
    return {kRowHorizontalInset * 2 + symbol + kSymbolGap + metrics.horizontalAdvance(text()),
            content + 2 * kRowVerticalInset + 4};
}

void SidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPalette& colours = palette();
    const QRectF area = QRectF(rect()).adjusted(0, 1, 0, -1);
    if (isChecked() || m_hovered) {
        QColor highlight = isChecked() ? QVColors::accent(colours) : QVColors::tone(QVColors::Tone::primary, colours);
        highlight = QVColors::withAlpha(highlight, isChecked() ? (Appearance::isDark(colours) ? 0.32 : 0.16) : 0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(highlight);
        painter.drawRoundedRect(area, kHighlightRadius, kHighlightRadius);
    }
    if (hasFocus()) {
        QColor ring = QVColors::accent(colours);
        ring = QVColors::withAlpha(ring, 0.6);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(0.75, 0.75, -0.75, -0.75), kHighlightRadius, kHighlightRadius);
    }
    // As large as its words, with the desktop's font.
    const int symbol = TextStyles::scaled(kSymbolSize);
    const QRectF symbolBox(kRowHorizontalInset, (height() - symbol) / 2.0, symbol, symbol);
    Symbol::paint(painter, ViewTypes::symbolName(m_view), symbolBox, QVColors::accentForeground(colours));
    painter.setFont(rowFont());
    painter.setPen(QVColors::tone(QVColors::Tone::primary, colours));
    const QRect textArea(static_cast<int>(symbolBox.right()) + kSymbolGap, 0,
                         width() - static_cast<int>(symbolBox.right()) - kSymbolGap - kRowHorizontalInset, height());
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, text());
}

void SidebarRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        Q_EMIT stepRequested(-1);
        return;
    case Qt::Key_Down:
        Q_EMIT stepRequested(1);
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void SidebarRow::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void SidebarRow::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}
