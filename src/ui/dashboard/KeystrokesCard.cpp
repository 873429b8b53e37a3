#include "ui/dashboard/KeystrokesCard.h"

#include "ui/common/CountingFigure.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/dashboard/DashboardFonts.h"
#include "ui/dashboard/IconTile.h"
#include "ui/dashboard/RoundSymbolButton.h"
#include "ui/dashboard/stats/DashboardFormat.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

KeystrokesCard::KeystrokesCard(Clock& clock, bool animates, QWidget* parent)
    : DashboardCard(QStringLiteral("Keystrokes Saved"), 8, Fit::centred, parent),
      m_value(DashboardFonts::valueLabel(this)),
      m_days(DashboardFonts::caption(daysText(1, false), this)),
      m_reset(new RoundSymbolButton(QStringLiteral("arrow.counterclockwise"), QStringLiteral("Reset all statistics"),
                                    this)),
      m_figure(new CountingFigure(clock, animates, this, DashboardFormat::roundedNumber)) {
    connect(m_figure, &CountingFigure::textChanged, m_value, &TextLabel::setText);
    content()->addWidget(new IconTile(
        QStringLiteral("keyboard.fill"),
        [](const QPalette& palette) { return QVColors::hue(QVColors::Hue::green, palette); }, this));
    content()->addWidget(m_value);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(DashboardFonts::cardLabel(QStringLiteral("Keystrokes Saved"), this));
    m_days->setTone(QVColors::Tone::tertiary);
    lines->addWidget(m_days);
    row->addLayout(lines);
    row->addStretch(1);
    row->addWidget(m_reset, 0, Qt::AlignVCenter);
    content()->addLayout(row);
    connect(m_reset, &RoundSymbolButton::clicked, this, &KeystrokesCard::resetRequested);
}

QString KeystrokesCard::daysText(qint64 daysTracked, bool isResetting) {
    const qint64 days = isResetting ? 0 : daysTracked;
    const bool plural = isResetting || daysTracked != 1;
    return QStringLiteral("over ") + QString::number(days) + QStringLiteral(" day") +
           (plural ? QStringLiteral("s") : QString());
}

void KeystrokesCard::setFigures(qint64 keystrokesSaved, qint64 daysTracked, bool isResetting, bool counted) {
    m_figure->setValue(static_cast<double>(keystrokesSaved));
    m_days->setText(daysText(daysTracked, isResetting));
    m_reset->setEnabled(counted);
    m_reset->setCursor(counted ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QString KeystrokesCard::value() const {
    return m_value->text();
}

QString KeystrokesCard::daysLine() const {
    return m_days->text();
}
