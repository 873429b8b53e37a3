#include "platform/desktop/portal/HeldShortcuts.h"

std::vector<HeldShortcuts::Report> HeldShortcuts::activated(const QString& id, double time) {
    if (m_noReleases) {
        return {{id, true, time}, {id, false, time}};
    }
    const auto held = m_held.find(id);
    if (held == m_held.end()) {
        m_held[id] = time;
        return {{id, true, time}};
    }
    if (time - held->second <= kRepeatGapSeconds) {
        held->second = time;  // the key repeating while held
        return {};
    }
    // Pressed again long after, never having come up: this desktop reports no releases.
    m_noReleases = true;
    m_held.erase(held);
    return {{id, false, time}};
}

std::vector<HeldShortcuts::Report> HeldShortcuts::deactivated(const QString& id, double time) {
    if (m_noReleases || m_held.erase(id) == 0) {
        return {};
    }
    return {{id, false, time}};
}

std::vector<HeldShortcuts::Report> HeldShortcuts::releaseAll(double time) {
    std::vector<Report> reports;
    for (const auto& [id, since] : m_held) {
        reports.push_back({id, false, time});
    }
    m_held.clear();
    return reports;
}
