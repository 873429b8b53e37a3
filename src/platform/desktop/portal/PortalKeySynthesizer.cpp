#include "platform/desktop/portal/PortalKeySynthesizer.h"

#include "platform/desktop/Graphemes.h"
#include "platform/desktop/KeySyms.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QPointer>

namespace {

constexpr std::uint32_t kReturn = 0xff0d;
constexpr std::uint32_t kTab = 0xff09;
constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kShiftL = 0xffe1;
constexpr std::uint32_t kV = 0x76;

}  // namespace

PortalKeySynthesizer::PortalKeySynthesizer(QDBusConnection bus, UserDefaults& settings, uint version,
                                           KeymapHas keymapHas, GlobalInput* heldKeys, QObject* parent)
    : QObject(parent),
      m_session(std::make_unique<RemoteDesktopSession>(std::move(bus), settings, version)),
      m_keymapHas(std::move(keymapHas)),
      m_heldKeys(heldKeys) {
    connect(m_session.get(), &RemoteDesktopSession::ended, this, [this] { m_refused = true; });
    connect(m_session.get(), &RemoteDesktopSession::started, this, [this] { m_refused = false; });
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // The desktop lets go of our keys with the session; its bus goes with the application.
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_session.reset(); });
    }
}

PortalKeySynthesizer::~PortalKeySynthesizer() = default;

void PortalKeySynthesizer::askAgain() {
    if (m_session) {
        m_session->askAgain();
    }
}

bool PortalKeySynthesizer::isPrintableAscii(std::uint32_t keysym) {
    return keysym >= 0x20 && keysym <= 0x7e;
}

const std::vector<std::uint32_t>& PortalKeySynthesizer::modifierKeysyms() {
    // Shift, Control, Alt and Super on either side, and AltGr.
    static const std::vector<std::uint32_t> keysyms{0xffe1, 0xffe2, 0xffe3, 0xffe4, 0xffe9,
                                                    0xffea, 0xffeb, 0xffec, 0xfe03};
    return keysyms;
}

std::optional<std::vector<RemoteDesktopSession::Key>> PortalKeySynthesizer::keysOf(const QString& text) const {
    std::vector<RemoteDesktopSession::Key> keys;
    for (const std::u32string& character : Graphemes::of(text)) {
        // A base letter with combining marks has no key of its own on any layout.
        if (character.size() != 1) {
            return std::nullopt;
        }
        std::uint32_t keysym = 0;
        if (character[0] == U'\n') {
            keysym = kReturn;
        } else if (character[0] == U'\t') {
            keysym = kTab;
        } else {
            keysym = KeySyms::fromCodePoint(character[0]);
            if (!m_keymapHas(keysym)) {
                return std::nullopt;
            }
        }
        keys.push_back({keysym, true});
        keys.push_back({keysym, false});
    }
    return keys;
}

QFuture<bool> PortalKeySynthesizer::isCapsLockOn() {
    return QtFuture::makeReadyFuture(false);
}

QFuture<KeySynthesizer::Outcome> PortalKeySynthesizer::typeText(const QString& text) {
    return enqueue(keysOf(text));
}

QFuture<KeySynthesizer::Outcome> PortalKeySynthesizer::pressPaste(PasteKeys keys) {
    std::vector<RemoteDesktopSession::Key> sequence{{kControlL, true}};
    if (keys == PasteKeys::controlShiftV) {
        sequence.push_back({kShiftL, true});
    }
    sequence.push_back({kV, true});
    sequence.push_back({kV, false});
    if (keys == PasteKeys::controlShiftV) {
        sequence.push_back({kShiftL, false});
    }
    sequence.push_back({kControlL, false});
    return enqueue(std::move(sequence));
}

QFuture<KeySynthesizer::Outcome> PortalKeySynthesizer::enqueue(
    std::optional<std::vector<RemoteDesktopSession::Key>> keys) {
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    m_jobs.push_back({std::move(keys), std::move(promise)});
    if (!m_running) {
        run();
    }
    return future;
}

QCoro::Task<> PortalKeySynthesizer::run() {
    QPointer<PortalKeySynthesizer> self(this);
    m_running = true;
    while (self && !m_jobs.empty()) {
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        Outcome outcome = Outcome::unavailable;
        if (job.keys && m_session) {
            // The first text waits here while the desktop asks the user.
            QPointer<RemoteDesktopSession> session(m_session.get());
            if (co_await session->start() && self && session) {
                const GlobalInput::Modifiers modifiers = co_await modifiersComeUp();
                if (!self || !session) {
                    outcome = Outcome::unavailable;
                } else if (modifiers == GlobalInput::Modifiers::held) {
                    outcome = Outcome::modifiersHeld;
                } else {
                    std::vector<RemoteDesktopSession::Key> keys;
                    if (modifiers == GlobalInput::Modifiers::unknown) {
                        for (const std::uint32_t keysym : modifierKeysyms()) {
                            keys.push_back({keysym, false});
                        }
                    }
                    keys.insert(keys.end(), job.keys->begin(), job.keys->end());
                    outcome = co_await session->send(std::move(keys)) ? Outcome::sent : Outcome::unavailable;
                }
            }
        }
        job.promise->addResult(outcome);
        job.promise->finish();
    }
    if (self) {
        m_running = false;
    }
}

QCoro::Task<GlobalInput::Modifiers> PortalKeySynthesizer::modifiersComeUp() {
    QPointer<PortalKeySynthesizer> self(this);
    const QDeadlineTimer deadline(kModifierWaitMs);
    // The routes may go while this waits: each turn looks at what is there now.
    const auto heldKeys = [&]() -> GlobalInput* { return self ? m_heldKeys.data() : nullptr; };
    for (GlobalInput* keys = heldKeys(); keys != nullptr; keys = heldKeys()) {
        const GlobalInput::Modifiers now = keys->heldModifiers();
        if (now != GlobalInput::Modifiers::held) {
            co_return now;
        }
        if (deadline.hasExpired()) {
            co_return GlobalInput::Modifiers::held;
        }
        co_await qCoro(keys, &GlobalInput::heldModifiersChanged, std::chrono::milliseconds(deadline.remainingTime()));
    }
    co_return GlobalInput::Modifiers::unknown;
}
