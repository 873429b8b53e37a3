#include "ui/onboarding/AccessibilityStep.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/onboarding/CapsuleActionButton.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/SuccessBadge.h"
#include "ui/onboarding/WaitingRow.h"

#include <QVBoxLayout>

namespace {
constexpr int kSpacing = 20;
constexpr int kActionSpacing = 12;
}  // namespace

AccessibilityStep::AccessibilityStep(OnboardingModel& model, QWidget* parent) : StepPage(model, kSpacing, parent) {
    setObjectName(QStringLiteral("accessibilityStep"));
    addHeader(QStringLiteral("hand.raised.circle.fill"), QVColors::hue(QVColors::Hue::blue, palette()),
              QStringLiteral("Accessibility Access"));
    addBody(
        QStringLiteral("To type for you and read the text around your cursor,<br>Quelvox needs the desktop’s "
                       "<b>accessibility</b> service turned <b>on</b>."));

    m_badge = addSuccessBadge(QStringLiteral("Accessibility access granted"));

    m_actions = new QWidget(this);
    auto* actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(kActionSpacing);
    m_turnOn = new CapsuleActionButton(QStringLiteral("gearshape"), QStringLiteral("Turn On Accessibility"), m_actions);
    m_turnOn->setObjectName(QStringLiteral("turnOnAccessibility"));
    connect(m_turnOn, &QAbstractButton::clicked, this, [this] { this->model().turnOnAccessibility(); });
    actions->addWidget(m_turnOn, 0, Qt::AlignHCenter);
    m_allowTyping = new CapsuleActionButton(QStringLiteral("keyboard"), QStringLiteral("Allow Typing"), m_actions);
    m_allowTyping->setObjectName(QStringLiteral("allowTyping"));
    connect(m_allowTyping, &QAbstractButton::clicked, this, [this] { this->model().requestTypingConsent(); });
    actions->addWidget(m_allowTyping, 0, Qt::AlignHCenter);
    m_waiting = new WaitingRow(m_actions);
    actions->addWidget(m_waiting);
    m_hint = new TextLabel(hintText, TextStyle::caption, QVColors::Tone::tertiary, m_actions);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    actions->addWidget(m_hint);
    m_notes = new TextLabel(QString(), TextStyle::callout, QVColors::Tone::secondary, m_actions);
    m_notes->setObjectName(QStringLiteral("accessNotes"));
    m_notes->setAlignment(Qt::AlignCenter);
    m_notes->setWordWrap(true);
    actions->addWidget(m_notes);
    column()->addWidget(m_actions);
    addActionWidget(m_actions);
    refresh();
}

QString AccessibilityStep::notesText() const {
    QStringList notes;
    for (const OnboardingProbes::AccessIssue issue : model().accessIssues()) {
        switch (issue) {
        case OnboardingProbes::AccessIssue::noXTest:
            notes << noXTestText;
            break;
        case OnboardingProbes::AccessIssue::noAccessibilityBus:
            notes << noBusText;
            break;
        case OnboardingProbes::AccessIssue::noTypingRoute:
            notes << noTypingRouteText;
            break;
        case OnboardingProbes::AccessIssue::accessibilityOff:
        case OnboardingProbes::AccessIssue::typingNeedsConsent:
            break;
        }
    }
    return notes.join(QLatin1Char('\n'));
}

void AccessibilityStep::refresh() {
    const QList<OnboardingProbes::AccessIssue>& issues = model().accessIssues();
    const bool granted = issues.isEmpty();
    const bool off = issues.contains(OnboardingProbes::AccessIssue::accessibilityOff);
    const bool consent = issues.contains(OnboardingProbes::AccessIssue::typingNeedsConsent);
    m_badge->setShown(granted);
    m_actions->setVisible(!granted);
    m_turnOn->setVisible(off);
    m_allowTyping->setVisible(consent);
    m_waiting->setVisible(off || consent);
    m_hint->setVisible(off);
    const QString notes = notesText();
    m_notes->setText(notes);
    m_notes->setVisible(!notes.isEmpty());
}
