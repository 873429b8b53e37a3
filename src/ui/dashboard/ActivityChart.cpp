/*
 * Draws voice and saved minutes per day as two smooth curves over stacked areas, with a minutes
 * axis on the left and dates below. setData stores the points and asks for a repaint; paintEvent
 * then folds them into one Day per date and works everything else out afresh. The order there
 * matters: the highest value gives the axis values, their labels give the left margin, and what
 * remains is the plot that both coordinate mappings use. The static helpers for ticks, strides,
 * dates and colours depend on their arguments alone, not on the chart's state.
 */
#include "ui/dashboard/ActivityChart.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"
#include "ui/dashboard/CatmullRom.h"
#include "ui/dashboard/stats/DashboardFormat.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kVoiceOpacity = 0.6;
constexpr double kSavedOpacity = 0.5;
// Used twice: between the minute labels and the plot, and between the plot and the dates.
constexpr int kAxisGap = 4;

// Steps of the minutes axis: seconds under a minute, then minutes.
constexpr std::array<double, 5> kSecondSteps = {5, 10, 15, 20, 30};
// Multiplied by 1, 10, 100 and so on, these give steps of 1, 2, 5, 10, 20, 50 minutes.
constexpr std::array<double, 3> kMinuteMantissas = {1, 2, 5};

// Both values are minutes; a category with no point for the date stays at 0.
struct Day {
    QDate date;
    double voice = 0;
    double saved = 0;
};

// Merges neighbouring points alone, so points of one date must stand together and the dates must
// come in drawing order. Voice 3 and saved 5 on one date followed by voice 2 on the next give {3,
// 5} and {2, 0}. A second point of the same date and category replaces the first.
std::vector<Day> days(const std::vector<ChartTimeEntry>& data) {
    std::vector<Day> result;
    for (const ChartTimeEntry& point : data) {
        if (result.empty() || result.back().date != point.date) {
            result.push_back({point.date});
        }
        (point.category == ChartTimeEntry::voiceTime ? result.back().voice : result.back().saved) = point.minutes;
    }
    return result;
}

}  // namespace

ActivityChart::ActivityChart(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ActivityChart::setData(std::vector<ChartTimeEntry> points) {
    m_data = std::move(points);
    update();
}

QColor ActivityChart::voiceColour(const QPalette& palette) {
    return QVColors::withAlpha(QVColors::accentForeground(palette), kVoiceOpacity);
}

QColor ActivityChart::savedColour(const QPalette& palette) {
    return QVColors::withAlpha(QVColors::hue(QVColors::Hue::green, palette), kSavedOpacity);
}

QColor ActivityChart::labelColour(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    // The opacity is worked out for the text colour already faded by its stroke coverage, but
    // applied to the unfaded colour.
    return QVColors::withAlpha(
        text, QVColors::leastOpacity(QVColors::faded(text, kLabelStrokeCoverage), QVColors::cardSurfaces(palette),
                                     kLabelOpacity, kLabelContrast));
}

std::vector<double> ActivityChart::axisValues(double highest) {
    // An empty or unusable maximum gets an axis for one minute, which keeps the divisions below
    // meaningful.
    if (!std::isfinite(highest) || highest <= 0) {
        highest = 1;
    }
    double step = 0;
    // Maxima under a minute try the steps in seconds first: 24 seconds arrive as 0.4, and a step
    // of 10 seconds is 10 / 60. If none is coarse enough, the search goes on with whole minutes.
    if (highest < 1) {
        for (const double seconds : kSecondSteps) {
            step = seconds / 60;
            if (highest / step <= kDesiredTicks) {
                break;
            }
        }
    }
    // A step of 0 means that no seconds were tried, so at least one round runs. The inner break
    // leaves the first step that fits, which also ends the outer loop.
    for (double scale = 1; step == 0 || highest / step > kDesiredTicks; scale *= 10) {
        for (const double mantissa : kMinuteMantissas) {
            step = mantissa * scale;
            if (highest / step <= kDesiredTicks) {
                break;
            }
        }
    }
    std::vector<double> values;
    // The small subtraction absorbs rounding noise: a quotient of 3.0000000000000004 counts as 3
    // steps, not 4. A maximum of 12 with a step of 5 gives 2.4, rounded up to 3, so the values are
    // 0, 5, 10 and 15.
    const int steps = static_cast<int>(std::ceil(highest / step - 1e-9));
    // At least one step is kept, so the last value is above zero; paintEvent divides by it.
    for (int i = 0; i <= std::max(steps, 1); ++i) {
        values.push_back(i * step);
    }
    return values;
}

std::vector<std::size_t> ActivityChart::labelledDays(std::size_t dayCount, int stride) {
    std::vector<std::size_t> labelled;
    // The count is unsigned, so subtracting 1 from zero below would wrap round.
    if (dayCount == 0) {
        return labelled;
    }
    const auto step = static_cast<std::size_t>(std::max(stride, 1));
    // Starting at the remainder makes the last index always the final day: 7 days give 0, 2, 4, 6
    // for a stride of 2, and 2, 6 for a stride of 4.
    for (std::size_t i = (dayCount - 1) % step; i < dayCount; i += step) {
        labelled.push_back(i);
    }
    return labelled;
}

int ActivityChart::dateStride(double dayWidth, double dateWidth, std::size_t dayCount) {
    // A date wider than its day is moved in from the plot's edge, towards its neighbour, by the difference.
    const double edgeShift = std::max(0.0, (dateWidth - dayWidth) / 2);
    int stride = kDateStride;
    // Seven days at the most: a stride of seven leaves today's date alone.
    while (stride < 7 && stride * dayWidth - dateWidth - edgeShift < kDateGap) {
        ++stride;
    }
    // The dates count back from today: a stride that divides the days between the first and today dates
    // both ends of the chart ("Mar 6 … Mar 12", not "Mar 8 … Mar 12").
    const auto span = static_cast<int>(dayCount) - 1;
    // This search may go past seven. Seven days have a span of 6: a stride of 2 stays, while 4
    // rises through 5 to 6 and dates just the two ends. A stride already at or above the span is
    // left as it is.
    while (stride < span && span % stride != 0) {
        ++stride;
    }
    return stride;
}

QString ActivityChart::dateLabel(const QDate& date, const QLocale& locale) {
    // Locales that write the month first in their dates do so here too. The C locale reads as American
    // English, as the dates written beside the chart do.
    if (locale.language() == QLocale::C) {
        return dateLabel(date, QLocale(QLocale::English, QLocale::UnitedStates));
    }
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype month = shortFormat.indexOf(QLatin1Char('M'));
    const qsizetype day = shortFormat.indexOf(QLatin1Char('d'));
    // The order is read from the locale's short pattern: "M/d/yy" puts the month first, "dd.MM.yy"
    // does not. A pattern lacking either letter gets the day first.
    const bool monthFirst = month >= 0 && day >= 0 && month < day;
    return locale.toString(date, monthFirst ? QStringLiteral("MMM d") : QStringLiteral("d MMM"));
}

void ActivityChart::paintEvent(QPaintEvent*) {
    const std::vector<Day> shown = days(m_data);
    if (shown.empty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor labelColour = ActivityChart::labelColour(colours);
    const QFont labelFont = TextStyles::systemFont(kLabelPixels, QFont::Medium);
    const QFontMetricsF metrics(labelFont);
    painter.setFont(labelFont);

    double highest = 0;
    for (const Day& day : shown) {
        // The stacked total sets the height, as the upper area reaches that far; the single values
        // count for more only if the other is negative.
        highest = std::max({highest, day.voice + day.saved, day.voice, day.saved});
    }
    const std::vector<double> values = axisValues(highest);
    const double top = values.back();
    double labelWidth = 0;
    for (const double value : values) {
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(DashboardFormat::chartMinutes(value)));
    }
    // Half a text line stays free above, since the top label is centred on its grid line; a line
    // of dates and the gap stay free below. With labels 30 wide and 14 high in a widget of 300 by
    // 150, the plot starts at (34, 7) and measures 266 by 125.
    const QRectF plot(labelWidth + kAxisGap, metrics.height() / 2, width() - labelWidth - kAxisGap,
                      height() - metrics.height() / 2 - metrics.height() - kAxisGap);
    if (plot.width() <= 0 || plot.height() <= 0) {
        return;
    }
    const auto yOf = [&](double minutes) { return plot.bottom() - minutes / top * plot.height(); };
    // Each day sits in the middle of an equal slot: with 7 days over 280 pixels, the first lies 20
    // from the left edge and the last 260.
    const auto xOf = [&](std::size_t index) {
        return plot.left() + (static_cast<double>(index) + 0.5) * plot.width() / static_cast<double>(shown.size());
    };

    // The minutes axis: a dashed line and a label at each value.
    QPen grid(QVColors::tone(QVColors::Tone::tertiary, colours), kGridLineWidth);
    // Qt counts dash lengths in pen widths, so the pixel length is divided by the width.
    grid.setDashPattern({kGridDash / kGridLineWidth, kGridDash / kGridLineWidth});
    for (const double value : values) {
        const double y = yOf(value);
        painter.setPen(grid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        // The dates further down have no pen of their own and rely on this one still being set
        // after the loop.
        painter.setPen(labelColour);
        const QString label = DashboardFormat::chartMinutes(value);
        painter.drawText(QRectF(0, y - metrics.height() / 2, labelWidth, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }

    // Every second day's date (or fewer, where the dates would run together), under its day, the last
    // label on today and, where the stride allows, the first on the week's first day.
    const QLocale locale;
    // All days are measured, not just the labelled ones, because the stride that picks those
    // depends on this width.
    double widestDate = 0;
    for (const Day& day : shown) {
        widestDate = std::max(widestDate, metrics.horizontalAdvance(dateLabel(day.date, locale)));
    }
    const int stride = dateStride(plot.width() / static_cast<double>(shown.size()), widestDate, shown.size());
    for (const std::size_t i : labelledDays(shown.size(), stride)) {
        const QString label = dateLabel(shown[i].date, locale);
        const double labelWidthHere = metrics.horizontalAdvance(label);
        const double x = std::clamp(xOf(i) - labelWidthHere / 2, plot.left(), width() - labelWidthHere);
        painter.drawText(QRectF(x, plot.bottom() + kAxisGap, labelWidthHere + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop, label);
    }

    QList<QPointF> voice;
    QList<QPointF> stacked;
    // The saved line is measured from the axis, while the saved area lies on top of the voice
    // area, so the line does not follow that area's upper edge.
    QList<QPointF> saved;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        voice << QPointF(xOf(i), yOf(shown[i].voice));
        stacked << QPointF(xOf(i), yOf(shown[i].voice + shown[i].saved));
        saved << QPointF(xOf(i), yOf(shown[i].saved));
    }
    // A smooth curve may swing a little past its points: never below the axis or above the plot.
    painter.setClipRect(plot.adjusted(0, -kLineWidth, 0, 0));
    const QColor voiceFill = voiceColour(colours);
    const QColor savedFill = savedColour(colours);

    QPainterPath voiceArea(QPointF(voice.first().x(), plot.bottom()));
    voiceArea.lineTo(voice.first());
    CatmullRom::append(voiceArea, voice);
    voiceArea.lineTo(voice.last().x(), plot.bottom());
    voiceArea.closeSubpath();

    QPainterPath savedArea(stacked.first());
    CatmullRom::append(savedArea, stacked);
    // The band runs forward along the stacked curve and back along the voice curve; without the
    // reversal its two edges would cross.
    QList<QPointF> voiceBackwards(voice.rbegin(), voice.rend());
    savedArea.lineTo(voiceBackwards.first());
    CatmullRom::append(savedArea, voiceBackwards);
    savedArea.closeSubpath();

    painter.setPen(Qt::NoPen);
    painter.setBrush(voiceFill);
    painter.drawPath(voiceArea);
    painter.setBrush(savedFill);
    painter.drawPath(savedArea);

    // An open path is filled as if closed when a brush is set, so the brush goes before the curves
    // are stroked.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(voiceFill, kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(CatmullRom::curve(voice));
    painter.setPen(QPen(savedFill, kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(CatmullRom::curve(saved));
}
