#include "ui/main/MenuRow.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QAction>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

QFont titleFont() {
    return TextStyles::systemFont(MenuRow::kTitlePixels);
}

// Between the title and the check box at the row's end.
constexpr int kTrailingGap = 8;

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
    setCheckable(m_action->isCheckable());
    setChecked(m_action->isChecked());
    setVisible(m_action->isVisible());
    updateGeometry();
    update();
}

// The symbol and its column grow with the title at a larger desktop font.
int MenuRow::symbolPixels() {
    return TextStyles::scaled(kSymbolPixels);
}

int MenuRow::symbolColumn() {
    return TextStyles::scaled(kSymbolColumn);
}

int MenuRow::titleLeft() {
    return kHorizontalMargin + symbolColumn() + kSpacing;
}

QSize MenuRow::indicatorSize() const {
    if (!isCheckable()) {
        return {};
    }
    QStyleOptionButton option;
    option.initFrom(this);
    const QStyle* current = style();
    return {current->pixelMetric(QStyle::PM_IndicatorWidth, &option, this),
            current->pixelMetric(QStyle::PM_IndicatorHeight, &option, this)};
}

QSize MenuRow::sizeHint() const {
    const QFontMetrics metrics(titleFont());
    int trailing = 0;
    if (isCheckable()) {
        trailing = kTrailingGap + indicatorSize().width();
    }
    return {2 * kHorizontalMargin + symbolColumn() + kSpacing + metrics.horizontalAdvance(text()) + trailing,
            2 * kVerticalMargin + std::max({metrics.height(), symbolColumn(), indicatorSize().height()})};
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
    const QRectF column(kHorizontalMargin, 0, symbolColumn(), height());
    const qreal side = symbolPixels();
    Symbol::paint(painter, m_symbol,
                  QRectF(column.center().x() - side / 2.0, column.center().y() - side / 2.0, side, side), symbolColour);
    int textRight = width() - kHorizontalMargin;
    if (isCheckable()) {
        QStyleOptionButton option;
        option.initFrom(this);
        const QSize indicator = indicatorSize();
        option.rect = QRect(QPoint(textRight - indicator.width(), (height() - indicator.height()) / 2), indicator);
        option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
        option.state &= ~QStyle::State_HasFocus;  // the row's own highlight shows the focus
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
        textRight = option.rect.left() - kTrailingGap;
    }
    painter.setFont(titleFont());
    painter.setPen(titleColour);
    const int textLeft = titleLeft();
    painter.drawText(QRect(textLeft, 0, textRight - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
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
