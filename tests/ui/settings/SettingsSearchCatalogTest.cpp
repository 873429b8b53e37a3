#include "platform/desktop/DesktopRoutes.h"
#include "ui/settings/KeyboardDevicesRow.h"
#include "ui/settings/SettingsSearchCatalog.h"

#include <QStringList>

#include <gtest/gtest.h>

// The settings search as pure matching: every row can be found by its own title, and the queries a user
// types find exactly the rows they should.

namespace {

QStringList titlesFor(const QString& query) {
    QStringList titles;
    for (const SettingsSearchEntry& entry : SettingsSearchCatalog::matching(query)) {
        titles << entry.title;
    }
    return titles;
}

QStringList allTitles() {
    QStringList titles;
    for (const SettingsSearchEntry& entry : SettingsSearchCatalog::entries()) {
        titles << entry.title;
    }
    return titles;
}

TEST(SettingsSearchCatalog, EveryTitleFindsItsOwnRowAndNamesARealSection) {
    const QStringList sections = {QStringLiteral("recorderStyle"),
                                  QStringLiteral("recordingTrigger"),
                                  QStringLiteral("transcriptionPrompt"),
                                  QStringLiteral("textCleanup"),
                                  QStringLiteral("localPolish"),
                                  QStringLiteral("appProfiles"),
                                  QStringLiteral("softwareUpdates"),
                                  QStringLiteral("launchAtLogin"),
                                  QStringLiteral("appearance"),
                                  QStringLiteral("dockIcon"),
                                  QStringLiteral("keyboardShortcuts"),
                                  QStringLiteral("historyCleanup"),
                                  QStringLiteral("reset")};
    QStringList seen;
    for (const SettingsSearchEntry& entry : SettingsSearchCatalog::entries()) {
        SCOPED_TRACE(entry.title.toStdString());
        EXPECT_FALSE(seen.contains(entry.title)) << "titles are the rows' identity";
        seen << entry.title;
        EXPECT_TRUE(titlesFor(entry.title).contains(entry.title));
        const bool sectioned = entry.tab == SettingsTab::recording || entry.tab == SettingsTab::advanced;
        EXPECT_EQ(entry.anchor.has_value(), sectioned);
        if (entry.anchor) {
            EXPECT_TRUE(sections.contains(*entry.anchor));
        }
    }
    EXPECT_EQ(seen.size(), 27);
}

TEST(SettingsSearchCatalog, QueriesFindTheRowsWhoseTextHoldsEveryWord) {
    const QStringList soundAndMic = {QStringLiteral("Microphone"), QStringLiteral("Low Input Warning"),
                                     QStringLiteral("Mute System Audio While Recording"),
                                     QStringLiteral("Pause Media Playback While Recording"),
                                     QStringLiteral("Sound Feedback")};
    const QStringList mic =
        soundAndMic + QStringList{QStringLiteral("Keep Microphone Ready"), QStringLiteral("Permissions")};
    QStringList allButTheme = allTitles();
    allButTheme.removeAll(QStringLiteral("App Theme"));
    struct Case {
        const char* query;
        QStringList titles;
    };
    const Case cases[] = {
        // Through the tab's title "Sound & Mic", in any letter case.
        {"mic", mic},
        {"MIC", mic},
        {"reset", {QStringLiteral("Factory Reset"), QStringLiteral("Permissions")}},
        {"hands-free", {QStringLiteral("Quick Tap Starts Hands-Free")}},
        {"per app", {QStringLiteral("App Profiles")}},
        // Single letters match inside words: only "App Theme" has no s.
        {"e s", allButTheme},
        {"  per   app  ", {QStringLiteral("App Profiles")}},
        {"xyz", {}},
        {"   ", {}},
        {"", {}},
        // This desktop's words find the rows too.
        {"taskbar", {QStringLiteral("Hide Taskbar Icon")}},
        {"tray", {QStringLiteral("Recorder Style"), QStringLiteral("Hide Taskbar Icon")}},
        {"alt", {QStringLiteral("Recording Trigger")}},
        {"update feed", {QStringLiteral("Software Updates")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(titlesFor(QString::fromUtf8(c.query)), c.titles);
    }

    // The thirteen rows of the Recording tab, the two that record, and the history's "recordings".
    const QStringList recording = titlesFor(QStringLiteral("recording"));
    EXPECT_EQ(recording.size(), 16);
    EXPECT_TRUE(recording.contains(QStringLiteral("History Cleanup")));
    EXPECT_TRUE(recording.contains(QStringLiteral("Mute System Audio While Recording")));
}

// Under each result's title, why it is there: nothing where the title holds every word, else the keyword
// or the tab's title that holds it; a title that names no label on its tab also says where the setting
// sits. The microphone's rows carry the microphone, not the speaker of their tab.
TEST(SettingsSearchCatalog, EachResultSaysWhyItMatched) {
    const auto find = [](const char* title) {
        for (const SettingsSearchEntry& entry : SettingsSearchCatalog::entries()) {
            if (entry.title == QString::fromUtf8(title)) {
                return entry;
            }
        }
        ADD_FAILURE() << title;
        return SettingsSearchEntry{};
    };
    struct Case {
        const char* query;
        const char* title;
        const char* reason;
    };
    const Case cases[] = {
        {"mic", "Microphone", ""},
        {"mic", "Keep Microphone Ready", ""},
        {"mic", "Mute System Audio While Recording", "Matches \u201CSound & Mic\u201D"},
        {"mic", "Low Input Warning", "Input Level \u203A Warn when below \u00B7 Matches \u201CSound & Mic\u201D"},
        {"warn", "Low Input Warning", "Input Level \u203A Warn when below"},
        {"mic", "Permissions", "Matches \u201Cmicrophone\u201D"},
        {"AIRPODS mic", "Microphone", "Matches \u201Cairpods\u201D"},
        {"mute sound", "Mute System Audio While Recording", "Matches \u201Csound\u201D"},
        {"sound mic", "Sound Feedback", "Matches \u201CSound & Mic\u201D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " / " + c.title);
        const SettingsSearchEntry entry = find(c.title);
        ASSERT_TRUE(entry.matches(QString::fromUtf8(c.query)));
        EXPECT_EQ(entry.reason(QString::fromUtf8(c.query)), QString::fromUtf8(c.reason));
    }
    EXPECT_EQ(find("Microphone").symbol, QStringLiteral("mic"));
    EXPECT_EQ(find("Low Input Warning").symbol, QStringLiteral("mic"));
    EXPECT_TRUE(find("Sound Feedback").symbol.isEmpty()) << "the tab's speaker";
}


// A row that hides itself on this desktop is not offered: choosing it would open a tab without it.
TEST(SettingsSearchCatalog, TheKeyboardDevicesRowIsFoundOnlyWhereTheRowShows) {
    DesktopRoutes& routes = DesktopRoutes::shared();
    const InputRoute before = routes.keyRoute();
    struct Case {
        InputRoute route;
        bool found;
    };
    const Case cases[] = {
        {InputRoute::x11(), false},
        {InputRoute::keyboardDevices(), true},
        {InputRoute::desktopShortcut(QStringLiteral("Plasma")), true},
        {InputRoute::command(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route.description.toStdString());
        routes.setKeyRoute(c.route);
        EXPECT_EQ(titlesFor(QStringLiteral("keyboard devices")).contains(QStringLiteral("Use Keyboard Devices")),
                  c.found);
        EXPECT_EQ(titlesFor(QStringLiteral("wayland")).isEmpty(), !c.found);
        // The shown row and the search agree.
        EXPECT_EQ(KeyboardDevicesRow::isOffered(c.route), c.found);
    }
    routes.setKeyRoute(before);
}

}  // namespace
