#include "ui/dashboard/ActivityChartCard.h"

#include "ui/common/QVColors.h"
#include "ui/common/ReadFailureNote.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/dashboard/ActivityChart.h"
#include "ui/dashboard/LegendDot.h"
#include "ui/dashboard/stats/DailyActivity.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr double kVoiceDotOpacity = 0.8;
constexpr double kSavedDotOpacity = 0.7;
constexpr int kPlaceholderSymbol = 24;

}  // namespace

ActivityChartCard::ActivityChartCard(QWidget* parent)
    : DashboardCard(QStringLiteral("Chart"), 4, Fit::filled, parent),
      m_chart(new ActivityChart(this)),
      m_placeholder(new QWidget(this)),
      m_readFailure(new ReadFailureNote(QStringLiteral("Could not read this week\u2019s activity"), this)) {
    auto* legendRow = new QHBoxLayout;
    legendRow->setContentsMargins(0, 0, 0, 0);
    // The range in words: the days under the plot are dates only, beside figures of other spans.
    m_range = new TextLabel(QStringLiteral("Last 7 days"), TextStyle::caption, QVColors::Tone::secondary, this);
    legendRow->addWidget(m_range, 0, Qt::AlignTop);
    legendRow->addStretch(1);
    m_legend = new QWidget(this);
    auto* legend = new QVBoxLayout(m_legend);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(2);
    legend->addWidget(new LegendDot(
        [](const QPalette& palette) {
            return QVColors::withAlpha(QVColors::accentForeground(palette), kVoiceDotOpacity);
        },
        ChartTimeEntry::voiceTime, this));
    legend->addWidget(new LegendDot(
        [](const QPalette& palette) {
            return QVColors::withAlpha(QVColors::hue(QVColors::Hue::green, palette), kSavedDotOpacity);
        },
        ChartTimeEntry::timeSaved, this));
    legendRow->addWidget(m_legend);
    content()->addLayout(legendRow);

    auto* column = new QVBoxLayout(m_placeholder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addStretch(1);
    auto* symbol = new SymbolView(QStringLiteral("chart.xyaxis.line"), kPlaceholderSymbol, m_placeholder);
    symbol->setTone(QVColors::Tone::quaternary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* text =
        new TextLabel(QStringLiteral("No activity yet"), TextStyle::caption, QVColors::Tone::tertiary, m_placeholder);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);

    content()->addWidget(m_chart, 1);
    content()->addWidget(m_placeholder, 1);
    content()->addWidget(m_readFailure);
    setData({});
    m_hasData = false;
}

void ActivityChartCard::setData(std::vector<ChartTimeEntry> points) {
    const bool plot = DailyActivity::hasData(points);
    m_chart->setData(std::move(points));
    m_chart->setVisible(plot);
    m_placeholder->setVisible(!plot);
    // A key to no lines would read as if the lines were missing.
    m_legend->setVisible(plot);
    m_readFailure->hide();
    m_hasData = true;
}

void ActivityChartCard::showReadFailure() {
    // "No activity yet" would claim an empty week that nobody has read.
    if (!m_hasData) {
        m_placeholder->hide();
    }
    m_readFailure->show();
}

bool ActivityChartCard::showsReadFailure() const {
    return !m_readFailure->isHidden();
}

bool ActivityChartCard::showsLegend() const {
    return !m_legend->isHidden();
}

QString ActivityChartCard::rangeText() const {
    return m_range->text();
}

bool ActivityChartCard::showsPlot() const {
    return !m_chart->isHidden();
}
