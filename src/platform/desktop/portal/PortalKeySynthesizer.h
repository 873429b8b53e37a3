#pragma once

#include "platform/desktop/GlobalInput.h"
#include "platform/desktop/KeySynthesizer.h"
#include "platform/desktop/portal/RemoteDesktopSession.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UserDefaults;

// KeySynthesizer through the desktop's RemoteDesktop portal (GNOME, KDE Plasma): keys reach every
// program of the desktop once the user allowed it, which the desktop asks when the first text goes out.
// Keys go as keysyms, which the desktop looks up in its own keymap: a keysym it lacks is dropped without
// a word (mutter: "No keycode found"), so a text goes as keys only when every character is on the
// keymap the caller vouches for (see canType); the others go by the clipboard. The desktop tells no
// client whether Caps Lock is on: it reads as off. Operations run in order on the main thread.
//
// The keys join whatever the user still holds: after a shortcut such as Ctrl+Alt+D, letters would
// arrive as Ctrl+Alt+letter (measured on Plasma 5.27), lost or running shortcuts. So before each
// operation's keys, the modifiers must be up: where the global input can tell (a shortcut the desktop
// reports held, keyboard devices), the keys wait for them, a second at most, and otherwise send nothing
// (`modifiersHeld`: the caller leaves the text on the clipboard); where it cannot, the releases of every
// modifier go through the same portal first, which lets go of them on the desktop's keyboard (KWin
// keeps one keyboard state for all its devices; a release of a key nobody holds changes nothing).
class PortalKeySynthesizer final : public QObject, public KeySynthesizer {
    Q_OBJECT

public:
    // Whether the desktop's keymap types a keysym, whichever of its layouts is in use.
    using KeymapHas = std::function<bool(std::uint32_t keysym)>;

    // `version`: RemoteDesktopSession::offeredVersion(); `settings` keeps the desktop's permission token;
    // `heldKeys` tells what is known of the modifiers the user holds (none: nothing is).
    PortalKeySynthesizer(QDBusConnection bus, UserDefaults& settings, uint version, KeymapHas keymapHas,
                         GlobalInput* heldKeys = nullptr, QObject* parent = nullptr);
    ~PortalKeySynthesizer() override;

    // Until the desktop refuses or ends the session; again once it grants a new one.
    bool isAvailable() override { return !m_refused; }
    bool wasRefused() const override { return m_refused; }
    void askAgain() override;
    bool canType(const QString& text) const override { return keysOf(text).has_value(); }
    QFuture<bool> isCapsLockOn() override;
    // A text with a character the keymap lacks sends nothing and reports `unavailable`.
    QFuture<Outcome> typeText(const QString& text) override;
    QFuture<Outcome> pressPaste(PasteKeys keys) override;

    // The session behind the keys (its signals say when it starts and ends); none after quit began.
    RemoteDesktopSession* session() const { return m_session.get(); }

    // Printable ASCII: on every Latin keyboard layout; what is typed when the keymap cannot be read.
    static bool isPrintableAscii(std::uint32_t keysym);
    // The modifiers let go of before keys go out when it is not known whether the user holds them.
    static const std::vector<std::uint32_t>& modifierKeysyms();

private:
    struct Job {
        std::optional<std::vector<RemoteDesktopSession::Key>> keys;
        std::shared_ptr<QPromise<Outcome>> promise;
    };

    std::optional<std::vector<RemoteDesktopSession::Key>> keysOf(const QString& text) const;
    QFuture<Outcome> enqueue(std::optional<std::vector<RemoteDesktopSession::Key>> keys);
    QCoro::Task<> run();
    // Waits while the user is known to hold a modifier, a second at most; what is known then.
    QCoro::Task<GlobalInput::Modifiers> modifiersComeUp();

    std::unique_ptr<RemoteDesktopSession> m_session;
    KeymapHas m_keymapHas;
    QPointer<GlobalInput> m_heldKeys;
    std::deque<Job> m_jobs;
    bool m_running = false;
    bool m_refused = false;
};
