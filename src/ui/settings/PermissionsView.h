#pragma once

#include "platform/base/Clock.h"
#include "ui/settings/PermissionPaneServices.h"
#include "ui/settings/PermissionType.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

class PermissionCard;
class QBoxLayout;
class PermissionSummary;
class TroubleshootingSection;
class UserDefaults;

// The Permissions tab. Linux asks no per-app consent, so "permission" here means what the desktop lets
// Quelvox do: record (a sound server with a microphone) and reach other programs (the accessibility bus
// on, XTEST keys). While shown, the tab reads both afresh every two seconds; hidden, it reads nothing.
// Nothing can be revoked: a restart checks them afresh instead. Every reading is answered later, so a
// sound server or an accessibility bus that is slow to answer never holds up the window; a reading
// still under way when the next is due is not asked twice.
class PermissionsView : public QWidget {
    Q_OBJECT

public:
    // How often the tab looks again while shown: soon enough to follow a change made in another window.
    static constexpr std::chrono::seconds kPollInterval{2};
    // Under the microphone card when "Open Sound Settings" found no program to open (the button then goes).
    static inline const QString kNoSoundSettings = QStringLiteral(
        "No sound settings program could be opened. Open your desktop’s sound settings yourself, or install "
        "PulseAudio Volume Control (pavucontrol).");

    PermissionsView(PermissionPaneServices services, UserDefaults& defaults, Clock& clock, QWidget* parent = nullptr);
    ~PermissionsView() override;

    bool micPermissionGranted() const;
    bool accessibilityGranted() const;
    // Whether the next reading is scheduled.
    bool isPolling() const { return m_poll.isPending(); }
    // Whether an answer is still awaited.
    bool isReading() const;

    PermissionSummary* summary() const { return m_summary; }
    PermissionCard* card(PermissionType type) const;
    TroubleshootingSection* troubleshooting() const { return m_troubleshooting; }

    // Reads both afresh (a reading under way counts as afresh).
    void refreshPermissions();
    // What the card's button does while the permission is missing.
    void requestPermission(PermissionType type);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Reading {
        QPointer<QObject> watcher;
        bool again = false;  // asked for once more while under way: the answer may be older than the ask
        std::vector<std::function<void()>> then;
    };
    enum class Ask { ifIdle, afresh };
    // Asks for one permission; `then` runs once an answer at least as new as this ask is shown.
    void read(PermissionType type, Ask ask, std::function<void()> then = {});
    Reading& readingOf(PermissionType type) {
        return type == PermissionType::microphone ? m_micReading : m_accessReading;
    }
    void showMicrophone(const PermissionChecks::Check& check);
    void showAccessibility(const PermissionChecks::Check& check);
    void showSummary();
    void scheduleNextReading();
    void confirmRestart(const QString& message);
    void restart();

    PermissionPaneServices m_services;
    UserDefaults& m_defaults;
    Clock& m_clock;
    PermissionSummary* m_summary;
    PermissionCard* m_microphone;
    PermissionCard* m_accessibility;
    QBoxLayout* m_cards = nullptr;
    TroubleshootingSection* m_troubleshooting;
    ScheduledCall m_poll;
    bool m_hasRequestedMicAccess = false;
    Reading m_micReading;
    Reading m_accessReading;
};
