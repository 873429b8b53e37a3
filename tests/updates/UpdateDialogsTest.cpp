/*
 * Puts up the updater's windows through UpdateDialogs and reads and answers them as a user would,
 * by heading, text and button label. The two questions, askUpdateFound and askReadyToInstall, run
 * as started tasks whose answer is awaited after the press; the checking, downloading and failure
 * windows report through the callbacks handed to them. A new window takes the place of the one
 * before, so window() is asked again after each change. Where a window should be gone, pending
 * events are processed before window() is expected to be null.
 */
#include "support/Eventually.h"
#include "support/TaskResult.h"
#include "updates/UpdateDialogs.h"
#include "updates/UpdateWindow.h"

#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

// The updater's windows as the user sees and answers them.

namespace {

using Found = UpdateUserDriver::FoundChoice;
using Ready = UpdateUserDriver::ReadyChoice;

// The display version and the build differ on purpose, so a heading with "1.4.2 (58)" proves that
// both were used and in which order.
UpdateItem release() {
    UpdateItem item;
    item.version = QStringLiteral("58");
    item.displayVersion = QStringLiteral("1.4.2");
    // A list, a nested tag and a remote image: the found window must turn these into two plain
    // lines.
    item.notes =
        QStringLiteral("<ul><li>Faster start</li><li>Fewer <b>typos</b></li></ul><img src=\"https://x/y.png\">");
    item.archiveLength = 4'000'000;
    return item;
}

// Finds the button by its exact label in the current window, so a window must be up. The
// assertions leave only this helper, not the calling test. click() runs directly connected
// handlers before it returns, which is why a callback's counter can be read at once, while a
// task's answer is awaited.
void press(UpdateDialogs& dialogs, const char* button) {
    ASSERT_NE(dialogs.window(), nullptr);
    QPushButton* found = dialogs.window()->button(QString::fromUtf8(button));
    ASSERT_NE(found, nullptr) << button;
    found->click();
}

TEST(UpdateDialogs, TheFoundWindowOffersWhatThisCopyCanDo) {
    const struct {
        bool canInstall;
        const char* button;
        Found choice;
    } cases[] = {
        {true, "Download and Install", Found::downloadAndInstall},
        {true, "Not Now", Found::notNow},
        {false, "Open Download Page", Found::openDownloadPage},
        {false, "Not Now", Found::notNow},
    };
    // canInstall swaps only the first button: true offers the install, false the download page,
    // and "Not Now" is there either way with the same answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        UpdateDialogs dialogs;
        auto answer = startTask(dialogs.askUpdateFound(release(), QStringLiteral("1.4.1 (57)"), c.canInstall));
        UpdateWindow* window = dialogs.window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->heading(), QStringLiteral("A new version of Quelvox is available"));
        // Both releases in the version badge's form, the build in brackets.
        EXPECT_TRUE(window->text().startsWith(QStringLiteral("Quelvox 1.4.2 (58) is available; you have 1.4.1 (57).")));
        // Each list item becomes a line led by a bullet and an en space; the bold tags vanish
        // around their word, and the image leaves neither its address nor a trailing line.
        EXPECT_EQ(window->notes(), QStringLiteral("•\u2002Faster start\n•\u2002Fewer typos"))
            << "notes shown as text, a list with its bullets";
        EXPECT_EQ(window->button(QStringLiteral("Download and Install")) != nullptr, c.canInstall);
        EXPECT_EQ(window->button(QStringLiteral("Open Download Page")) != nullptr, !c.canInstall);
        press(dialogs, c.button);
        ASSERT_TRUE(eventually([&] { return answer->has_value(); }));
        EXPECT_EQ(**answer, c.choice);
    }
}

// Both handlers raise the same counter: 0 after the second window shows that replacing the first
// did not run its handler, and 1 at the end that a press runs just one.
TEST(UpdateDialogs, CancelStopsTheWorkButTheNextWindowDoesNot) {
    UpdateDialogs dialogs;
    int cancels = 0;
    dialogs.showChecking([&] { ++cancels; });
    EXPECT_EQ(dialogs.window()->heading(), QStringLiteral("Checking for updates…"));
    EXPECT_EQ(dialogs.window()->progressBar()->maximum(), 0) << "a busy bar";
    dialogs.showDownloading(release(), [&] { ++cancels; });
    EXPECT_EQ(cancels, 0) << "replaced, not cancelled";

    EXPECT_EQ(dialogs.window()->heading(), QStringLiteral("Downloading Quelvox 1.4.2 (58)…"));
    dialogs.showDownloadProgress(1'000'000, 4'000'000);
    // 1,000,000 of 4,000,000 bytes is a quarter, measured against the bar's own maximum so that
    // its scale is free: a maximum of 100 would need a value of 25.
    EXPECT_EQ(dialogs.window()->progressBar()->value(), dialogs.window()->progressBar()->maximum() / 4);
    press(dialogs, "Cancel");
    EXPECT_EQ(cancels, 1);
}

TEST(UpdateDialogs, TheReadyWindowInstallsNowOrAtQuit) {
    const struct {
        const char* button;
        Ready choice;
    } cases[] = {
        {"Install and Relaunch", Ready::installAndRelaunch},
        {"Install on Quit", Ready::installOnQuit},
        {nullptr, Ready::installOnQuit},  // the window closed
    };
    for (const auto& c : cases) {
        UpdateDialogs dialogs;
        auto answer = startTask(dialogs.askReadyToInstall(release()));
        EXPECT_EQ(dialogs.window()->heading(), QStringLiteral("Quelvox 1.4.2 (58) is ready to install"));
        if (c.button != nullptr) {
            press(dialogs, c.button);
        } else {
            // Closing without a choice must still settle the question, or whoever awaits the
            // answer would wait forever; it counts as installing at quit.
            dialogs.window()->close();
        }
        ASSERT_TRUE(eventually([&] { return answer->has_value(); }));
        EXPECT_EQ(**answer, c.choice);
    }
}

TEST(UpdateDialogs, TellsTheOutcome) {
    UpdateDialogs dialogs;
    dialogs.showUpToDate(QStringLiteral("1.4.1"));
    EXPECT_EQ(dialogs.window()->heading(), QStringLiteral("You're up to date!"));
    EXPECT_EQ(dialogs.window()->text(), QStringLiteral("Quelvox 1.4.1 is the newest version available."));
    press(dialogs, "OK");
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.window(), nullptr);
}

// A failure offers the release's download page only when there is one to open, says that nothing was
// installed beside that offer, and opens the page only on its own button.
TEST(UpdateDialogs, AFailureOffersTheDownloadPageOnlyWhereThereIsOne) {
    const QString cause = QStringLiteral("The update was refused: the archive is not signed by Quelvox’s key.");
    const struct {
        const char* name;
        bool hasPage;
        const char* pressed;
        int opened;
    } cases[] = {
        {"no page, closed", false, "OK", 0},
        {"a page, closed", true, "OK", 0},
        {"a page, opened", true, "Open Download Page", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateDialogs dialogs;
        int opened = 0;
        // An empty function is how the caller says there is no page; the window decides from that
        // whether to show the offer and its text.
        dialogs.showFailed(cause, c.hasPage ? std::function<void()>([&] { ++opened; }) : std::function<void()>());
        UpdateWindow* window = dialogs.window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->heading(), QStringLiteral("The update failed"));
        EXPECT_TRUE(window->text().startsWith(cause));
        EXPECT_EQ(window->text().contains(QStringLiteral("Nothing was installed")), c.hasPage);
        QPushButton* page = window->button(QStringLiteral("Open Download Page"));
        // Fatal, because the check below calls isDefault() on this pointer when a page is
        // expected.
        ASSERT_EQ(page != nullptr, c.hasPage);
        // The way on is what Return presses when there is one.
        EXPECT_TRUE((c.hasPage ? page : window->button(QStringLiteral("OK")))->isDefault());
        press(dialogs, c.pressed);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.window(), nullptr);
        EXPECT_EQ(opened, c.opened);
    }
}

}  // namespace
