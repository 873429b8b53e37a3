#pragma once

#include <QString>

#include <map>
#include <vector>

// The presses and releases of the shortcuts a desktop binds for us, from its Activated and Deactivated
// signals, as key presses and releases. Desktops differ: KDE repeats Activated with the key repeat while a
// shortcut is held and sends one Deactivated at the release; GNOME may leave out the release when a
// modifier comes up first; some desktops send no release at all. A repeated Activated without a release
// is the same held key. Only a press that comes long after the last signal of a shortcut still held, with
// no release between, shows a desktop that never reports releases: that press ends the first, and from
// then on each press counts as a press and its release at once. Plain logic; times in seconds.
class HeldShortcuts {
public:
    struct Report {
        QString id;
        bool pressed = false;
        double time = 0;
        bool operator==(const Report&) const = default;
    };

    // Longer than any key repeat's first delay (desktops default to 0.5–0.66 s) and than the gap between
    // repeats: a later Activated of a shortcut still held is a new press.
    static constexpr double kRepeatGapSeconds = 1.0;

    std::vector<Report> activated(const QString& id, double time);
    std::vector<Report> deactivated(const QString& id, double time);
    // Every held shortcut let go at `time` (the desktop can no longer report it).
    std::vector<Report> releaseAll(double time);

    bool isAnyHeld() const { return !m_held.empty(); }
    // Whether this desktop was found to report no releases.
    bool reportsNoReleases() const { return m_noReleases; }

private:
    // Held shortcut → the time of its newest Activated.
    std::map<QString, double> m_held;
    bool m_noReleases = false;
};
