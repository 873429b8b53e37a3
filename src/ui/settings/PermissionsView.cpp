/*
 * Keeps two permission cards, a summary and a troubleshooting section in step with what the
 * services report. Showing the page starts a reading of both permissions and a repeating timer;
 * hiding it cancels the timer. Answers arrive through read(), which runs at most one reading per
 * permission at a time, and go into the matching card; showSummary then carries the cards' state
 * to the rest of the page. A card's button leads to requestPermission, which reads again and acts
 * on what is missing.
 */
#include "ui/settings/PermissionsView.h"

#include "core/SettingsKeys.h"
#include "platform/base/AppRelauncher.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "ui/settings/ConfirmationAlert.h"
#include "ui/settings/PermissionCard.h"
#include "ui/settings/PermissionSummary.h"
#include "ui/settings/TroubleshootingSection.h"

#include <QFutureWatcher>
#include <QBoxLayout>
#include <QVBoxLayout>

#include <utility>

QUELVOX_LOGGING_CATEGORY(lcPermissionsView, "PermissionsView")

namespace {

constexpr int kPageSpacing = 24;
constexpr int kPermissionCardSpacing = 16;

// Unknown until tried counts as there: the button then says what became of the try.
bool canOpenSoundSettings(const PermissionPaneServices& services) {
    return !services.canOpenSoundSettings || services.canOpenSoundSettings();
}

}  // namespace

// m_services is declared before m_troubleshooting and so is ready when that is built. The
// initialisers use it and not the parameter, which has been moved from.
PermissionsView::PermissionsView(PermissionPaneServices services, UserDefaults& defaults, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_defaults(defaults),
      m_clock(clock),
      m_summary(new PermissionSummary),
      m_microphone(new PermissionCard(PermissionType::microphone)),
      m_accessibility(new PermissionCard(PermissionType::accessibility)),
      m_troubleshooting(new TroubleshootingSection(m_services.support, canOpenSoundSettings(m_services))) {
    setObjectName(QStringLiteral("permissions"));
    auto* column = new QVBoxLayout(this);
    // The page gives the margins.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kPageSpacing);
    column->addWidget(m_summary);
    // Side by side, tops in line, each card as tall as what it holds: a card stretched to its neighbour's
    // height would stand half empty. A card with a command to type takes the page's width, one card under
    // the other, so the command keeps to one line.
    m_cards = new QBoxLayout(QBoxLayout::LeftToRight);
    m_cards->setSpacing(kPermissionCardSpacing);
    m_cards->addWidget(m_microphone, 1, Qt::AlignTop);
    m_cards->addWidget(m_accessibility, 1, Qt::AlignTop);
    column->addLayout(m_cards);
    column->addWidget(m_troubleshooting);

    m_microphone->setCanOpenSoundSettings(canOpenSoundSettings(m_services));
    connect(m_microphone, &PermissionCard::requested, this, [this] { requestPermission(PermissionType::microphone); });
    connect(m_accessibility, &PermissionCard::requested, this,
            [this] { requestPermission(PermissionType::accessibility); });
    connect(m_troubleshooting, &TroubleshootingSection::restartRequested, this, [this] {
        confirmRestart(
            QStringLiteral("Linux keeps no per-app permissions to revoke. Quelvox will restart and check "
                           "Microphone and Accessibility access afresh."));
    });
    connect(m_troubleshooting, &TroubleshootingSection::rerunRequested, this,
            [this] { m_defaults.setBool(SettingsKeys::hasCompletedOnboarding, false); });
    showSummary();
}

PermissionsView::~PermissionsView() {
    m_poll.cancel();
}

bool PermissionsView::micPermissionGranted() const {
    return m_microphone->isGranted();
}

bool PermissionsView::accessibilityGranted() const {
    return m_accessibility->isGranted();
}

PermissionCard* PermissionsView::card(PermissionType type) const {
    return type == PermissionType::microphone ? m_microphone : m_accessibility;
}

void PermissionsView::refreshPermissions() {
    read(PermissionType::microphone, Ask::ifIdle);
    read(PermissionType::accessibility, Ask::ifIdle);
}

bool PermissionsView::isReading() const {
    return m_micReading.watcher != nullptr || m_accessReading.watcher != nullptr;
}

// An idle permission starts a reading at once. While one is under way, repeated afresh asks fold
// into a single follow-up: three of them set the same flag, and one more reading answers them
// together.
void PermissionsView::read(PermissionType type, Ask ask, std::function<void()> then) {
    Reading& reading = readingOf(type);
    // Queued before the check for a running reading, so that the early return does not lose the
    // callback.
    if (then) {
        reading.then.push_back(std::move(then));
    }
    if (reading.watcher != nullptr) {
        // Or-ed, so that a later ifIdle from the poll cannot drop a follow-up already asked for.
        reading.again = reading.again || ask == Ask::afresh;
        return;
    }
    auto* watcher = new QFutureWatcher<PermissionChecks::Check>(this);
    reading.watcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, type, watcher] {
        Reading& done = readingOf(type);
        done.watcher = nullptr;
        watcher->deleteLater();
        // A future that finishes without a result leaves the card as it was; the callbacks below
        // still run, on the last known check.
        if (watcher->future().resultCount() > 0) {
            const PermissionChecks::Check check = watcher->result();
            if (type == PermissionType::microphone) {
                showMicrophone(check);
            } else {
                showAccessibility(check);
            }
        }
        // The callbacks stay queued and run after the follow-up reading, since this answer may
        // predate the ask they came with.
        if (done.again) {
            done.again = false;
            read(type, Ask::afresh);
            return;
        }
        // The queue is emptied before the callbacks run: one of them may call read() and add to
        // it, which would upset a loop over the member itself.
        for (const std::function<void()>& next : std::exchange(done.then, {})) {
            next();
        }
    });
    // Set after the connection, so that the finished signal of a future already done is not
    // missed.
    watcher->setFuture(type == PermissionType::microphone ? m_services.checkMicrophone()
                                                          : m_services.checkAccessibility());
}

void PermissionsView::requestPermission(PermissionType type) {
    switch (type) {
    case PermissionType::microphone:
        // Read again before anything opens: the card shows an earlier answer, and the microphone
        // may have turned up since.
        read(PermissionType::microphone, Ask::afresh, [this] {
            if (!micPermissionGranted()) {
                // A click that opens nothing must say so, and the button goes: the user would otherwise wait
                // for a window, or press it again.
                const bool opened = m_services.openSoundSettings();
                m_microphone->setNote(opened ? QString() : kNoSoundSettings);
                m_microphone->setCanOpenSoundSettings(opened);
            }
        });
        break;
    case PermissionType::accessibility:
        // Switched on first, then read afresh: a reading already under way may have looked before
        // the switch, and afresh makes another follow it.
        m_services.turnOnAccessibility();
        read(PermissionType::accessibility, Ask::afresh);
        break;
    }
}

void PermissionsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    read(PermissionType::microphone, Ask::afresh, [this] {
        // Once per tab: there is no consent to ask for, only a second look (a sound server still starting).
        if (!micPermissionGranted() && !m_hasRequestedMicAccess) {
            m_hasRequestedMicAccess = true;
            read(PermissionType::microphone, Ask::afresh);
        }
    });
    read(PermissionType::accessibility, Ask::afresh);
    scheduleNextReading();
}

void PermissionsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only the timer stops. A reading under way still finishes and updates the hidden cards, and
    // its callbacks run.
    m_poll.cancel();
}

void PermissionsView::scheduleNextReading() {
    // Cancelled first so that a repeated show leaves one chain of readings, not two; the callback
    // arms the next call itself.
    m_poll.cancel();
    m_poll = m_clock.schedule(kPollInterval, this, [this] {
        refreshPermissions();
        scheduleNextReading();
    });
}

void PermissionsView::showMicrophone(const PermissionChecks::Check& check) {
    m_microphone->setCheck(check);
    showSummary();
}

void PermissionsView::showAccessibility(const PermissionChecks::Check& check) {
    m_accessibility->setCheck(check);
    showSummary();
}

void PermissionsView::showSummary() {
    // Asked of the cards after setCheck, since what they show follows the check. A command on
    // either card is enough to stack both.
    const bool command = m_microphone->showsCommand() || m_accessibility->showsCommand();
    m_cards->setDirection(command ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_summary->setMissing(m_microphone->check().missing, m_accessibility->check().missing);
    m_troubleshooting->showFor(m_microphone->standing(), m_accessibility->standing(), m_accessibility->action());
}

void PermissionsView::confirmRestart(const QString& message) {
    ConfirmationAlert::open(this, QStringLiteral("Restart Quelvox?"), message, QStringLiteral("Restart"),
                            [this] { restart(); });
}

void PermissionsView::restart() {
    // On success there is nothing left to do here; on failure the reason goes to the log and the
    // user gets a plain notice.
    const Result<void, AppRelauncher::Error> relaunched = m_services.relauncher.relaunch();
    if (relaunched) {
        return;
    }
    qCWarning(lcPermissionsView) << "no fresh copy started:" << relaunched.error().description;
    ConfirmationAlert::notice(this, QStringLiteral("Quelvox could not restart itself."));
}
