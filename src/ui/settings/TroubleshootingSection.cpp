/*
 * Builds the troubleshooting part of the permissions tab: two action cards and a card of common
 * problems with numbered steps. problems() supplies the texts with a condition for each, the
 * constructor turns them into widgets and records each in m_shown, and showFor() later shows or
 * hides them by asking applies(). The constructor does not filter, so the whole list stands until
 * showFor() is first called, and it must be called again when a permission state changes. Button
 * clicks leave as signals; nothing here restarts the app or opens the setup guide.
 */
#include "ui/settings/TroubleshootingSection.h"

#include "ui/common/Divider.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/NumberedSteps.h"
#include "ui/settings/SettingsActionRow.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsSectionHeader.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kItemSpacing = 8;
// The same room on both sides of a divider: it separates two problems and belongs to neither.
constexpr int kDividerAbove = 10;
constexpr int kAfterItem = 10;

}  // namespace

// The result depends on the two arguments alone, not on the permission states, so it is built once
// and filtered later. The final entry has to be one that applies in every state, because the
// constructor gives it no divider.
QList<TroubleshootingSection::Problem> TroubleshootingSection::problems(const SupportContact& support,
                                                                      bool canOpenSoundSettings) {
    // Each step names what the user sees on this tab or elsewhere in Quelvox, whatever the cards above show:
    // a button a card shows only while something is missing is named with that condition. The titles and
    // two steps keep the straight apostrophes they were written with; the words around them in this card
    // are put without apostrophes, so no line sets a curly one beside a straight one.
    const QString soundSettingsStep =
        canOpenSoundSettings
            ? QStringLiteral("Check in the sound settings of your desktop that it is not disabled or muted")
            : QStringLiteral("Check that it is not muted by a switch or key on the microphone, headset or keyboard");
    // Both variants test the same thing, whether any sound reaches the microphone, before the
    // later steps suggest reconnecting or replacing it.
    const QString activityStep =
        canOpenSoundSettings
            ? QStringLiteral("Open the sound settings of your desktop and check that the microphone level moves as "
                             "you speak")
            : QStringLiteral("Hold your hotkey and speak while watching Audio Level on the Dashboard: if it stays "
                             "still, the microphone hears nothing");
    // Each entry holds a title, its steps and the condition for showing it. Steps that quote a
    // card's text or button rely on that condition, so change the two together: a step naming
    // "Turn On Accessibility", for example, needs a state in which the card can offer it.
    QList<Problem> list{
        {QStringLiteral("Text isn't appearing at my cursor"),
         {QStringLiteral("Check that the Accessibility card above shows Access Granted"),
          QStringLiteral("Some apps (like terminals) don't support standard paste \u2014 try in a text editor or "
                         "browser first"),
          QStringLiteral("On a Wayland desktop, allow typing when your desktop asks: the Accessibility card above "
                         "shows \u201cAllow Typing\u201d while it is not allowed"),
          QStringLiteral("Restart the app you dictate into after turning accessibility on")},
         Applies::accessibilityGrantable},
        {QStringLiteral("Accessibility does not turn on"),
         {QStringLiteral("Where the Accessibility card above shows \u201cTurn On Accessibility\u201d, click it again"),
          QStringLiteral("Turn on assistive technologies in the accessibility settings of your desktop"),
          QStringLiteral("If managed by your organization, contact your IT administrator")},
         Applies::accessibilitySwitchable},
        // While the microphone card says there is none, its own steps and button are the way: a second
        // route here would leave the user to choose between them.
        {QStringLiteral("No microphone is listed"),
         {QStringLiteral("Plug the microphone in and click Refresh Devices in the Sound & Mic tab"), soundSettingsStep,
          QStringLiteral("Log out and back in, or restart your computer: either restarts the sound server")},
         Applies::microphoneGranted},
        {QStringLiteral("Permission was granted but still not working"),
         {QStringLiteral("Quit completely: click the tray icon, then \u201cQuit Quelvox\u201d"),
          QStringLiteral("Relaunch the app"),
          QStringLiteral("If all else fails, log out and back in \u2014 some desktops start the accessibility service "
                         "only at login")},
         Applies::accessibilityGranted},
        {QStringLiteral("Microphone picks up no audio"),
         {QStringLiteral("Check that the right microphone is selected in the Sound & Mic tab"), activityStep,
          QStringLiteral("Try unplugging and reconnecting external microphones"),
          QStringLiteral("Some Bluetooth headsets record poorly while they also play sound \u2014 try the "
                         "built-in mic of your computer instead")},
         Applies::microphoneGranted},
    };
    // The first step says where to send the details, the second what to put in them.
    QStringList stuck;
    // One route is named, the first available in the order email, feedback form, website. A
    // contact with both an email address and a website therefore yields the email step alone, and
    // with none of the three the general advice stands in, so this list always has its first step.
    if (!support.email.isEmpty()) {
        stuck << QStringLiteral("Email ") + support.email + QStringLiteral(" with a description of the issue");
    } else if (support.sendsFeedback) {
        stuck << QStringLiteral("Describe the issue in Send Feedback: click the tray icon, then \u201cSend Feedback\u201d");
    } else if (!support.website.isEmpty()) {
        stuck << QStringLiteral("Report the issue at ") + support.website;
    } else {
        stuck << QStringLiteral(
            "Report the issue where you got Quelvox: the bug tracker of your distribution or of the project");
    }
    stuck << QStringLiteral("Include your Linux distribution and version and the app version (Settings \u203a About)");
    // No condition is given, so the member's default, always, applies and the entry stays in every
    // state.
    list.append({QStringLiteral("Still stuck?"), stuck});
    return list;
}

// Decides from its arguments alone, so it can be called without a section. With accessibility at
// accessRequired and no action, accessibilityGrantable holds, while accessibilitySwitchable and
// accessibilityGranted do not. If the action becomes turnOnAccessibility, accessibilitySwitchable
// holds as well.
bool TroubleshootingSection::applies(Applies applies, Standing microphone, Standing accessibility,
                                     Action accessibilityAction) {
    switch (applies) {
    case Applies::always:
        return true;
    case Applies::accessibilityGrantable:
        return accessibility == Standing::granted || accessibility == Standing::accessRequired;
    case Applies::accessibilitySwitchable:
        // The action matters just while access is still required; once it is granted, the problem
        // shows whatever the action is.
        return accessibility == Standing::granted ||
               (accessibility == Standing::accessRequired && accessibilityAction == Action::turnOnAccessibility);
    case Applies::accessibilityGranted:
        return accessibility == Standing::granted;
    case Applies::microphoneGranted:
        return microphone == Standing::granted;
    }
    // Reached by a value without a case above, so a condition added to the enum but not handled
    // here shows its problem in every state.
    return true;
}

void TroubleshootingSection::showFor(Standing microphone, Standing accessibility, Action accessibilityAction) {
    // The const view keeps the loop from detaching the implicitly shared list, which would copy it
    // if it were shared.
    for (const Shown& shown : std::as_const(m_shown)) {
        shown.item->setVisible(applies(shown.applies, microphone, accessibility, accessibilityAction));
    }
}

QStringList TroubleshootingSection::shownTitles() const {
    QStringList titles;
    for (const Shown& shown : m_shown) {
        // isHidden() reads the item's own state. isVisible() would also be false while the tab
        // itself is off screen, and the list would then come back empty.
        if (!shown.item->isHidden()) {
            titles << shown.title;
        }
    }
    return titles;
}

TroubleshootingSection::TroubleshootingSection(const SupportContact& support, bool canOpenSoundSettings,
                                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("troubleshooting"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new SettingsSectionHeader(QStringLiteral("Troubleshooting"),
                                                QStringLiteral("wrench.and.screwdriver.fill"), {}));

    auto* restartCard = new SettingsCard;
    auto* restart = new SettingsActionRow(QStringLiteral("Check Permissions Again"),
                                          QStringLiteral("Restarts the app and checks both permissions afresh"),
                                          QStringLiteral("Restart"));
    m_restart = restart->button();
    m_restart->setObjectName(QStringLiteral("restartAll"));
    restartCard->column()->addWidget(restart);
    column->addWidget(restartCard);

    auto* rerunCard = new SettingsCard;
    auto* rerun = SettingsActionRow::rerunSetupGuide();
    m_rerun = rerun->button();
    m_rerun->setObjectName(QStringLiteral("rerunOnboarding"));
    rerunCard->column()->addWidget(rerun);
    column->addWidget(rerunCard);

    auto* problemCard = new SettingsCard;
    // All gaps live inside the items, so a hidden problem takes its spacing along and leaves no
    // hole between its neighbours.
    problemCard->column()->setSpacing(0);
    const QList<Problem> list = problems(support, canOpenSoundSettings);
    // The last problem is always shown, so each other one takes its divider with it when it goes.
    for (int i = 0; i < list.size(); ++i) {
        // With six problems, indexes 0 to 4 get a divider with 10 pixels on either side, and index
        // 5 ends the card without one.
        const bool last = i == list.size() - 1;
        auto* item = new QWidget;
        auto* itemColumn = new QVBoxLayout(item);
        itemColumn->setContentsMargins(0, 0, 0, 0);
        itemColumn->setSpacing(0);
        itemColumn->addWidget(new TextLabel(list.at(i).title, TextStyle::headline));
        itemColumn->addSpacing(kItemSpacing);
        itemColumn->addWidget(new NumberedSteps(list.at(i).steps, TextStyle::caption));
        if (!last) {
            itemColumn->addSpacing(kDividerAbove);
            itemColumn->addWidget(new Divider);
            itemColumn->addSpacing(kAfterItem);
        }
        problemCard->column()->addWidget(item);
        // Ties the condition and title to the widget for showFor() and shownTitles(). The pointer
        // does not own the item: the card's layout has made the card its parent.
        m_shown.append({list.at(i).applies, list.at(i).title, item});
    }
    column->addWidget(problemCard);

    // Clicks are passed on as this section's own signals, so whoever creates the section has to
    // connect to them for the buttons to have an effect.
    connect(m_restart, &QPushButton::clicked, this, &TroubleshootingSection::restartRequested);
    connect(m_rerun, &QPushButton::clicked, this, &TroubleshootingSection::rerunRequested);
}
