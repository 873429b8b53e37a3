#include "indicators/CorrectionToastView.h"

#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const QColor kGreen(52, 199, 89);
const QColor kRed(255, 59, 48);
constexpr double kYesOpacity = 0.7;
constexpr double kNoOpacity = 0.5;
constexpr double kBackgroundOpacity = 0.75;
constexpr double kShadowOpacity = 0.3;
constexpr double kShadowRadius = 8;
constexpr double kShadowOffset = 2;
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

QFont messageFont() {
    return TextStyles::systemFont(CorrectionToastView::kMessagePixels, QFont::Medium);
}

QFont buttonFont() {
    return TextStyles::systemFont(CorrectionToastView::kButtonPixels, QFont::DemiBold);
}

double symbolSide() {
    return CorrectionToastView::kSymbolPixels + 1;
}

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

CorrectionToastView::CorrectionToastView(const QString& message, QWidget* parent)
    : QWidget(parent), m_message(message) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(kSize);
}

QSizeF CorrectionToastView::buttonSize(const QString& label) const {
    const QFontMetricsF metrics(buttonFont());
    return {metrics.horizontalAdvance(label) + 2 * kButtonPaddingX, metrics.height() + 2 * kButtonPaddingY};
}

double CorrectionToastView::rowHeight() const {
    const double content = std::max({buttonSize(kYes).height(), QFontMetricsF(messageFont()).height(), symbolSide()});
    return content + 2 * kPaddingY;
}

QRectF CorrectionToastView::backgroundRect() const {
    return {0, (height() - rowHeight()) / 2.0, static_cast<double>(width()), rowHeight()};
}

QRectF CorrectionToastView::noRect() const {
    const QSizeF size = buttonSize(kNo);
    const QRectF row = backgroundRect();
    return {width() - kPaddingX - size.width(), row.center().y() - size.height() / 2, size.width(), size.height()};
}

QRectF CorrectionToastView::yesRect() const {
    const QSizeF size = buttonSize(kYes);
    const QRectF no = noRect();
    return {no.left() - kSpacing - size.width(), no.center().y() - size.height() / 2, size.width(), size.height()};
}

double CorrectionToastView::messageLeft() const {
    return kPaddingX + symbolSide() + kSpacing;
}

QString CorrectionToastView::shownMessage() const {
    // The buttons keep their size; the question gives way, keeping at least the gap before them.
    const double available = yesRect().left() - 2 * kSpacing - kMinimumGap - messageLeft();
    return QFontMetricsF(messageFont()).elidedText(m_message, Qt::ElideRight, std::max(0.0, available));
}

CorrectionToastView::Button CorrectionToastView::buttonAt(const QPointF& point) const {
    if (yesRect().contains(point)) {
        return Button::yes;
    }
    if (noRect().contains(point)) {
        return Button::no;
    }
    return Button::none;
}

void CorrectionToastView::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton ? buttonAt(event->position()) : Button::none;
    event->accept();
}

void CorrectionToastView::mouseReleaseEvent(QMouseEvent* event) {
    const Button pressed = m_pressed;
    m_pressed = Button::none;
    if (event->button() != Qt::LeftButton || pressed == Button::none || buttonAt(event->position()) != pressed) {
        return;
    }
    pressed == Button::yes ? Q_EMIT yesClicked() : Q_EMIT noClicked();
}

void CorrectionToastView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row = backgroundRect();

    painter.setPen(Qt::NoPen);
    constexpr int kLayers = 5;
    for (int i = kLayers; i >= 1; --i) {
        const double spread = kShadowRadius * i / kLayers;
        painter.setBrush(
            QColor::fromRgbF(0, 0, 0, static_cast<float>(kShadowOpacity / kLayers * (1.0 - (i - 1.0) / kLayers))));
        painter.drawPath(
            capsule(row.translated(0, kShadowOffset).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2)));
    }
    painter.fillPath(capsule(row), QColor::fromRgbF(0, 0, 0, static_cast<float>(kBackgroundOpacity)));

    const QRectF symbol(kPaddingX, row.center().y() - symbolSide() / 2, symbolSide(), symbolSide());
    Symbol::paint(painter, QStringLiteral("text.badge.checkmark"), symbol, QColor::fromRgbF(1, 1, 1, 0.8F));

    const QFontMetricsF messageMetrics(messageFont());
    painter.setFont(messageFont());
    painter.setPen(Qt::white);
    painter.drawText(QPointF(messageLeft(), row.center().y() - messageMetrics.height() / 2 + messageMetrics.ascent()),
                     shownMessage());

    const auto drawButton = [&painter](const QRectF& rect, const QString& label, const QColor& colour, double opacity) {
        QColor fill = colour;
        fill.setAlphaF(static_cast<float>(opacity));
        painter.fillPath(capsule(rect), fill);
        painter.setFont(buttonFont());
        painter.setPen(Qt::white);
        painter.drawText(rect, Qt::AlignCenter, label);
    };
    drawButton(yesRect(), kYes, kGreen, kYesOpacity);
    drawButton(noRect(), kNo, kRed, kNoOpacity);
}

QImage CorrectionToastView::renderPreview(const QString& message, double scale) {
    CorrectionToastView view(message);
    QImage image(kSize * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    view.QWidget::render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
