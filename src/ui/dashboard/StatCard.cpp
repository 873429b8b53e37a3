/*
 * Shows one statistic as an icon, a large value and a caption. Numbers go to the counting figure,
 * whose text changes are passed on to the value label; only the dash, and the first value after
 * it, are written to that label directly.
 */
#include "ui/dashboard/StatCard.h"

#include "ui/common/TextLabel.h"
#include "ui/dashboard/DashboardFonts.h"
#include "ui/dashboard/IconTile.h"

#include <QVBoxLayout>

#include <utility>

StatCard::StatCard(const QString& icon, const QString& label, std::function<QColor(const QPalette&)> colour,
                   CountingFigure::Format format, Clock& clock, bool animates, QWidget* parent)
    : DashboardCard(label, 8, Fit::centred, parent),
      m_icon(new IconTile(icon, std::move(colour), this)),
      m_value(DashboardFonts::valueLabel(this)),
      m_label(DashboardFonts::cardLabel(label, this)),
      m_figure(new CountingFigure(clock, animates, this, std::move(format))) {
    content()->addWidget(m_icon);
    content()->addWidget(m_value);
    content()->addWidget(m_label);
    connect(m_figure, &CountingFigure::textChanged, m_value, &TextLabel::setText);
}

// Read from the label, so it gives the dash after clearValue() and an intermediate number during a
// count.
QString StatCard::value() const {
    return m_value->text();
}

void StatCard::setValue(double value) {
    const bool wasCleared = std::exchange(m_cleared, false);
    m_figure->setValue(value);
    if (wasCleared) {
        // The figure may already hold this text from before the dash and so say nothing of it.
        m_value->setText(m_figure->text());
    }
}

void StatCard::clearValue() {
    // Cleared before the dash is written, so any text this sends to the label is overwritten.
    m_figure->clear();
    m_cleared = true;
    m_value->setText(QString::fromUtf16(kNoValue));
}

QString StatCard::label() const {
    return m_label->text();
}
