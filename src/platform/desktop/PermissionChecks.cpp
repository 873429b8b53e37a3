/*
 * Works out what stands between the app and the microphone or other programs, as a list of reasons
 * that is empty when nothing does. Accessibility joins two sources: keysCheck() reads the state of
 * the keys at once, and withBus() adds what the accessibility bus replied. The blocking and the
 * later variants share these helpers, so they differ only in how they wait. level() reduces both
 * checks to one summary.
 */
#include "platform/desktop/PermissionChecks.h"

#include "platform/audio/AudioHal.h"
#include "platform/base/Logging.h"
#include "platform/desktop/AccessibilitySwitch.h"
#include "platform/desktop/KeySynthesizer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

QUELVOX_LOGGING_CATEGORY(lcPermissionChecks, "PermissionChecks")

namespace {

enum class BusState { absent, off, on };

// org.a11y.Status.IsEnabled: whether programs were asked to expose their widgets on the accessibility bus.
QDBusMessage isEnabledQuery() {
    QDBusMessage get =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    return get;
}

// An error reply, which is also what a timeout produces, counts as an absent bus and not as one
// switched off.
BusState busStateOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCDebug(lcPermissionChecks) << "no accessibility bus:" << reply.errorName();
        return BusState::absent;
    }
    // Properties.Get wraps its result in a D-Bus variant, so it is unwrapped before the boolean is
    // read. A reply of another type unwraps to an invalid value and reads as off.
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return value.toBool() ? BusState::on : BusState::off;
}

BusState accessibilityBus(const QString& connectionName) {
    const QDBusConnection bus(connectionName);
    if (!bus.isConnected()) {
        return BusState::absent;
    }
    return busStateOf(bus.call(isEnabledQuery(), QDBus::Block, PermissionChecks::kAccessibilityBusTimeoutMs));
}

// What the keys reach: known here without asking anyone.
PermissionChecks::Check keysCheck(const PermissionChecks::Desktop& desktop) {
    PermissionChecks::Check check;
    if (desktop.keys.reach() == KeySynthesizer::Reach::x11Programs) {
        check.missing << PermissionChecks::Reason::waylandSession;
    }
    // Independent of the reach above, so both reasons can be listed together. A refusal is told
    // apart because requestAccessibility() can ask again for refused keys.
    if (!desktop.keys.isAvailable()) {
        check.missing << (desktop.keys.wasRefused() ? PermissionChecks::Reason::typingRefused
                                                    : PermissionChecks::Reason::noXTest);
    }
    return check;
}

// Appends after the reasons from the keys, which keeps the list in the order of the enum: X11-only
// keys that work and a bus switched off give waylandSession, then accessibilityOff.
PermissionChecks::Check withBus(PermissionChecks::Check check, BusState bus) {
    switch (bus) {
    case BusState::absent:
        check.missing << PermissionChecks::Reason::noAccessibilityBus;
        break;
    case BusState::off:
        check.missing << PermissionChecks::Reason::accessibilityOff;
        break;
    case BusState::on:
        break;
    }
    return check;
}

// One thread for the sound server's answers: a server that hangs holds up only the next question.
QThreadPool& soundServerQuestions() {
    // Allocated once and never deleted, so no destructor waits at exit for a question still
    // running; waitForSoundServerAnswers() is the explicit way to wait.
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

}  // namespace

PermissionChecks::Check PermissionChecks::microphone(AudioHal& hal) {
    const auto sources = hal.inputSources();
    if (!sources.ok()) {
        return {{Reason::noSoundServer}};
    }
    if (sources.value().empty()) {
        return {{Reason::noMicrophone}};
    }
    return {};
}

PermissionChecks::Check PermissionChecks::accessibility(const Desktop& desktop) {
    return withBus(keysCheck(desktop), accessibilityBus(desktop.busConnectionName));
}

QFuture<PermissionChecks::Check> PermissionChecks::microphoneLater(AudioHal& hal) {
    // Captures the HAL by reference: it is used on the pool's thread after this call has returned.
    return QtConcurrent::run(&soundServerQuestions(), [&hal] { return microphone(hal); });
}

void PermissionChecks::waitForSoundServerAnswers() {
    soundServerQuestions().waitForDone();
}

QFuture<PermissionChecks::Check> PermissionChecks::accessibilityLater(const Desktop& desktop) {
    // Taken by value now, so the handler below needs neither `desktop` nor its keys when the reply
    // arrives.
    const Check keys = keysCheck(desktop);
    const QDBusConnection bus(desktop.busConnectionName);
    if (!bus.isConnected()) {
        return QtFuture::makeReadyFuture(withBus(keys, BusState::absent));
    }
    // Shared because the handler outlives this function and has to keep the promise alive until
    // the reply or the timeout.
    auto answer = std::make_shared<QPromise<Check>>();
    answer->start();
    // The watcher has no parent; its own handler deletes it, by deleteLater() since it is still
    // emitting the signal then.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(isEnabledQuery(), kAccessibilityBusTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [answer, keys](QDBusPendingCallWatcher* call) {
                         answer->addResult(withBus(keys, busStateOf(call->reply())));
                         answer->finish();
                         call->deleteLater();
                     });
    return answer->future();
}

QFuture<PermissionChecks::Level> PermissionChecks::permissionStatusLater(AudioHal& hal) {
    // Summed up wherever the later of the two answers arrives; nobody waits for the other.
    QList<QFuture<Check>> answers{microphoneLater(hal), accessibilityLater(sessionDesktop())};
    return QtFuture::whenAll(answers.begin(), answers.end())
        .then(QtFuture::Launch::Sync, [](const QList<QFuture<Check>>& done) {
            // The list keeps the order in which the futures were passed, whichever finished first:
            // 0 is the microphone, 1 accessibility. Both are finished here, so result() does not
            // block.
            return level(done.value(0).result().isGranted(), done.value(1).result().isGranted());
        });
}

void PermissionChecks::requestAccessibility(const Desktop& desktop) {
    AccessibilitySwitch::turnOn(desktop.busConnectionName);
    if (desktop.keys.wasRefused()) {
        desktop.keys.askAgain();
    }
}

PermissionChecks::Level PermissionChecks::level(bool microphoneGranted, bool accessibilityGranted) {
    if (microphoneGranted && accessibilityGranted) {
        return Level::allGranted;
    }
    return microphoneGranted || accessibilityGranted ? Level::partial : Level::none;
}

PermissionChecks::Desktop PermissionChecks::sessionDesktop() {
    // Only the connection's name is kept; the checks open a handle to the same connection from it.
    return Desktop{KeySynthesizer::shared(), QDBusConnection::sessionBus().name()};
}

PermissionChecks::Level PermissionChecks::permissionStatus(AudioHal& hal) {
    // Both checks run even when the first one fails, so this can block for the sound server and
    // then up to 250 ms for the bus.
    return level(microphone(hal).isGranted(), accessibility(sessionDesktop()).isGranted());
}
