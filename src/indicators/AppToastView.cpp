#include "indicators/AppToastView.h"

#include "ui/common/SoftShadow.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextFit.h"
#include "ui/common/TextStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The standard colours as they look on a dark background: the toast is always dark.
const QColor kCyan(100, 210, 255);
const QColor kGreen(48, 209, 88);
const QColor kYellow(255, 214, 10);
const QColor kRed(255, 69, 58);

constexpr double kBackgroundOpacity = 0.82;
constexpr double kShadowOpacity = 0.35;
constexpr double kShadowRadius = 10;
constexpr double kShadowOffset = 3;

QFont messageFont() {
    return TextStyles::systemFont(AppToastView::kMessagePixels, QFont::Medium);
}

}  // namespace

AppToastView::AppToastView(const QString& message, NotificationType type, QWidget* parent)
    : QWidget(parent), m_message(message), m_type(type) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
    wrapMessage();
}

QSize AppToastView::placeSize(const QString& message, std::optional<QSize> room) {
    int width = TextStyles::scaled(kSize.width());
    if (room) {
        width = std::min(width, room->width());
    }
    const double textWidth = std::max(0.0, width - 2 * kPaddingX - symbolSide() - kSpacing);
    const QFont font = messageFont();
    const auto lines = static_cast<double>(wrap(message, font, textWidth, std::numeric_limits<int>::max()).size());
    const double rowHeight = std::max(lines * QFontMetricsF(font).lineSpacing(), symbolSide()) + 2 * kPaddingY;
    int height = std::max(TextStyles::scaled(kSize.height()), static_cast<int>(std::ceil(rowHeight)));
    if (room) {
        height = std::min(height, room->height());
    }
    return {width, height};
}

int AppToastView::linesFitting(double placeHeight) {
    // A hair of slack: the place's height was rounded up from these same lines.
    constexpr double kSlack = 0.01;
    const double lineSpacing = QFontMetricsF(messageFont()).lineSpacing();
    return std::max(1, static_cast<int>(std::floor((placeHeight - 2 * kPaddingY + kSlack) / lineSpacing)));
}

void AppToastView::wrapMessage() {
    bool cut = false;
    m_lines = wrap(m_message, messageFont(), textWidth(), linesFitting(placeRect().height()), &cut);
    m_whole = !cut;
    // Told to the layout check, which cannot see words drawn by hand.
    const bool whole = m_whole;
    setProperty(TextFit::kFitsProperty, whole);
    setProperty(TextFit::kProblemProperty,
                whole ? QString() : QStringLiteral("\"%1\" is cut to \"%2\"").arg(m_message, m_lines.join(u' ')));
}

bool AppToastView::showsWholeMessage() const {
    return m_whole;
}

AppToastView::Look AppToastView::look(NotificationType type) {
    switch (type) {
    case NotificationType::info:
        return {QStringLiteral("info.circle.fill"), kCyan};
    case NotificationType::success:
        return {QStringLiteral("checkmark.circle.fill"), kGreen};
    case NotificationType::warning:
        return {QStringLiteral("exclamationmark.triangle.fill"), kYellow};
    case NotificationType::error:
        return {QStringLiteral("xmark.octagon.fill"), kRed};
    }
    return {QStringLiteral("info.circle.fill"), kCyan};
}

QStringList AppToastView::wrap(const QString& text, const QFont& font, double width, int maxLines, bool* cut) {
    if (cut != nullptr) {
        *cut = false;
    }
    const QFontMetricsF metrics(font);
    const auto fits = [&](const QString& part) { return metrics.horizontalAdvance(part) <= width; };
    // Where each line starts and ends in the message, its spaces between words made single. Only plain
    // spaces and line ends part words: a no-break space holds its words together.
    QString message;
    message.reserve(text.size());
    for (const QChar c : text) {
        const bool gap = c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t');
        if (!gap) {
            message.append(c);
        } else if (!message.isEmpty() && !message.endsWith(QLatin1Char(' '))) {
            message.append(QLatin1Char(' '));
        }
    }
    if (message.endsWith(QLatin1Char(' '))) {
        message.chop(1);
    }
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    qsizetype lineStart = 0;
    qsizetype lineEnd = 0;
    const auto endLine = [&]() {
        if (lineEnd > lineStart) {
            ranges.emplace_back(lineStart, lineEnd);
        }
    };
    qsizetype wordStart = 0;
    while (wordStart < message.size()) {
        qsizetype wordEnd = message.indexOf(QLatin1Char(' '), wordStart);
        if (wordEnd < 0) {
            wordEnd = message.size();
        }
        if (lineEnd > lineStart && fits(message.mid(lineStart, wordEnd - lineStart))) {
            lineEnd = wordEnd;
        } else {
            // A word goes whole onto a line of its own rather than being split: only a word longer than
            // a line breaks, after the last "/" that fits when that keeps most of the line (a path
            // breaks between its folders), else after the last character that fits.
            endLine();
            lineStart = wordStart;
            while (!fits(message.mid(lineStart, wordEnd - lineStart))) {
                qsizetype head = 1;
                while (lineStart + head < wordEnd && fits(message.mid(lineStart, head + 1))) {
                    ++head;
                }
                if (lineStart + head < wordEnd && message.at(lineStart + head).isLowSurrogate() && head > 1) {
                    --head;
                }
                const qsizetype slash = message.lastIndexOf(QLatin1Char('/'), lineStart + head - 1) - lineStart;
                if (slash > 0 && metrics.horizontalAdvance(message.mid(lineStart, slash + 1)) >= width / 2) {
                    head = slash + 1;
                }
                ranges.emplace_back(lineStart, lineStart + head);
                lineStart += head;
            }
            lineEnd = wordEnd;
        }
        wordStart = wordEnd + 1;
    }
    endLine();

    QStringList lines;
    for (const auto& [from, to] : ranges) {
        if (lines.size() == maxLines - 1) {
            // The last line allowed takes everything left, cut with an ellipsis when it does not fit.
            const QString rest = message.mid(from);
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            if (cut != nullptr) {
                *cut = shown != rest;
            }
            lines << shown;
            break;
        }
        lines << message.mid(from, to - from);
    }
    return lines;
}

double AppToastView::symbolSide() {
    // The symbols' circles fill 20 of their 24-unit box: the box is that much larger than the 14-pixel
    // symbol drawn in it, which grows with the desktop's font like the message beside it.
    constexpr double kBoxPerGlyph = 24.0 / 20.0;
    return std::ceil(TextStyles::scaled(kSymbolPixels) * kBoxPerGlyph);
}

double AppToastView::textWidth() const {
    // The panel's own width as laid out: text wrapped for a wider place would run out of a narrower panel.
    return std::max(0.0, placeRect().width() - 2 * kPaddingX - symbolSide() - kSpacing);
}

QSize AppToastView::sizeHint() const {
    return placeSize(m_message) + QSize(2 * kShadowMargin, 2 * kShadowMargin);
}

QRectF AppToastView::placeRect() const {
    return {static_cast<double>(kShadowMargin), static_cast<double>(kShadowMargin),
            std::max(0.0, width() - 2.0 * kShadowMargin), std::max(0.0, height() - 2.0 * kShadowMargin)};
}

QRectF AppToastView::backgroundRect() const {
    const QFontMetricsF metrics(messageFont());
    const double textHeight = std::max<double>(1, static_cast<double>(m_lines.size())) * metrics.lineSpacing();
    const double rowHeight = std::max(textHeight, symbolSide()) + 2 * kPaddingY;
    const QRectF place = placeRect();
    return {place.left(), place.center().y() - rowHeight / 2.0, place.width(), rowHeight};
}

QRectF AppToastView::symbolRect() const {
    const QRectF row = backgroundRect();
    return {row.left() + kPaddingX, row.center().y() - symbolSide() / 2, symbolSide(), symbolSide()};
}

void AppToastView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    wrapMessage();
}

void AppToastView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row = backgroundRect();
    SoftShadow::paint(painter, row, kCornerRadius, kShadowRadius, kShadowOffset, kShadowOpacity, devicePixelRatioF());
    QPainterPath background;
    background.addRoundedRect(row, kCornerRadius, kCornerRadius);
    painter.fillPath(background, QColor::fromRgbF(0, 0, 0, static_cast<float>(kBackgroundOpacity)));

    const Look kind = look(m_type);
    Symbol::paint(painter, kind.symbol, symbolRect(), kind.color);

    const QFont font = messageFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const double textLeft = row.left() + kPaddingX + symbolSide() + kSpacing;
    double top = row.center().y() - static_cast<double>(m_lines.size()) * metrics.lineSpacing() / 2.0;
    for (const QString& line : m_lines) {
        painter.drawText(QPointF(textLeft, top + metrics.ascent()), line);
        top += metrics.lineSpacing();
    }
}

QImage AppToastView::renderPreview(const QString& message, NotificationType type, double scale) {
    AppToastView view(message, type);
    QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    view.QWidget::render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
