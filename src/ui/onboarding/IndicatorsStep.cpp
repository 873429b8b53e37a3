#include "ui/onboarding/IndicatorsStep.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/IndicatorCard.h"
#include "ui/onboarding/OnboardingModel.h"

#include <QVBoxLayout>

namespace {
constexpr int kIndicatorsStepSpacing = 12;  // the design's 20 does not leave the three cards room in the frame
constexpr int kCardSpacing = 10;
// Wider than the design's 380: the previews are the indicators' own, larger than the design's sketches,
// and the descriptions keep their room beside them.
constexpr int kCardsWidth = 440;
}  // namespace

IndicatorsStep::IndicatorsStep(OnboardingModel& model, QWidget* parent) : StepPage(model, kIndicatorsStepSpacing, parent) {
    setObjectName(QStringLiteral("indicatorsStep"));
    addHeader(QStringLiteral("rectangle.inset.filled.and.person.filled"), OnboardingModel::StepHue::accent,
              QStringLiteral("Recording Indicators"));
    addBody(QStringLiteral("These appear on your screen while recording<br>so you always know when it’s listening."));

    auto* cards = new QWidget(this);
    cards->setFixedWidth(TextStyles::scaled(kCardsWidth));
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kCardSpacing);
    m_floating = new IndicatorCard(IndicatorPreview::Kind::floatingPill, QStringLiteral("Floating Window"),
                                   QStringLiteral("A small recording pill appears on screen"), true,
                                   model.services().clock, cards);
    m_tray =
        new IndicatorCard(IndicatorPreview::Kind::trayIcon, QStringLiteral("Tray Icon"),
                          QStringLiteral("Animated waveform in the system tray"), true, model.services().clock, cards);
    m_strip = new IndicatorCard(IndicatorPreview::Kind::topStrip, QStringLiteral("Top Strip"),
                                QStringLiteral("A slim bar at the top center of the screen"), false,
                                model.services().clock, cards);
    column->addWidget(m_floating);
    column->addWidget(m_tray);
    column->addWidget(m_strip);
    this->column()->addWidget(cards, 0, Qt::AlignHCenter);
    auto* caption = new TextLabel(QStringLiteral("You can change these anytime in Settings."), TextStyle::caption,
                                  QVColors::Tone::tertiary, this);
    this->column()->addWidget(caption, 0, Qt::AlignHCenter);
    addActionWidget(cards);
    addActionWidget(caption);

    connect(m_floating, &IndicatorCard::toggled, this, [this](bool on) { this->model().setFloatingEnabled(on); });
    connect(m_tray, &IndicatorCard::toggled, this, [this](bool on) { this->model().setMenuBarEnabled(on); });
    connect(m_strip, &IndicatorCard::toggled, this, [this](bool on) { this->model().setNotchEnabled(on); });
    refresh();
}

void IndicatorsStep::refresh() {
    m_floating->setOn(model().floatingEnabled());
    m_tray->setOn(model().menuBarEnabled());
    m_strip->setOn(model().notchEnabled());
}
