#include "UpdateShots.h"

#include "ShotEnvironment.h"
#include "platform/base/BundleInfo.h"
#include "platform/update/UpdateFramework.h"
#include "platform/update/UpdaterDelegate.h"
#include "updates/AboutView.h"
#include "updates/AppUpdaterController.h"
#include "updates/CheckForUpdatesView.h"
#include "updates/FeedbackMessageEditor.h"
#include "updates/FeedbackPopover.h"
#include "updates/UpdateBanner.h"
#include "updates/UpdateDialogs.h"
#include "updates/UpdateMonitor.h"
#include "updates/UpdateWindow.h"
#include "updates/VersionBadge.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace UpdateShots {

namespace {

// An updater that never checks anything: its state is whatever the picture tells the monitor.
class StillUpdater final : public UpdateFramework {
public:
    explicit StillUpdater(bool canCheck, QObject* parent) : UpdateFramework(parent), m_canCheck(canCheck) {}
    void start(UpdaterDelegate&) override {}
    bool hasFeed() const override { return true; }
    CopyOrigin::Kind origin() const override { return CopyOrigin::Kind::sourceBuild; }
    bool canCheckForUpdates() const override { return m_canCheck; }
    void checkForUpdates() override {}
    void checkForUpdateInformation() override {}

private:
    bool m_canCheck;
};

enum class Known { nothing, available, staged };

// A controller over its own still updater and monitor, living as long as `owner`.
AppUpdaterController& controllerIn(QWidget* owner, ShotEnvironment& env, Known known, bool canCheck = true) {
    auto* framework = new StillUpdater(canCheck, owner);
    auto* monitor = new UpdateMonitor(env.clock(), owner);
    auto* controller = new AppUpdaterController(*framework, *monitor, env.clock(), nullptr, owner);
    controller->setHasProbedThisLaunch();
    UpdateItem item;
    item.displayVersion = QStringLiteral("0.2.0");
    item.version = QStringLiteral("2");
    if (known != Known::nothing) {
        monitor->didFindValidUpdate(item);
    }
    if (known == Known::staged) {
        monitor->willInstallUpdateOnQuit(item, [] {});
    }
    QCoreApplication::sendPostedEvents();
    return *controller;
}

void hover(QWidget* widget) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(widget, &enter);
}

}  // namespace

QWidget* aboutPane(ShotEnvironment& env, bool everyLink) {
    const AboutView::Links links =
        everyLink ? AboutView::Links{QStringLiteral("https://quelvox.com"), QStringLiteral("support@quelvox.com")}
                  : AboutView::Links::fromBundle();
    // Inset as the settings page insets its tabs.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new AboutView(links, env.clock()));
    column->addStretch(1);
    return page;
}

QWidget* feedbackForm(ShotEnvironment& env, FeedbackState state) {
    Clock& clock = env.clock();
    FeedbackPopover::installSubmitter([state, &clock](QString, QString) -> QCoro::Task<bool> {
        if (state == FeedbackState::sending) {
            co_await clock.sleep(std::chrono::hours(1));  // longer than the picture takes
        }
        co_return state != FeedbackState::refused;
    });
    auto* form = new FeedbackPopover(nullptr, env.clock());
    FeedbackPopover::installSubmitter({});
    if (state == FeedbackState::editing) {
        form->emailField()->setText(QStringLiteral("sam@example.org"));
        form->messageEditor()->setFocus();
        return form;
    }
    if (state == FeedbackState::refused) {
        // A build that sends feedback has a support address too: the refused form names it as the other way.
        BundleInfo bundle = BundleInfo::main();
        bundle.supportEmail = QStringLiteral("support@quelvox.com");
        BundleInfo::replaceMain(bundle);
    }
    form->messageEditor()->setPlainText(
        QStringLiteral("The history search could find words with accents when I type them without."));
    form->messageEditor()->setFocus();  // where the user wrote it
    form->sendButton()->click();
    return form;
}

QWidget* updateControls(ShotEnvironment& env) {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* rows = new QFormLayout(page);
    rows->setContentsMargins(24, 24, 24, 24);
    rows->setHorizontalSpacing(24);
    rows->setVerticalSpacing(14);
    rows->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The badge always names the copy that runs; the release found or staged is the one the tooltips and
    // the banner name. Said once, so that the two versions in the picture do not read as a contradiction.
    // Both versions in the badge's own form, so that one sentence does not write them two ways.
    auto* story = new QLabel(QStringLiteral("Each badge names this copy, %1; the tooltips and the banner name the "
                                            "release found, v0.2.0 (2).")
                                 .arg(VersionBadge::versionText()),
                             page);
    story->setWordWrap(true);
    rows->addRow(story);
    const struct {
        const char* label;
        Known known;
        bool hovered;
    } badges[] = {
        {"No update known", Known::nothing, false},    {"Under the pointer", Known::nothing, true},
        {"Update available", Known::available, false}, {"Available, under the pointer", Known::available, true},
        {"Update staged", Known::staged, false},
    };
    for (const auto& shown : badges) {
        auto* badge = new VersionBadge(controllerIn(page, env, shown.known), page);
        if (shown.hovered) {
            hover(badge);
        }
        rows->addRow(QString::fromUtf8(shown.label), badge);
    }
    // Beside the staged badge, as the sidebar shows both while the release waits for the relaunch.
    auto* banner = new UpdateBanner(controllerIn(page, env, Known::staged).monitor(), page);
    banner->setFixedWidth(200);
    rows->addRow(QStringLiteral("Staged, in the sidebar"), banner);
    rows->addRow(QStringLiteral("Updater free"),
                 new CheckForUpdatesView(controllerIn(page, env, Known::nothing), page));
    rows->addRow(QStringLiteral("Updater busy"),
                 new CheckForUpdatesView(controllerIn(page, env, Known::nothing, false), page));
    // The focus on the page itself: no control shows a focus ring it would not have at rest.
    page->setFocusPolicy(Qt::StrongFocus);
    page->setFocus();
    return page;
}

QWidget* updateWindow(UpdateWindowState state) {
    // The driver lives as long as the program: its window is the picture.
    auto* dialogs = new UpdateDialogs;
    UpdateItem item;
    item.version = QStringLiteral("2");
    item.displayVersion = QStringLiteral("0.2.0");
    item.archiveLength = 38'400'000;
    item.notes = QStringLiteral(
        "<ul><li>Dictation starts faster after the computer wakes.</li>"
        "<li>The History page finds words with accents.</li>"
        "<li>Unplugging the mic no longer closes Quelvox.</li></ul>");
    switch (state) {
    case UpdateWindowState::found:
    case UpdateWindowState::foundElsewhere:
        dialogs->askUpdateFound(item, UpdateItem::shownVersionOf(QStringLiteral("0.1.0"), QStringLiteral("1")),
                                state == UpdateWindowState::found);
        break;
    case UpdateWindowState::downloading:
        dialogs->showDownloading(item, [] {});
        dialogs->showDownloadProgress(14'200'000, item.archiveLength);
        break;
    case UpdateWindowState::ready:
        dialogs->askReadyToInstall(item);
        break;
    case UpdateWindowState::failed:
        // A download refused after the feed named the release's page: the page is offered.
        dialogs->showFailed(QStringLiteral("The update was refused: the archive is not signed by Quelvox’s key."),
                            [] {});
        break;
    }
    UpdateWindow* window = dialogs->window();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->hide();
    return window;
}

}  // namespace UpdateShots
