#include "ui/main/MenuRow.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QAction>
#include <QFontMetrics>
#include <QPainter>

namespace {

QFont titleFont() {
    return TextStyles::systemFont(MenuRow::kTitlePixels);
}

}  // namespace

MenuRow::MenuRow(QAction* action, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), m_action(action), m_symbol(symbol) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    connect(action, &QAction::changed, this, &MenuRow::follow);
    m_trigger = connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
    follow();
}

void MenuRow::setClickHandler(std::function<void(QAction*)> run) {
    disconnect(m_trigger);
    m_trigger = connect(this, &QAbstractButton::clicked, this, [this, run = std::move(run)] {
        if (m_action) {
            run(m_action);
        }
    });
}

void MenuRow::follow() {
    if (!m_action) {
        return;
    }
    setText(m_action->text());
    setAccessibleName(m_action->text());
    setEnabled(m_action->isEnabled());
    setVisible(m_action->isVisible());
    updateGeometry();
    update();
}

QSize MenuRow::sizeHint() const {
    const QFontMetrics metrics(titleFont());
    return {2 * kHorizontalMargin + kSymbolColumn + kSpacing + metrics.horizontalAdvance(text()),
            2 * kVerticalMargin + std::max(metrics.height(), kSymbolColumn)};
}

void MenuRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPalette& colours = palette();
    if ((m_hovered || hasFocus()) && isEnabled()) {
        const QColor hover = QVColors::withAlpha(QVColors::accent(colours), 0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(QRectF(rect()).adjusted(5, 0.5, -5, -0.5), 5, 5);
    }
    QColor symbolColour = QVColors::tone(QVColors::Tone::secondary, colours);
    QColor titleColour = QVColors::tone(QVColors::Tone::primary, colours);
    if (!isEnabled()) {
        symbolColour = QVColors::tone(QVColors::Tone::quaternary, colours);
        titleColour = QVColors::tone(QVColors::Tone::tertiary, colours);
    }
    const QRectF column(kHorizontalMargin, 0, kSymbolColumn, height());
    Symbol::paint(painter, m_symbol,
                  QRectF(column.center().x() - kSymbolPixels / 2.0, column.center().y() - kSymbolPixels / 2.0,
                         kSymbolPixels, kSymbolPixels),
                  symbolColour);
    painter.setFont(titleFont());
    painter.setPen(titleColour);
    const int textLeft = kHorizontalMargin + kSymbolColumn + kSpacing;
    painter.drawText(QRect(textLeft, 0, width() - textLeft - kHorizontalMargin, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

void MenuRow::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void MenuRow::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}
