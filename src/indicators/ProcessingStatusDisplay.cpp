/*
 * Draws the status row by hand and leaves only the dots to a child widget. The start date, the
 * loading flag and the width decide the layout: a change of label, counter text or size goes
 * through relayout(), which moves the dots and asks for a repaint, and paintEvent() then works out
 * the same left edge for the words. The ticker calls refreshElapsed() with the time of the tick,
 * while showEvent() and setStartDate() call it with the clock's present time. It ticks only
 * between showEvent() and hideEvent(), and only with a start date.
 */
#include "indicators/ProcessingStatusDisplay.h"

#include "indicators/ProgressAnimation.h"
#include "indicators/TabularText.h"
#include "ui/common/TextStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <chrono>
#include <cmath>

namespace {
constexpr int kFontPixels = 9;
}  // namespace

ProcessingStatusDisplay::ProcessingStatusDisplay(const QColor& color, bool isLoadingModel,
                                                 std::optional<QDateTime> startDate, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_color(color),
      m_isLoadingModel(isLoadingModel),
      m_startDate(std::move(startDate)),
      m_dots(new ProgressAnimation(color, kDotSpeed, kDotCount, kDotSize, kDotSpacing, clock, this)),
      m_ticker(clock, this, [this](const QDateTime& tick) { refreshElapsed(tick); }) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refreshElapsed(clock.wallNow());
}

QString ProcessingStatusDisplay::label() const {
    return m_isLoadingModel ? QStringLiteral("Warming up") : QStringLiteral("Transcribing");
}

// Whole seconds are cut off, not rounded: 65,900 ms after the start gives 65 and so "1:05". A
// start later than now, as after the clock was set back, gives 0 rather than a negative count.
QString ProcessingStatusDisplay::elapsedText(const QDateTime& start, const QDateTime& now) {
    return clockText(std::max<qint64>(0, start.msecsTo(now) / 1000));
}

// One form for every time the recorders count, the recording's and the transcription's: "4s" beside the
// notch's "0:04" read as two kinds of value (and "4s" as time left as much as time spent).
QString ProcessingStatusDisplay::clockText(qint64 seconds) {
    // Minutes are neither padded nor carried into hours, seconds are padded to two digits: 3725
    // gives 62 and 5, so "62:05".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void ProcessingStatusDisplay::setLoadingModel(bool loading) {
    if (loading != m_isLoadingModel) {
        m_isLoadingModel = loading;
        relayout();
    }
}

void ProcessingStatusDisplay::setStartDate(std::optional<QDateTime> startDate) {
    if (startDate == m_startDate) {
        return;
    }
    m_startDate = std::move(startDate);
    // The text is refreshed at once, since the next tick may be up to a second away. While hidden
    // that is enough, as showEvent() starts the ticker.
    refreshElapsed(m_ticker.clock().wallNow());
    if (isVisible()) {
        startTicking();
    }
}

// The layout depends on the text alone, so a tick that leaves it unchanged costs no relayout or
// repaint. Without a start date the text becomes empty, and the counter and its spacing drop out
// of the row.
void ProcessingStatusDisplay::refreshElapsed(const QDateTime& now) {
    QString text = m_startDate ? elapsedText(*m_startDate, now) : QString();
    if (text != m_elapsed) {
        m_elapsed = std::move(text);
        relayout();
    }
}

void ProcessingStatusDisplay::startTicking() {
    // Stopping first matters when the date was just cleared: the ticker must not go on counting
    // from the old one.
    m_ticker.stop();
    if (m_startDate) {
        m_ticker.start(std::chrono::seconds(1), *m_startDate);
    }
}

void ProcessingStatusDisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // No ticks came while hidden, so the text may be old.
    refreshElapsed(m_ticker.clock().wallNow());
    startTicking();
}

void ProcessingStatusDisplay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_ticker.stop();
}

// Takes the size as an argument because statusFont() calls it to try sizes; going through
// contentWidth() instead would recurse without end. The counter is measured in its own, heavier
// weight.
double ProcessingStatusDisplay::contentWidthAt(int pixels) const {
    QFont labelFont = TextStyles::systemFont(kFontPixels, QFont::Medium);
    labelFont.setPixelSize(pixels);
    double width = QFontMetricsF(labelFont).horizontalAdvance(label()) + kSpacing;
    if (!m_elapsed.isEmpty()) {
        QFont counterFont = TextStyles::systemFont(kFontPixels, QFont::DemiBold);
        counterFont.setPixelSize(pixels);
        width += TabularText::width(counterFont, m_elapsed) + kSpacing;
    }
    return width + m_dots->sizeHint().width();
}

// The recorder keeps its size when the desktop font grows: the words grow with it only as far as they
// still fit, and never shrink below their design size.
QFont ProcessingStatusDisplay::statusFont(QFont::Weight weight) const {
    // With a scaled size of 12, sizes 12, 11 and 10 are tried in turn and the first that fits the
    // width is taken; failing those it is 9, even if that is too wide.
    int pixels = TextStyles::scaled(kFontPixels);
    while (pixels > kFontPixels && contentWidthAt(pixels) > width()) {
        --pixels;
    }
    QFont font = TextStyles::systemFont(kFontPixels, weight);
    font.setPixelSize(pixels);
    return font;
}

double ProcessingStatusDisplay::contentWidth() const {
    return contentWidthAt(statusFont(QFont::Medium).pixelSize());
}

void ProcessingStatusDisplay::relayout() {
    const QSize dots = m_dots->sizeHint();
    // In a width of 200 with a content of 120 the row starts at 40 and ends at 160; the dots are 5
    // × 3 + 4 × 2 = 23 wide and so start at 137. A row wider than the widget gives a negative
    // start.
    const double left = (width() - contentWidth()) / 2.0;
    const double dotsX = left + contentWidth() - dots.width();
    m_dots->setGeometry(static_cast<int>(std::lround(dotsX)), 0, dots.width(), height());
    update();
}

void ProcessingStatusDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void ProcessingStatusDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Must stay the same formula as in relayout(), or the words and the dots drift apart.
    double x = (width() - contentWidth()) / 2.0;

    const QFont labelFont = statusFont(QFont::Medium);
    const QFontMetricsF labelMetrics(labelFont);
    // Centre the line box vertically, as a one-line label is.
    const double baseline = (height() - labelMetrics.height()) / 2.0 + labelMetrics.ascent();
    painter.setFont(labelFont);
    painter.setPen(m_color);
    painter.drawText(QPointF(x, baseline), label());
    x += labelMetrics.horizontalAdvance(label()) + kSpacing;

    if (!m_elapsed.isEmpty()) {
        QFont counterFont = statusFont(QFont::DemiBold);
        // contentWidthAt() measures label and counter at one pixel size, so both have to be drawn
        // at one.
        counterFont.setPixelSize(labelFont.pixelSize());
        painter.setFont(counterFont);
        QColor counter = m_color;
        counter.setAlphaF(static_cast<float>(static_cast<double>(m_color.alphaF()) * kCounterOpacity));
        painter.setPen(counter);
        TabularText::draw(painter, QPointF(x, baseline), m_elapsed);
    }
}
