#include "indicators/CorrectionToastView.h"

#include "indicators/AppToastView.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextFit.h"
#include "ui/common/TextStyle.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCorrectionBackgroundOpacity = 0.75;
constexpr double kCorrectionShadowOpacity = 0.3;
constexpr double kCorrectionShadowRadius = 8;
constexpr double kCorrectionShadowOffset = 2;
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

QFont correctionMessageFont() {
    return TextStyles::systemFont(CorrectionToastView::kMessagePixels, QFont::Medium);
}

QFont buttonFont() {
    return TextStyles::systemFont(CorrectionToastView::kButtonPixels, QFont::DemiBold);
}

double symbolSide() {
    // The symbol's lines span 18 of its 24-unit box: the box is that much larger than the 11-pixel symbol
    // drawn in it, which grows with the desktop's font like the question beside it.
    constexpr double kBoxPerGlyph = 24.0 / 18.0;
    return std::ceil(TextStyles::scaled(CorrectionToastView::kSymbolPixels) * kBoxPerGlyph);
}

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

QString CorrectionToastView::shownMessage(const QString& message) {
    // A correction is read as one thing: its two words never part over two lines ("postgress →" above
    // "PostgreSQL"), so the spaces around its arrow do not break.
    QString shown = message;
    shown.replace(QStringLiteral(" \u2192 "), QStringLiteral("\u00A0\u2192\u00A0"));
    // The question mark stays on the last replacement, as a question is written: any space before it, even
    // a narrow one, read as a typo.
    return shown;
}

CorrectionToastView::CorrectionToastView(const QString& message, QWidget* parent)
    : QWidget(parent), m_message(shownMessage(message)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeFor(message));
}

void CorrectionToastView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Told to the layout check, which cannot see words drawn by hand.
    const QStringList lines = shownLines();
    const bool whole = lines.join(QLatin1Char(' ')).simplified() == m_message.simplified();
    setProperty(TextFit::kFitsProperty, whole);
    setProperty(TextFit::kProblemProperty,
                whole ? QString() : QStringLiteral("\"%1\" is cut to \"%2\"").arg(m_message, lines.join(u' ')));
}

QSize CorrectionToastView::sizeFor(const QString& message, int maxWidth) {
    // A larger desktop font widens the question as much as it enlarges its words.
    const int widest = std::max(TextStyles::scaled(kSize.width()), std::min(TextStyles::scaled(kMaxWidth), maxWidth));
    const double oneLine =
        std::ceil(chromeWidth() + QFontMetricsF(correctionMessageFont()).horizontalAdvance(shownMessage(message)));
    if (oneLine <= widest) {
        return {std::max(kSize.width(), static_cast<int>(oneLine)),
                std::max(kSize.height(), static_cast<int>(std::ceil(rowHeight(1))))};
    }
    // The window keeps the margin a one-line question has above and below its row.
    const double margin = std::max(0.0, kSize.height() - rowHeight(1));
    return {widest, static_cast<int>(std::ceil(rowHeight(kMaxLines) + margin))};
}

QColor CorrectionToastView::yesFill() {
    return QVColors::solid(QVColors::Hue::green);
}

QColor CorrectionToastView::noFill() {
    // Declining loses nothing: a neutral plate, not the red of an action that destroys.
    return QVColors::solid(QVColors::Hue::gray);
}

QSizeF CorrectionToastView::buttonSize(const QString& label) {
    const QFontMetricsF metrics(buttonFont());
    return {metrics.horizontalAdvance(label) + 2 * kButtonPaddingX, metrics.height() + 2 * kButtonPaddingY};
}

double CorrectionToastView::rowHeight(int lines) {
    const QFontMetricsF metrics(correctionMessageFont());
    const double text = metrics.height() + (std::max(1, lines) - 1) * metrics.lineSpacing();
    const double content = std::max({buttonSize(kYes).height(), text, symbolSide()});
    return content + 2 * kPaddingY;
}

double CorrectionToastView::chromeWidth() {
    return messageLeft() + 2 * kSpacing + kMinimumGap + buttonSize(kYes).width() + kSpacing + buttonSize(kNo).width() +
           kPaddingX;
}

QRectF CorrectionToastView::backgroundRect() const {
    const double row = rowHeight(static_cast<int>(shownLines().size()));
    return {0, (height() - row) / 2.0, static_cast<double>(width()), row};
}

QStringList CorrectionToastView::shownLines() const {
    // The buttons keep their size; the question takes what is left, keeping at least the gap before them.
    const double available = std::max(0.0, width() - chromeWidth());
    if (QFontMetricsF(correctionMessageFont()).horizontalAdvance(m_message) <= available) {
        return {m_message};
    }
    // Two lines only where the window is tall enough for them (sizeFor() makes it so).
    const int lines = height() >= rowHeight(kMaxLines) ? kMaxLines : 1;
    return AppToastView::wrap(m_message, correctionMessageFont(), available, lines);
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

double CorrectionToastView::messageLeft() {
    return kPaddingX + symbolSide() + kSpacing;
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
        const double spread = kCorrectionShadowRadius * i / kLayers;
        painter.setBrush(
            QColor::fromRgbF(0, 0, 0, static_cast<float>(kCorrectionShadowOpacity / kLayers * (1.0 - (i - 1.0) / kLayers))));
        painter.drawPath(
            capsule(row.translated(0, kCorrectionShadowOffset).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2)));
    }
    painter.fillPath(capsule(row), QColor::fromRgbF(0, 0, 0, static_cast<float>(kCorrectionBackgroundOpacity)));

    const QRectF symbol(kPaddingX, row.center().y() - symbolSide() / 2, symbolSide(), symbolSide());
    Symbol::paint(painter, QStringLiteral("text.badge.checkmark"), symbol, QColor::fromRgbF(1, 1, 1, 0.8F));

    const QFontMetricsF messageMetrics(correctionMessageFont());
    painter.setFont(correctionMessageFont());
    painter.setPen(Qt::white);
    const QStringList lines = shownLines();
    const double textHeight =
        messageMetrics.height() + static_cast<double>(lines.size() - 1) * messageMetrics.lineSpacing();
    double baseline = row.center().y() - textHeight / 2 + messageMetrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(QPointF(messageLeft(), baseline), line);
        baseline += messageMetrics.lineSpacing();
    }

    // Opaque deep shades: the white words keep 4.5:1 on them (a see-through green over the dark capsule
    // left them at 3.6:1).
    const auto drawButton = [&painter](const QRectF& rect, const QString& label, const QColor& fill) {
        painter.fillPath(capsule(rect), fill);
        painter.setFont(buttonFont());
        painter.setPen(QVColors::textOn(fill));
        painter.drawText(rect, Qt::AlignCenter, label);
    };
    drawButton(yesRect(), kYes, yesFill());
    drawButton(noRect(), kNo, noFill());
}

QImage CorrectionToastView::renderPreview(const QString& message, double scale) {
    CorrectionToastView view(message);
    QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    view.QWidget::render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
