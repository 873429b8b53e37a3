#include "ui/dashboard/SetupBanner.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSymbolSize = 20;   // the title-3 symbol
constexpr int kChevronSize = 13;  // the body-size chevron
constexpr int kLineSpacing = 2;
constexpr double kSubtitleOpacity = 0.85;
// The chevron is a quieter white, but never so faint that it stops reading as a control on the plate.
constexpr double kChevronOpacity = 0.7;
constexpr double kChevronContrast = 3.0;

QFont titleFont() {
    return TextStyles::font(TextStyle::headline);
}

QFont subtitleFont() {
    return TextStyles::font(TextStyle::caption);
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

int SetupBanner::textWidth(int width) const {
    return std::max(40, width - 2 * kPadding - kSymbolSize - kChevronSize - 2 * kSpacing);
}

int SetupBanner::heightForWidth(int width) const {
    const QFontMetrics title(titleFont());
    const QFontMetrics subtitle(subtitleFont());
    const QRect lines = subtitle.boundingRect(QRect(0, 0, textWidth(width), 10000), Qt::TextWordWrap, m_subtitle);
    return 2 * kPadding + title.height() + kLineSpacing + lines.height();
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
        fill.setColorAt(0, m_leading.lighter(112));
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
                  QRectF(area.left(), area.center().y() - kSymbolSize / 2.0, kSymbolSize, kSymbolSize), white);
    Symbol::paint(
        painter, QStringLiteral("chevron.right"),
        QRectF(area.right() - kChevronSize, area.center().y() - kChevronSize / 2.0, kChevronSize, kChevronSize),
        QVColors::withAlpha(white, QVColors::leastOpacity(white, fillColours, kChevronOpacity, kChevronContrast)));

    const QFontMetrics titleMetrics(titleFont());
    const int left = area.left() + kSymbolSize + kSpacing;
    const int width = textWidth(this->width());
    const QRect subtitleBox =
        QFontMetrics(subtitleFont()).boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, m_subtitle);
    const int textHeight = titleMetrics.height() + kLineSpacing + subtitleBox.height();
    const int top = area.center().y() - textHeight / 2;
    painter.setPen(white);
    painter.setFont(titleFont());
    painter.drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, width));
    painter.setFont(subtitleFont());
    painter.setPen(QVColors::withAlpha(white, kSubtitleOpacity));
    painter.drawText(QRect(left, top + titleMetrics.height() + kLineSpacing, width, subtitleBox.height()),
                     Qt::AlignLeft | Qt::TextWordWrap, m_subtitle);
}
