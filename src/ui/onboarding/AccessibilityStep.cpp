/*
 * Turns the model's list of access issues into what the page shows. The constructor builds the
 * widgets once, and refresh then chooses texts and visibility from that list: an empty one shows
 * the success badge, any other the group of actions. The buttons only call the model and change
 * nothing on the page themselves. notesText and remedyText put into words the issues that have no
 * button here.
 */
#include "ui/onboarding/AccessibilityStep.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/onboarding/CapsuleActionButton.h"
#include "ui/onboarding/CauseNote.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/SuccessBadge.h"
#include "ui/onboarding/WaitingRow.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kAccessibilityStepSpacing = 20;
constexpr int kAccessibilityStepActionSpacing = 12;
using Issue = OnboardingProbes::AccessIssue;
}  // namespace

AccessibilityStep::AccessibilityStep(OnboardingModel& model, QWidget* parent) : StepPage(model, kAccessibilityStepSpacing, parent) {
    setObjectName(QStringLiteral("accessibilityStep"));
    addHeader(QStringLiteral("hand.raised.circle.fill"), OnboardingModel::StepHue::blue,
              QStringLiteral("Accessibility Access"));
    addBody(offBody);

    m_badge = addSuccessBadge(QStringLiteral("Accessibility access granted"));

    // The cause, the buttons, the waiting row and the hints share one parent, so that refresh can
    // hide them together once access is granted.
    m_actions = new QWidget(this);
    auto* actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(kAccessibilityStepActionSpacing);
    m_cause = new CauseNote(m_actions);
    actions->addWidget(m_cause);
    m_turnOn = new CapsuleActionButton(QStringLiteral("gearshape"), QStringLiteral("Turn On Accessibility"), m_actions);
    m_turnOn->setObjectName(QStringLiteral("turnOnAccessibility"));
    // The method is called through this because the constructor's parameter of the same name hides
    // it.
    connect(m_turnOn, &QAbstractButton::clicked, this, [this] { this->model().turnOnAccessibility(); });
    actions->addWidget(m_turnOn, 0, Qt::AlignHCenter);
    m_allowTyping = new CapsuleActionButton(QStringLiteral("keyboard"), QStringLiteral("Allow Typing"), m_actions);
    m_allowTyping->setObjectName(QStringLiteral("allowTyping"));
    connect(m_allowTyping, &QAbstractButton::clicked, this, [this] { this->model().requestTypingConsent(); });
    actions->addWidget(m_allowTyping, 0, Qt::AlignHCenter);
    m_waiting = new WaitingRow(WaitingRow::permissionText, m_actions);
    actions->addWidget(m_waiting);
    m_hint = new TextLabel(hintText, TextStyle::callout, QVColors::Tone::secondary, m_actions);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setBalancedWrap(true);
    actions->addWidget(m_hint);
    m_later = new TextLabel(QString(), TextStyle::callout, QVColors::Tone::secondary, m_actions);
    m_later->setBalancedWrap(true);
    m_later->setObjectName(QStringLiteral("continueLater"));
    m_later->setAlignment(Qt::AlignCenter);
    m_later->setWordWrap(true);
    actions->addWidget(m_later);
    column()->addWidget(m_actions);
    addActionWidget(m_actions);
    // Has to come last: refresh touches the widgets made above.
    refresh();
}

QString AccessibilityStep::notesText() const {
    QStringList notes;
    for (const Issue issue : model().accessIssues()) {
        switch (issue) {
        case Issue::noXTest:
            notes << noXTestText;
            break;
        case Issue::noAccessibilityBus:
            notes << noBusText;
            break;
        case Issue::noTypingRoute:
            notes << noTypingRouteText;
            break;
        // These two have a button on the page, so they give no note.
        case Issue::accessibilityOff:
        case Issue::typingNeedsConsent:
            break;
        }
    }
    // The lines keep the order of the model's list.
    return notes.join(QLatin1Char('\n'));
}

QString AccessibilityStep::remedyText() const {
    const QList<Issue>& issues = model().accessIssues();
    QStringList remedies;
    // Both issues share one remedy, so it is added once even when the list holds both.
    if (issues.contains(Issue::noXTest) || issues.contains(Issue::noTypingRoute)) {
        remedies << clipboardRemedy;
    }
    if (issues.contains(Issue::noAccessibilityBus)) {
        remedies << busRemedy;
    }
    // Empty here means that none of the three issues with a note is present, so cause and remedy
    // come and go together.
    if (remedies.isEmpty()) {
        return {};
    }
    // Where a button here still has something to give, the line under it says what going on means.
    if (std::none_of(issues.cbegin(), issues.cend(), &OnboardingProbes::isFixable)) {
        // A single fixable issue among several is enough to leave this line out.
        remedies << continueRemedy;
    }
    return remedies.join(QLatin1Char('\n'));
}

void AccessibilityStep::refresh() {
    const QList<Issue>& issues = model().accessIssues();
    // With an empty list the two flags below are false as well, and the explanation falls back to
    // offBody.
    const bool granted = issues.isEmpty();
    const bool off = issues.contains(Issue::accessibilityOff);
    // Both flags can be true at once. Then both buttons show, while the explanation and the
    // waiting row speak of the service first.
    const bool consent = issues.contains(Issue::typingNeedsConsent);
    // The explanation asks only for what a button below can give.
    body()->setText(off ? offBody : consent ? consentBody : granted ? offBody : unreachableBody);
    m_badge->setShown(granted);
    m_actions->setVisible(!granted);
    m_turnOn->setVisible(off);
    m_allowTyping->setVisible(consent);
    // Nothing is waited for until the button shown asked: before that the button is the next thing to do.
    m_waiting->setVisible(off ? model().accessAsked(Issue::accessibilityOff)
                              : consent && model().accessAsked(Issue::typingNeedsConsent));
    m_hint->setVisible(off);
    // The desktop's dialog asks at the first dictation too; the service is switched on then as well.
    m_later->setText(consent ? consentLaterText : offLaterText);
    // With both issues present the text is the one about consent, although the explanation above
    // is then the one about the service.
    m_later->setVisible(off || consent);
    const QString notes = notesText();
    m_cause->setCause(notes);
    m_cause->setRemedy(remedyText());
    // The cause can stand beside a button: noAccessibilityBus together with typingNeedsConsent
    // shows the note, its remedy and Allow Typing.
    m_cause->setVisible(!notes.isEmpty());
}
