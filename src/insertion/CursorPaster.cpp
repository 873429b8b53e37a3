#include "insertion/CursorPaster.h"

#include "cleanup/CorrectionTracker.h"
#include "core/NotificationManager.h"
#include "core/SettingsKeys.h"
#include "insertion/AppProfileManager.h"
#include "insertion/ClipboardManager.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/ApplicationWorkspace.h"
#include "platform/desktop/InputTrust.h"
#include "platform/desktop/KeySynthesizer.h"
#include "platform/desktop/Pasteboard.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QSet>

#include <deque>
#include <list>

QUELVOX_LOGGING_CATEGORY(lcCursorPaster, "CursorPaster")

namespace {

const QString kUseClipboardPaste = QStringLiteral("UseClipboardPaste");
const QString kAutoLearnCorrections = QStringLiteral("AutoLearnCorrections");

constexpr double kCopiedNoteSeconds = 3.0;
constexpr double kNotTrustedNoteSeconds = 5.0;

struct Request {
    QString text;
    std::optional<QString> appBundleID;
};

// One clipboard restore waiting for its moment.
struct RestoreWatch {
    quint64 generation = 0;
    PasteboardContent saved;
    Clock::Instant pastedAt{};
    bool minimumPassed = false;
    bool requested = false;
    bool done = false;
    ScheduledCall minimum;
    ScheduledCall fallback;
};

class PasterEngine {
public:
    explicit PasterEngine(const CursorPaster::Services& services) : m_services(services) {
        m_context = new QObject;
        QObject::connect(m_services.pasteboard, &Pasteboard::contentServed, m_context,
                         [this](quint64 generation, const QString& target) {
                             // Only the text itself says the program pasted: clipboard managers read
                             // the markers and the list of flavours first.
                             if (PasteboardText::isTextTarget(target) || target == QLatin1String("text/html")) {
                                 onServed(generation);
                             }
                         });
        QObject::connect(m_services.pasteboard, &Pasteboard::ownershipLost, m_context,
                         [this](quint64 generation) { onLost(generation); });
    }
    ~PasterEngine() { delete m_context; }
    PasterEngine(const PasterEngine&) = delete;
    PasterEngine& operator=(const PasterEngine&) = delete;

    void enqueue(Request request) {
        m_queue.push_back(std::move(request));
        if (!m_busy) {
            runQueue();
        }
    }

    void clearContext() {
        m_cachedContext.reset();
        ++m_contextGeneration;  // a read still under way belongs to an earlier recording
    }

    void precompute(const std::optional<QString>& bundleID) {
        const AccessibleElementRef element =
            m_services.tracker != nullptr ? m_services.tracker->lastFocusedElement() : nullptr;
        if (!element) {
            m_cachedContext.reset();
            return;
        }
        readContext(element, CursorContext::isBrowser(bundleID), m_contextGeneration);
    }

    const std::optional<CursorContext::Cached>& cachedContext() const { return m_cachedContext; }
    bool isBusy() const { return m_busy || !m_queue.empty(); }

    void prepareForQuit() {
        // A restore still waiting would leave the user's content with us: give it back now.
        while (!m_watches.empty()) {
            restore(m_watches.front());  // each restore removes its watch
        }
        m_services.pasteboard->handOverToClipboardManager();
    }

private:
    QCoro::Task<> readContext(AccessibleElementRef element, bool browser, quint64 generation) {
        const AccessibleField field =
            co_await m_services.accessibility->readField(element, CursorContext::kMaxCharacters);
        if (generation != m_contextGeneration) {
            co_return;  // a newer recording started meanwhile
        }
        m_cachedContext = CursorContext::cached(field, browser);
        qCInfo(lcCursorPaster).nospace() << "SmartInsert context: before="
                                         << CursorContext::name(m_cachedContext->before)
                                         << " after=" << CursorContext::name(m_cachedContext->after)
                                         << " punctBefore=" << m_cachedContext->punctBefore
                                         << " nextIsSpace=" << m_cachedContext->nextIsSpace;
    }

    QCoro::Task<> runQueue() {
        m_busy = true;
        while (!m_queue.empty()) {
            Request request = std::move(m_queue.front());
            m_queue.pop_front();
            co_await paste(std::move(request));
        }
        m_busy = false;
    }

    bool autoLearn() const {
        return m_services.defaults->boolValue(kAutoLearnCorrections, SettingsKeys::boolDefault(kAutoLearnCorrections));
    }

    void trackLater(const QString& adjusted, double seconds) {
        m_services.clock->schedule(Clock::seconds(seconds), m_context, [this, adjusted] {
            if (autoLearn() && m_services.tracker != nullptr) {
                m_services.tracker->trackPaste(adjusted);
            }
        });
    }

    void leaveOnClipboard(const QString& text, const char* why) {
        ClipboardManager::setClipboard(text, true, *m_services.pasteboard);
        qCInfo(lcCursorPaster) << "Paste: left" << privateText(text) << "on the clipboard:" << why;
        showKeysFailedNote();
    }

    // The keys did not go out. Where the desktop refused them or took them back, the user can allow them
    // again from the accessibility permission, which the note points to.
    void showKeysFailedNote() {
        if (m_services.keys->isAvailable()) {
            m_services.notes->showNotification(CursorPaster::kCopiedNote, NotificationType::warning,
                                               kCopiedNoteSeconds);
        } else {
            m_services.notes->showNotification(CursorPaster::kNotTrustedNote, NotificationType::warning,
                                               kNotTrustedNoteSeconds);
        }
    }

    QCoro::Task<> paste(Request request) {
        qCInfo(lcCursorPaster).nospace() << "Paste begun: " << request.text.size() << " chars";
        AppProfileManager& profiles = *m_services.profiles;
        const bool trailingSpace = profiles.effectiveTrailingSpace(request.appBundleID);
        QString adjusted = request.text;
        bool spaceFollows = false;
        if (profiles.effectiveSmartInsert(request.appBundleID)) {
            adjusted = CursorContext::adjust(request.text, m_cachedContext);
            spaceFollows = m_cachedContext && m_cachedContext->nextIsSpace;
        }
        QString finalText = trailingSpace && !spaceFollows ? adjusted + QLatin1Char(' ') : adjusted;
        if (co_await m_services.keys->isCapsLockOn()) {
            finalText = finalText.toUpper();
        }
        const InputTrust::Verdict verdict = InputTrust::verdict(*m_services.keys, *m_services.workspace);
        const bool trusted = verdict == InputTrust::Verdict::trusted;
        bool viaClipboard = m_services.defaults->boolValue(kUseClipboardPaste, false) ||
                            finalText.contains(QLatin1Char('\n')) || !trusted;
        if (!viaClipboard && !m_services.keys->canType(finalText)) {
            qCInfo(lcCursorPaster) << "Paste: the desktop's keymap lacks characters of the text; pasting instead";
            viaClipboard = true;
        }
        if (viaClipboard && trusted && !m_services.keys->clipboardReachesFocusedProgram()) {
            // A paste would paste nothing there, and the restore would take the text away for good.
            qCInfo(lcCursorPaster) << "Paste: the focused program cannot read our clipboard; typing instead";
            viaClipboard = false;
        }
        if (viaClipboard) {
            co_await pasteThroughClipboard(finalText, adjusted, verdict);
        } else {
            co_await type(finalText, adjusted);
        }
    }

    QCoro::Task<> type(const QString& finalText, const QString& adjusted) {
        const KeySynthesizer::Outcome outcome = co_await m_services.keys->typeText(finalText);
        if (outcome != KeySynthesizer::Outcome::sent) {
            leaveOnClipboard(finalText, outcome == KeySynthesizer::Outcome::modifiersHeld ? "a modifier stayed down"
                                                                                          : "keys cannot be sent");
            co_return;
        }
        qCInfo(lcCursorPaster).nospace() << "Paste: typed " << finalText.size()
                                         << " chars directly (clipboard untouched)";
        trackLater(adjusted, CursorPaster::kTypedTrackDelaySeconds);
    }

    QCoro::Task<> pasteThroughClipboard(const QString& finalText, const QString& adjusted,
                                        InputTrust::Verdict verdict) {
        const bool trusted = verdict == InputTrust::Verdict::trusted;
        const Pasteboard::Read read = co_await m_services.pasteboard->readClipboard(Pasteboard::Limits{});
        std::optional<PasteboardContent> saved;
        switch (read.status) {
        case Pasteboard::Read::Status::ok:
            saved = read.content;
            break;
        case Pasteboard::Read::Status::empty:
            break;
        case Pasteboard::Read::Status::timedOut:
        case Pasteboard::Read::Status::tooLarge:
            if (trusted && !finalText.contains(QLatin1Char('\n')) && m_services.keys->canType(finalText)) {
                // Taking the clipboard now would lose what the user had there: the keys leave it alone.
                qCInfo(lcCursorPaster) << "Paste: the clipboard could not be saved; typing instead";
                co_await type(finalText, adjusted);
                co_return;
            }
            if (read.content.isEmpty()) {
                qCInfo(lcCursorPaster) << "[CursorPaster] Clipboard save read timed out (remote/promise clipboard?) - "
                                          "skipping save/restore";
            } else {
                qCInfo(lcCursorPaster) << "[CursorPaster] Clipboard save incomplete: restoring the"
                                       << read.content.size() << "flavours read in time";
                saved = read.content;
            }
            break;
        }
        if (saved && saved->isEmpty()) {
            saved.reset();
        }
        // Pastes in quick succession: the clipboard still holds our previous paste, whose restore has not
        // run; what comes back at the end is what the user had before the first of them.
        if (m_pendingRestores >= 1 && saved && read.ownGeneration != 0 && read.ownGeneration == m_lastPasteGeneration) {
            saved = m_pendingOriginal;
        }

        const quint64 generation = m_services.pasteboard->own(ClipboardManager::content(finalText, true));
        m_ownedGeneration = generation;
        m_lastPasteGeneration = generation;
        m_lastPastedText = finalText;

        if (verdict == InputTrust::Verdict::outOfReach) {
            // A program of the Wayland desktop itself: the user pastes, and the text stays for that.
            qCInfo(lcCursorPaster) << "Paste: our keys do not reach the focused program on this desktop;"
                                   << privateText(finalText) << "left on the clipboard";
            m_services.notes->showNotification(CursorPaster::kCopiedNote, NotificationType::warning,
                                               kCopiedNoteSeconds);
            co_return;
        }
        if (!trusted) {
            qCInfo(lcCursorPaster) << "Paste: keys cannot reach the focused program;" << privateText(finalText)
                                   << "left on the clipboard";
            m_services.notes->showNotification(CursorPaster::kNotTrustedNote, NotificationType::warning,
                                               kNotTrustedNoteSeconds);
            co_return;
        }
        const std::optional<RunningApplication> frontmost = m_services.workspace->frontmostApplication();
        const bool terminal = frontmost && CursorPaster::isTerminal(frontmost->bundleID);
        const KeySynthesizer::Outcome outcome = co_await m_services.keys->pressPaste(
            terminal ? KeySynthesizer::PasteKeys::controlShiftV : KeySynthesizer::PasteKeys::controlV);
        if (outcome != KeySynthesizer::Outcome::sent) {
            qCInfo(lcCursorPaster) << "Paste: no paste keys sent;" << privateText(finalText) << "left on the clipboard";
            showKeysFailedNote();
            co_return;
        }
        const Clock::Instant pastedAt = m_services.clock->monotonicNow();
        qCInfo(lcCursorPaster).nospace() << "Paste: " << (terminal ? "Ctrl+Shift+V" : "Ctrl+V") << " posted ("
                                         << finalText.size() << " chars), restore in "
                                         << CursorPaster::kRestoreDelaySeconds
                                         << "s, savedOriginal=" << saved.has_value();
        if (saved) {
            ++m_pendingRestores;
            m_pendingOriginal = saved;
            watchRestore(generation, *saved, pastedAt);
        }
        trackLater(adjusted, CursorPaster::kRestoreDelaySeconds);
    }

    void watchRestore(quint64 generation, PasteboardContent saved, Clock::Instant pastedAt) {
        RestoreWatch& watch = m_watches.emplace_back();
        watch.generation = generation;
        watch.saved = std::move(saved);
        watch.pastedAt = pastedAt;
        RestoreWatch* pointer = &watch;
        watch.minimum =
            m_services.clock->schedule(Clock::seconds(CursorPaster::kRestoreDelaySeconds), m_context, [this, pointer] {
                pointer->minimumPassed = true;
                if (pointer->requested) {
                    restore(*pointer);
                }
            });
        watch.fallback = m_services.clock->schedule(Clock::seconds(CursorPaster::kRestoreWithoutRequestSeconds),
                                                    m_context, [this, pointer] { restore(*pointer); });
    }

    void onServed(quint64 generation) {
        for (RestoreWatch& watch : m_watches) {
            if (watch.generation == generation && !watch.done) {
                watch.requested = true;
                if (watch.minimumPassed) {
                    restore(watch);
                }
                return;
            }
        }
    }

    void onLost(quint64 generation) {
        if (generation == m_ownedGeneration) {
            m_ownedGeneration = 0;
        }
        for (RestoreWatch& watch : m_watches) {
            if (watch.generation == generation && !watch.done) {
                finish(watch, false);  // the user copied something: theirs stays
                return;
            }
        }
    }

    void restore(RestoreWatch& watch) {
        if (watch.done) {
            return;
        }
        const bool unchanged = m_ownedGeneration == watch.generation;
        if (unchanged) {
            m_ownedGeneration = m_services.pasteboard->own(watch.saved);
        }
        finish(watch, unchanged);
    }

    void finish(RestoreWatch& watch, bool restored) {
        watch.done = true;
        watch.minimum.cancel();
        watch.fallback.cancel();
        const double elapsed = std::chrono::duration<double>(m_services.clock->monotonicNow() - watch.pastedAt).count();
        if (restored) {
            qCInfo(lcCursorPaster).noquote()
                << QStringLiteral("Paste: clipboard restored after %1s").arg(elapsed, 0, 'f', 2);
        } else {
            qCInfo(lcCursorPaster).noquote()
                << QStringLiteral("Paste: clipboard restore SKIPPED after %1s - clipboard changed since the paste")
                       .arg(elapsed, 0, 'f', 2);
        }
        if (--m_pendingRestores <= 0) {
            m_pendingRestores = 0;
            m_pendingOriginal.reset();
        }
        m_watches.remove_if([](const RestoreWatch& each) { return each.done; });
    }

    CursorPaster::Services m_services;
    QObject* m_context = nullptr;
    std::deque<Request> m_queue;
    bool m_busy = false;

    std::optional<CursorContext::Cached> m_cachedContext;
    quint64 m_contextGeneration = 0;

    int m_pendingRestores = 0;
    std::optional<PasteboardContent> m_pendingOriginal;
    std::optional<QString> m_lastPastedText;
    quint64 m_lastPasteGeneration = 0;
    quint64 m_ownedGeneration = 0;
    std::list<RestoreWatch> m_watches;
};

std::unique_ptr<PasterEngine>& engineSlot() {
    static std::unique_ptr<PasterEngine> engine;
    return engine;
}

PasterEngine& engine() {
    std::unique_ptr<PasterEngine>& slot = engineSlot();
    if (!slot) {
        slot = std::make_unique<PasterEngine>(CursorPaster::Services::standard());
    }
    return *slot;
}

}  // namespace

CursorPaster::Services CursorPaster::Services::standard() {
    return {&KeySynthesizer::shared(),
            &Pasteboard::shared(),
            &Accessibility::shared(),
            &ApplicationWorkspace::shared(),
            &AppProfileManager::shared(),
            &UserDefaults::standard(),
            &Clock::system(),
            &NotificationManager::shared(),
            &CorrectionTracker::shared()};
}

void CursorPaster::install(const Services& services) {
    engineSlot() = std::make_unique<PasterEngine>(services);
}

void CursorPaster::pasteAtCursor(const QString& text, const std::optional<QString>& appBundleID) {
    engine().enqueue({text, appBundleID});
}

void CursorPaster::precomputeCursorContext(const std::optional<QString>& bundleID) {
    engine().precompute(bundleID);
}

void CursorPaster::clearCachedContext() {
    engine().clearContext();
}

const std::optional<CursorPaster::CachedContext>& CursorPaster::cachedContext() {
    return engine().cachedContext();
}

QString CursorPaster::adjustForCursorContext(const QString& text) {
    return CursorContext::adjust(text, engine().cachedContext());
}

bool CursorPaster::isBusy() {
    const std::unique_ptr<PasterEngine>& running = engineSlot();
    return running && running->isBusy();
}

void CursorPaster::prepareForQuit() {
    // Only a paster that ran can own anything.
    if (const std::unique_ptr<PasterEngine>& running = engineSlot()) {
        running->prepareForQuit();
    }
}

bool CursorPaster::isTerminal(const QString& bundleID) {
    // Desktop ids, Flatpak ids and window classes of the common terminal emulators, in lower case.
    static const QSet<QString> terminals{
        QStringLiteral("org.gnome.terminal"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("kgx"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("konsole"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("org.xfce.terminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("terminator"),
        QStringLiteral("tilix"),
        QStringLiteral("com.gexperts.tilix"),
        QStringLiteral("kitty"),
        QStringLiteral("alacritty"),
        QStringLiteral("org.alacritty.alacritty"),
        QStringLiteral("wezterm"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("foot"),
        QStringLiteral("footclient"),
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("urxvt"),
        QStringLiteral("rxvt"),
        QStringLiteral("st"),
        QStringLiteral("st-256color"),
        QStringLiteral("guake"),
        QStringLiteral("tilda"),
        QStringLiteral("yakuake"),
        QStringLiteral("org.kde.yakuake"),
        QStringLiteral("terminology"),
        QStringLiteral("sakura"),
        QStringLiteral("cool-retro-term"),
        QStringLiteral("deepin-terminal"),
        QStringLiteral("io.elementary.terminal"),
        QStringLiteral("com.raggesilver.blackbox"),
        QStringLiteral("org.codeberg.dnkl.foot"),
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("ghostty"),
        QStringLiteral("org.gnome.ptyxis"),
        QStringLiteral("ptyxis"),
        QStringLiteral("eterm"),
        QStringLiteral("hyper"),
        QStringLiteral("tabby"),
    };
    return terminals.contains(bundleID.toLower());
}
