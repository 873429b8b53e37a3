/*
 * Holds the one current note and hides it after its duration through a call scheduled on the
 * clock. A new note replaces the old one at once; there is no queue. Views register a predicate,
 * which isShownInPlace asks whether a subject is already on screen.
 */
#include "core/NotificationManager.h"

#include "platform/base/Clock.h"
#include "platform/base/Logging.h"

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcNotificationManager, "NotificationManager")

NotificationManager::NotificationManager(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

NotificationManager& NotificationManager::shared() {
    // Never deleted, so the reference stays valid during static destruction.
    static auto* manager = new NotificationManager(Clock::system());
    return *manager;
}

void NotificationManager::showNotification(const QString& title, NotificationType type, double duration,
                                           const NoteSubject& subject) {
    // Titles can carry error descriptions with file names in them: the log keeps their length only.
    qCInfo(lcNotificationManager).noquote()
        << "Notification [" + notificationTypeName(type) + "]:" << privateText(title);

    m_currentTitle = title;
    Q_EMIT currentTitleChanged();
    m_currentType = type;
    Q_EMIT currentTypeChanged();
    setVisible(true);

    // Without this, the previous note's timer would hide the new one early: a 5-second note
    // replaced after 3 seconds would end its successor after 2.
    m_dismissCall.cancel();
    m_dismissCall = m_clock.schedule(Clock::seconds(duration), this, [this] { setVisible(false); });
    Q_EMIT noteShown(title, type, duration, subject);
}

void NotificationManager::addPlaceOfFailures(QObject* view, ShowsInPlace showsNow) {
    // Entries of destroyed views are dropped here, on each registration; until then isShownInPlace
    // skips them without calling their predicate.
    std::erase_if(m_places, [](const Place& place) { return place.view.isNull(); });
    m_places.push_back(Place{view, std::move(showsNow)});
}

bool NotificationManager::isShownInPlace(const NoteSubject& subject) const {
    if (subject.topic == NoteSubject::Topic::none) {
        return false;
    }
    return std::any_of(m_places.cbegin(), m_places.cend(),
                       [&](const Place& place) { return !place.view.isNull() && place.showsNow(subject); });
}

void NotificationManager::dismiss() {
    m_dismissCall.cancel();
    setVisible(false);
}

void NotificationManager::setVisible(bool visible) {
    m_isVisible = visible;
    // Emitted even when the value is unchanged.
    Q_EMIT isVisibleChanged();
}
