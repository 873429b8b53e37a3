#include "updates/UpdateBanner.h"

#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "updates/UpdateMonitor.h"

#include <QHBoxLayout>
#include <QPushButton>

UpdateBanner::UpdateBanner(UpdateMonitor& monitor, QWidget* parent)
    : QWidget(parent),
      m_monitor(monitor),
      m_version(new TextLabel(QString(), TextStyle::footnote, QVColors::Tone::primary, this)) {
    setAutoFillBackground(true);
    const QColor green = QVColors::hue(QVColors::Hue::green, palette());
    QPalette colours = palette();
    QColor strip = green;
    strip = QVColors::withAlpha(strip, 0.08);
    colours.setColor(QPalette::Window, strip);
    setPalette(colours);

    auto* symbol = new SymbolView(QStringLiteral("arrow.triangle.2.circlepath"), 9, this);
    symbol->setColour(green);
    m_version->setSystemFont(10, QFont::Medium);
    m_version->setColour(green);
    auto* relaunch = new QPushButton(QStringLiteral("Relaunch"), this);
    relaunch->setFlat(true);
    relaunch->setFont(TextStyles::systemFont(10, QFont::DemiBold));
    // Installing needs the update framework, which this build does not have yet.
    relaunch->setEnabled(false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(6);
    layout->addWidget(symbol);
    layout->addWidget(m_version);
    layout->addStretch();
    layout->addWidget(relaunch);

    connect(&m_monitor, &UpdateMonitor::stateChanged, this, &UpdateBanner::refresh);
    refresh();
}

void UpdateBanner::refresh() {
    m_version->setText(QStringLiteral("Updated to ") + m_monitor.pendingVersion());
    setVisible(m_monitor.hasPendingUpdate());
}
