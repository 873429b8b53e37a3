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

QList<TroubleshootingSection::Problem> TroubleshootingSection::problems(const SupportContact& support) {
    QList<Problem> list{
        {QStringLiteral("Text isn't appearing at my cursor"),
         {QStringLiteral("Check that Accessibility shows Access Granted (see above)"),
          QStringLiteral("Some apps (like terminals) don't support standard paste \u2014 try in a text editor or "
                         "browser first"),
          QStringLiteral("On a Wayland desktop, check that typing was allowed in its dialog (see above)"),
          QStringLiteral("Restart the app you dictate into after turning accessibility on")}},
        {QStringLiteral("Accessibility won\u2019t turn on"),
         {QStringLiteral("Click \u201cTurn On Accessibility\u201d above again"),
          QStringLiteral("Turn on assistive technologies in your desktop\u2019s accessibility settings"),
          QStringLiteral("If managed by your organization, contact your IT administrator")}},
        {QStringLiteral("No microphone is listed"),
         {QStringLiteral("Plug the microphone in and click Refresh Devices in the Sound & Mic tab"),
          QStringLiteral("Check that it is not disabled in the sound settings"),
          QStringLiteral("Restart PulseAudio or PipeWire, or log out and back in")}},
        {QStringLiteral("Permission was granted but still not working"),
         {QStringLiteral("Quit completely (tray icon \u2192 Quit Quelvox)"), QStringLiteral("Relaunch the app"),
          QStringLiteral("If all else fails, log out and back in \u2014 some desktops start the accessibility service "
                         "only at login")}},
        {QStringLiteral("Microphone picks up no audio"),
         {QStringLiteral("Check that the correct input device is selected in the Sound & Mic tab"),
          QStringLiteral("Open the sound settings \u2192 Input and verify the mic shows activity"),
          QStringLiteral("Try unplugging and reconnecting external microphones"),
          QStringLiteral("Some Bluetooth headsets use low-quality SCO codec \u2014 try your computer's built-in mic "
                         "instead")}},
    };
    // The first step says where to send the details, the second what to put in them.
    QStringList stuck;
    if (!support.email.isEmpty()) {
        stuck << QStringLiteral("Email ") + support.email + QStringLiteral(" with a description of the issue");
    } else if (support.sendsFeedback) {
        stuck << QStringLiteral("Describe the issue in Send Feedback (tray icon \u2192 Send Feedback)");
    } else if (!support.website.isEmpty()) {
        stuck << QStringLiteral("Report the issue at ") + support.website;
    } else {
        stuck << QStringLiteral(
            "Report the issue where you got Quelvox: your distribution\u2019s bug tracker or the "
            "project\u2019s own");
    }
    stuck << QStringLiteral("Include your Linux distribution and version and the app version (Settings \u2192 About)");
    list.append({QStringLiteral("Still stuck?"), stuck});
    return list;
}

TroubleshootingSection::TroubleshootingSection(const SupportContact& support, QWidget* parent) : QWidget(parent) {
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
    problemCard->column()->setSpacing(0);
    const QList<Problem> list = problems(support);
    for (int i = 0; i < list.size(); ++i) {
        const bool last = i == list.size() - 1;
        auto* item = new QVBoxLayout;
        item->setSpacing(kItemSpacing);
        item->addWidget(new TextLabel(list.at(i).title, TextStyle::headline));
        item->addWidget(new NumberedSteps(list.at(i).steps, TextStyle::caption));
        problemCard->column()->addLayout(item);
        if (!last) {
            problemCard->column()->addSpacing(kDividerAbove);
            problemCard->column()->addWidget(new Divider);
            problemCard->column()->addSpacing(kAfterItem);
        }
    }
    column->addWidget(problemCard);

    connect(m_restart, &QPushButton::clicked, this, &TroubleshootingSection::restartRequested);
    connect(m_rerun, &QPushButton::clicked, this, &TroubleshootingSection::rerunRequested);
}
