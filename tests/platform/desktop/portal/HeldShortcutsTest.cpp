/*
 * Replays timed signal sequences into a fresh HeldShortcuts and compares the presses and releases
 * it reports with the expected ones. Each signal goes to activated() or deactivated(), the reports
 * of each call are appended in order, and the whole list is compared as one text. After its last
 * signal a case also checks whether the object has concluded that the desktop sends no releases,
 * and that nothing is left held. A second test covers releaseAll(), which ends a hold without a
 * signal.
 */
#include "platform/desktop/portal/HeldShortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The shortcuts' presses and releases as desktops really signal them: each case is a sequence of
// Activated (+) and Deactivated (-) signals with their times, and the key presses and releases that must
// come of them.

namespace {

struct Signal {
    const char* id;
    bool activated;
    // In seconds, and handed over with the signal, so a case that spans several seconds runs
    // without waiting.
    double time;
};

struct HeldCase {
    const char* name;
    std::vector<Signal> signals;
    std::vector<HeldShortcuts::Report> reports;
    // The expected conclusion after the last signal, not an input: the object must reach it from
    // the signals alone.
    bool noReleases;
};

const QString kDictate = QStringLiteral("dictate");
const QString kPaste = QStringLiteral("pasteLastTranscription");

// KDE: held 4.7 s, Activated repeats at the key repeat (600 ms delay, then every 40 ms), one Deactivated.
std::vector<Signal> kdeHold() {
    std::vector<Signal> signals{{"dictate", true, 0.0}};
    // The repeats run from 0.6 to about 4.68, the last one just before the release at 4.7. None of
    // them may surface as a report.
    for (double time = 0.6; time < 4.7; time += 0.04) {
        signals.push_back({"dictate", true, time});
    }
    signals.push_back({"dictate", false, 4.7});
    return signals;
}

std::string describe(const std::vector<HeldShortcuts::Report>& reports) {
    std::string text;
    for (const HeldShortcuts::Report& report : reports) {
        text += (report.pressed ? "+" : "-") + report.id.toStdString() + "@" + std::to_string(report.time) + " ";
    }
    return text;
}

TEST(HeldShortcutsTest, SignalSequencesOfRealDesktops) {
    // The gap since the last Activated decides how another one without a release reads. Gaps of
    // 0.4, 0.6 and 0.9 s are repeats; 1.06 s (0.64 to 1.7), 1.6 s and 3.0 s are new presses. Once
    // such a press has shown that releases are missing, the next Activated gives a press and a
    // release at the same time, as at 5.0.
    const std::vector<HeldCase> cases{
        {"a KDE hold with repeats is one press and one release",
         kdeHold(),
         {{kDictate, true, 0.0}, {kDictate, false, 4.7}},
         false},
        {"quick taps on a desktop that releases",
         {{"dictate", true, 0.0}, {"dictate", false, 0.1}, {"dictate", true, 0.3}, {"dictate", false, 0.4}},
         {{kDictate, true, 0.0}, {kDictate, false, 0.1}, {kDictate, true, 0.3}, {kDictate, false, 0.4}},
         false},
        {"a first repeat late in a slow key repeat's delay",
         {{"dictate", true, 0.0}, {"dictate", true, 0.9}, {"dictate", false, 1.2}},
         {{kDictate, true, 0.0}, {kDictate, false, 1.2}},
         false},
        {"GNOME leaving out a release: the next press, long after, ends the first; then presses toggle",
         {{"dictate", true, 0.0}, {"dictate", true, 3.0}, {"dictate", true, 5.0}, {"dictate", false, 5.1}},
         {{kDictate, true, 0.0}, {kDictate, false, 3.0}, {kDictate, true, 5.0}, {kDictate, false, 5.0}},
         true},
        {"a desktop without releases tapped quickly: the second tap reads as a repeat until a later one",
         {{"dictate", true, 0.0}, {"dictate", true, 0.4}, {"dictate", true, 2.0}, {"dictate", true, 2.5}},
         {{kDictate, true, 0.0}, {kDictate, false, 2.0}, {kDictate, true, 2.5}, {kDictate, false, 2.5}},
         true},
        {"repeats that stop, then a press long after the last of them: no releases",
         {{"dictate", true, 0.0}, {"dictate", true, 0.6}, {"dictate", true, 0.64}, {"dictate", true, 1.7}},
         {{kDictate, true, 0.0}, {kDictate, false, 1.7}},
         true},
        {"two shortcuts held across each other stay apart",
         {{"dictate", true, 0.0},
          {"pasteLastTranscription", true, 0.2},
          {"dictate", true, 0.6},
          {"pasteLastTranscription", false, 0.7},
          {"dictate", false, 1.5}},
         {{kDictate, true, 0.0}, {kPaste, true, 0.2}, {kPaste, false, 0.7}, {kDictate, false, 1.5}},
         false},
        {"a release of a shortcut never pressed is nothing",
         {{"dictate", false, 0.5}, {"dictate", true, 1.0}, {"dictate", false, 1.6}},
         {{kDictate, true, 1.0}, {kDictate, false, 1.6}},
         false},
    };
    for (const HeldCase& c : cases) {
        // A new object for each case, because holds and the conclusion about missing releases
        // would carry over.
        HeldShortcuts held;
        std::vector<HeldShortcuts::Report> reports;
        for (const Signal& signal : c.signals) {
            const QString id = QString::fromLatin1(signal.id);
            // One signal can give no report (a repeat), one, or two (the Activated at 5.0 above).
            const auto each = signal.activated ? held.activated(id, signal.time) : held.deactivated(id, signal.time);
            reports.insert(reports.end(), each.begin(), each.end());
        }
        EXPECT_EQ(describe(reports), describe(c.reports)) << c.name;
        EXPECT_EQ(held.reportsNoReleases(), c.noReleases) << c.name;
        EXPECT_FALSE(held.isAnyHeld()) << c.name;
    }
}

// A shortcut held when the desktop can no longer report it counts as let go, once.
TEST(HeldShortcutsTest, ReleasingAllLetsGoOfWhatIsHeld) {
    HeldShortcuts held;
    held.activated(kDictate, 0.0);
    EXPECT_TRUE(held.isAnyHeld());
    // The release carries the time passed to releaseAll(), not that of the press.
    EXPECT_EQ(describe(held.releaseAll(2.0)), describe({{kDictate, false, 2.0}}));
    EXPECT_FALSE(held.isAnyHeld());
    EXPECT_TRUE(held.releaseAll(3.0).empty());
    EXPECT_TRUE(held.deactivated(kDictate, 3.1).empty()) << "its late release is nothing";
}

}  // namespace
