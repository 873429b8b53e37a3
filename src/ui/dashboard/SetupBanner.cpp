#include "ui/dashboard/SetupBanner.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kDesignSymbolSize = 20;   // the title-3 symbol
constexpr int kDesignChevronSize = 13;  // the body-size chevron
constexpr int kLineSpacing = 2;
// A plate of one colour runs lighter towards its top by up to this much (percent), never so far that white
// text stops reading on it.
constexpr int kTopLift = 112;
// The title is white; the explanation a quieter white, faded towards this opacity only as far as it keeps
// text's 4.5:1 on every colour of the plate.
constexpr double kSubtitleOpacity = 0.85;
constexpr double kTextContrast = 4.5;
// The chevron is a quieter white, but never so faint that it stops reading as a control on the plate.
constexpr double kChevronOpacity = 0.7;
constexpr double kChevronContrast = 3.0;

// The symbol and the chevron stand beside the words: they grow with the desktop's font as the words do.
int symbolSize() {
    return TextStyles::scaled(kDesignSymbolSize);
}

int chevronSize() {
    return TextStyles::scaled(kDesignChevronSize);
}

QFont titleFont() {
    return TextStyles::font(TextStyle::headline);
}

QFont subtitleFont() {
    return TextStyles::font(TextStyle::caption);
}

// The top of a plate of one colour: as much lighter as white text allows.
QColor liftedTop(const QColor& colour) {
    for (int lift = kTopLift; lift > 100; --lift) {
        const QColor top = colour.lighter(lift);
        if (QVColors::contrast(Qt::white, top) >= kTextContrast) {
            return top;
        }
    }
    return colour;
}

}  // namespace

SetupBanner::SetupBanner(const QString& symbol, const QString& title, const QString& subtitle, const QColor& leading,
                         const QColor& trailing, QWidget* parent)
    : QAbstractButton(parent),
      m_symbol(symbol),
      m_title(title),
      m_subtitle(subtitle),
      m_leading(leading),
      m_trailing(trailing) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SetupBanner::setTitle(const QString& title) {
    m_title = title;
    setAccessibleName(title);
    update();
}

void SetupBanner::setSubtitle(const QString& subtitle) {
    if (subtitle == m_subtitle) {
        return;
    }
    m_subtitle = subtitle;
    setAccessibleDescription(subtitle);
    updateGeometry();  // another length may wrap to another number of lines
    update();
}

int SetupBanner::textWidth(int width) const {
    return std::max(40, width - 2 * kPadding - symbolSize() - chevronSize() - 2 * kSpacing);
}

int SetupBanner::heightForWidth(int width) const {
    return 2 * kPadding + QFontMetrics(titleFont()).height() + kLineSpacing + subtitleHeight(textWidth(width));
}

QSize SetupBanner::sizeHint() const {
    const int width = std::max(this->width(), 400);
    return {width, heightForWidth(width)};
}

QSize SetupBanner::minimumSizeHint() const {
    return {200, heightForWidth(200)};
}

void SetupBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill;
    if (m_leading == m_trailing) {
        fill = QLinearGradient(plate.topLeft(), plate.bottomLeft());
        fill.setColorAt(0, liftedTop(m_leading));
        fill.setColorAt(1, m_leading);
    } else {
        fill = QLinearGradient(plate.topLeft(), plate.topRight());
        fill.setColorAt(0, m_leading);
        fill.setColorAt(1, m_trailing);
    }
    QList<QColor> fillColours;
    for (const QGradientStop& stop : fill.stops()) {
        fillColours << stop.second;
    }
    QPainterPath path;
    path.addRoundedRect(plate, kCornerRadius, kCornerRadius);
    painter.fillPath(path, fill);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(Qt::white), 2));
        painter.drawRoundedRect(plate.adjusted(2, 2, -2, -2), kCornerRadius - 2, kCornerRadius - 2);
    }
    if (isDown()) {
        painter.fillPath(path, QColor(0, 0, 0, 30));
    }

    const QColor white(Qt::white);
    const QRect area = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    Symbol::paint(painter, m_symbol,
                  QRectF(area.left(), area.center().y() - symbolSize() / 2.0, symbolSize(), symbolSize()), white);
    Symbol::paint(
        painter, QStringLiteral("chevron.right"),
        QRectF(area.right() - chevronSize(), area.center().y() - chevronSize() / 2.0, chevronSize(), chevronSize()),
        QVColors::withAlpha(white, QVColors::leastOpacity(white, fillColours, kChevronOpacity, kChevronContrast)));

    const QRect title = titleRect();
    painter.setPen(white);
    painter.setFont(titleFont());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont()).elidedText(m_title, Qt::ElideRight, title.width()));
    painter.setFont(subtitleFont());
    painter.setPen(
        QVColors::withAlpha(white, QVColors::leastOpacity(white, fillColours, kSubtitleOpacity, kTextContrast)));
    painter.drawText(subtitleRect(), Qt::AlignLeft | Qt::TextWordWrap, m_subtitle);
}

QRect SetupBanner::titleRect() const {
    // The title and the explanation under it, as one block centred beside the symbol.
    const QRect area = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const int width = textWidth(this->width());
    const int titleHeight = QFontMetrics(titleFont()).height();
    const int textHeight = titleHeight + kLineSpacing + subtitleHeight(width);
    return {area.left() + symbolSize() + kSpacing, area.center().y() - textHeight / 2, width, titleHeight};
}

QRect SetupBanner::subtitleRect() const {
    const QRect title = titleRect();
    return {title.left(), title.bottom() + 1 + kLineSpacing, title.width(), subtitleHeight(title.width())};
}

int SetupBanner::subtitleHeight(int width) const {
    return QFontMetrics(subtitleFont()).boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, m_subtitle).height();
}
