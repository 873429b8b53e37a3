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

#include <QApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QInputMethodQueryEvent>
#include <QSet>
#include <QWidget>

#include <deque>
#include <list>

QUELVOX_LOGGING_CATEGORY(lcCursorPaster, "CursorPaster")

namespace {

const QString kUseClipboardPaste = QStringLiteral("UseClipboardPaste");
const QString kAutoLearnCorrections = QStringLiteral("AutoLearnCorrections");

constexpr double kCopiedNoteSeconds = 3.0;
constexpr double kNotTrustedNoteSeconds = 5.0;
constexpr double kNotTypedNoteSeconds = 6.0;
// A popup of ours that held the keyboard lets go of it when it closes; the program under it has the
// keys again by then.
constexpr double kPopupReleaseSeconds = 0.05;
// The window manager gives the keyboard to a program we brought forward within this; a program that
// is not in front by then is not typed into.
constexpr double kActivationWaitSeconds = 1.0;
constexpr double kActivationPollSeconds = 0.05;

struct Request {
    QString text;
    std::optional<QString> appBundleID;
    CursorPaster::Context context = CursorPaster::Context::fromRecordingStart;
};

// One clipboard restore waiting for its moment. After our own Ctrl+V the program asks for the text at
// once; a text handed over for the user to paste (`handOff`) waits for the user's paste, which can be a
// while.
struct RestoreWatch {
    quint64 generation = 0;
    PasteboardContent saved;
    Clock::Instant pastedAt{};
    bool handOff = false;
    bool minimumPassed = false;
    bool requested = false;
    bool done = false;
    ScheduledCall minimum;
    ScheduledCall fallback;
};

bool isOwnProcess(const RunningApplication& application) {
    return application.processIdentifier == QCoreApplication::applicationPid();
}

// Whether the keyboard focus of our own windows is in a field that takes text (the wizard's try-it
// field): only there may a dictation be typed into Quelvox itself.
bool ownTextFieldHasFocus() {
    QObject* focus = QGuiApplication::focusObject();
    if (focus == nullptr) {
        return false;
    }
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImReadOnly);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool() && !query.value(Qt::ImReadOnly).toBool();
}

// Our popups (the tray's) grab the keyboard while open: whatever is typed would land in them.
bool closeOwnPopups() {
    bool closed = false;
    for (int guard = 0; guard < 8; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr) {
            break;
        }
        popup->close();
        closed = true;
    }
    return closed;
}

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
        m_pastedSinceStart = false;
        ++m_contextGeneration;  // a read still under way belongs to an earlier recording
        // Where the user works when a recording starts: the dictation goes back there should one of our
        // windows have taken the focus meanwhile. A recording started in our own window has none: the
        // program of an earlier recording is not where the user is now.
        m_userProgram = m_services.workspace->frontmostApplication();
        if (m_userProgram && isOwnProcess(*m_userProgram)) {
            m_userProgram.reset();
        }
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
        logContext(*m_cachedContext);
    }

    static void logContext(const CursorContext::Cached& context) {
        qCInfo(lcCursorPaster).nospace() << "SmartInsert context: before=" << CursorContext::name(context.before)
                                         << " after=" << CursorContext::name(context.after)
                                         << " punctBefore=" << context.punctBefore
                                         << " nextIsSpace=" << context.nextIsSpace
                                         << " wordBefore=" << context.wordBefore;
    }

    // The context read at the recording start describes the field until a paste goes into it; after that
    // (a re-paste, a retry) the cursor has moved on, and the field in front now is read afresh.
    QCoro::Task<std::optional<CursorContext::Cached>> contextForPaste(CursorPaster::Context wanted) {
        const bool fresh = wanted == CursorPaster::Context::readNow || m_pastedSinceStart;
        m_pastedSinceStart = true;
        if (!fresh) {
            co_return m_cachedContext;
        }
        const std::optional<RunningApplication> front = m_services.workspace->frontmostApplication();
        if (!front || isOwnProcess(*front)) {
            co_return std::nullopt;
        }
        const FocusedElement focus = co_await m_services.accessibility->focusedElement(front->processIdentifier);
        if (!focus.element || focus.isPassword || !focus.hasText) {
            co_return std::nullopt;
        }
        const AccessibleField field =
            co_await m_services.accessibility->readField(focus.element, CursorContext::kMaxCharacters);
        if (field.isPassword) {
            co_return std::nullopt;
        }
        const CursorContext::Cached context = CursorContext::cached(field, CursorContext::isBrowser(front->bundleID));
        logContext(context);
        co_return context;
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

    // The text cannot be typed where the user works: it waits on the clipboard for the user to paste,
    // and what the user had there comes back after that paste (or after a while without one).
    QCoro::Task<> leaveOnClipboard(const QString& text, const char* why, const QString& note, double seconds) {
        const Pasteboard::Read read = co_await m_services.pasteboard->readClipboard(Pasteboard::Limits{});
        std::optional<PasteboardContent> saved;
        if (!read.content.isEmpty()) {
            saved = read.content;  // all of it, or what could be read in time
        }
        handOff(text, std::move(saved), read.ownGeneration);
        qCInfo(lcCursorPaster) << "Paste: left" << privateText(text) << "on the clipboard:" << why;
        m_services.notes->showNotification(note, NotificationType::warning, seconds);
    }

    QCoro::Task<> leaveOnClipboard(const QString& text, const char* why) {
        if (m_services.keys->isAvailable()) {
            co_await leaveOnClipboard(text, why, CursorPaster::kCopiedNote, kCopiedNoteSeconds);
        } else {
            co_await leaveOnClipboard(text, why, CursorPaster::kNotTrustedNote, kNotTrustedNoteSeconds);
        }
    }

    // Owns the text for the user to paste by hand, keeping `saved` to give back.
    void handOff(const QString& text, std::optional<PasteboardContent> saved, quint64 readGeneration) {
        saved = savedAcrossSeries(std::move(saved), readGeneration);
        keepForRestore(ownText(text), saved, m_services.clock->monotonicNow(), true);
    }

    quint64 ownText(const QString& text) {
        const quint64 generation = m_services.pasteboard->own(ClipboardManager::content(text, true));
        m_ownedGeneration = generation;
        m_lastPasteGeneration = generation;
        m_lastPastedText = text;
        return generation;
    }

    void keepForRestore(quint64 generation, const std::optional<PasteboardContent>& saved, Clock::Instant pastedAt,
                        bool handOff) {
        if (!saved) {
            return;
        }
        ++m_pendingRestores;
        m_pendingOriginal = saved;
        watchRestore(generation, *saved, pastedAt, handOff);
    }

    // Pastes in quick succession: the clipboard still holds our previous paste, whose restore has not
    // run; what comes back at the end is what the user had before the first of them.
    std::optional<PasteboardContent> savedAcrossSeries(std::optional<PasteboardContent> saved,
                                                       quint64 readGeneration) const {
        if (saved && saved->isEmpty()) {
            saved.reset();
        }
        if (m_pendingRestores >= 1 && saved && readGeneration != 0 && readGeneration == m_lastPasteGeneration) {
            return m_pendingOriginal;
        }
        return saved;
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

    enum class Destination { userProgram, ownTextField, nowhere, noFocus };

    // Makes sure the keys go where the user works and never into a window of ours that takes no text:
    // our popups let go of the keyboard, and where one of our windows is in front without a text field
    // in focus, the program the user worked in at the recording start comes forward again.
    QCoro::Task<Destination> reachUserProgram() {
        const bool closedPopups = closeOwnPopups();
        if (closedPopups) {
            co_await m_services.clock->sleep(Clock::seconds(kPopupReleaseSeconds));
        }
        const ApplicationWorkspace::KeyboardFocus focus = m_services.workspace->keyboardFocus();
        const std::optional<RunningApplication>& front = focus.application;
        if (front && !isOwnProcess(*front)) {
            co_return Destination::userProgram;
        }
        if (front && ownTextFieldHasFocus()) {
            co_return Destination::ownTextField;
        }
        if (!front && !(closedPopups && m_userProgram)) {
            if (focus.holder == ApplicationWorkspace::KeyboardFocus::Holder::nobody) {
                qCInfo(lcCursorPaster) << "Paste: no program has the keyboard focus";
                co_return Destination::noFocus;
            }
            co_return Destination::userProgram;  // the desktop cannot tell who is in front: the keys go where they go
        }
        // Our window is in front, or the focus went nowhere as our popup closed.
        if (!m_userProgram || !m_services.workspace->activate(*m_userProgram)) {
            qCInfo(lcCursorPaster) << "Paste: our own window is in front and no program to go back to";
            co_return Destination::nowhere;
        }
        for (double waited = 0; waited < kActivationWaitSeconds; waited += kActivationPollSeconds) {
            const std::optional<RunningApplication> now = m_services.workspace->frontmostApplication();
            if (now && !isOwnProcess(*now)) {
                qCInfo(lcCursorPaster) << "Paste: our own window was in front; back to" << now->bundleID;
                co_return now->processIdentifier == m_userProgram->processIdentifier ? Destination::userProgram
                                                                                     : Destination::nowhere;
            }
            co_await m_services.clock->sleep(Clock::seconds(kActivationPollSeconds));
        }
        qCInfo(lcCursorPaster) << "Paste: the program the user worked in did not come forward";
        co_return Destination::nowhere;
    }

    QCoro::Task<> paste(Request request) {
        qCInfo(lcCursorPaster).nospace() << "Paste begun: " << request.text.size() << " chars";
        const Destination destination = co_await reachUserProgram();
        AppProfileManager& profiles = *m_services.profiles;
        const bool trailingSpace = profiles.effectiveTrailingSpace(request.appBundleID);
        QString adjusted = request.text;
        bool spaceFollows = false;
        bool spaceBefore = false;
        if (profiles.effectiveSmartInsert(request.appBundleID)) {
            const std::optional<CursorContext::Cached> context = co_await contextForPaste(request.context);
            adjusted = CursorContext::adjust(request.text, context);
            spaceFollows = context && context->nextIsSpace;
            spaceBefore = CursorContext::needsLeadingSpace(adjusted, context);
        }
        QString finalText = trailingSpace && !spaceFollows ? adjusted + QLatin1Char(' ') : adjusted;
        if (spaceBefore) {
            finalText.prepend(QLatin1Char(' '));
        }
        if (destination == Destination::nowhere) {
            co_await leaveOnClipboard(finalText, "our own window had the focus", CursorPaster::kOwnWindowNote,
                                      kNotTypedNoteSeconds);
            co_return;
        }
        if (destination == Destination::noFocus) {
            co_await leaveOnClipboard(finalText, "no program had the focus", CursorPaster::kNoFocusNote,
                                      kNotTypedNoteSeconds);
            co_return;
        }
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
            co_await leaveOnClipboard(finalText, outcome == KeySynthesizer::Outcome::modifiersHeld
                                                     ? "a modifier stayed down"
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
        if (verdict == InputTrust::Verdict::outOfReach) {
            // A program of the Wayland desktop itself: the user pastes, and the text stays for that.
            handOff(finalText, std::move(saved), read.ownGeneration);
            qCInfo(lcCursorPaster) << "Paste: our keys do not reach the focused program on this desktop;"
                                   << privateText(finalText) << "left on the clipboard";
            m_services.notes->showNotification(CursorPaster::kCopiedNote, NotificationType::warning,
                                               kCopiedNoteSeconds);
            co_return;
        }
        if (!trusted) {
            handOff(finalText, std::move(saved), read.ownGeneration);
            qCInfo(lcCursorPaster) << "Paste: keys cannot reach the focused program;" << privateText(finalText)
                                   << "left on the clipboard";
            m_services.notes->showNotification(CursorPaster::kNotTrustedNote, NotificationType::warning,
                                               kNotTrustedNoteSeconds);
            co_return;
        }
        saved = savedAcrossSeries(std::move(saved), read.ownGeneration);
        const quint64 generation = ownText(finalText);

        const std::optional<RunningApplication> frontmost = m_services.workspace->frontmostApplication();
        const bool terminal = frontmost && CursorPaster::isTerminal(frontmost->bundleID);
        const KeySynthesizer::Outcome outcome = co_await m_services.keys->pressPaste(
            terminal ? KeySynthesizer::PasteKeys::controlShiftV : KeySynthesizer::PasteKeys::controlV);
        if (outcome != KeySynthesizer::Outcome::sent) {
            qCInfo(lcCursorPaster) << "Paste: no paste keys sent;" << privateText(finalText) << "left on the clipboard";
            keepForRestore(generation, saved, m_services.clock->monotonicNow(), true);
            showKeysFailedNote();
            co_return;
        }
        const Clock::Instant pastedAt = m_services.clock->monotonicNow();
        qCInfo(lcCursorPaster).nospace() << "Paste: " << (terminal ? "Ctrl+Shift+V" : "Ctrl+V") << " posted ("
                                         << finalText.size() << " chars), restore in "
                                         << CursorPaster::kRestoreDelaySeconds
                                         << "s, savedOriginal=" << saved.has_value();
        keepForRestore(generation, saved, pastedAt, false);
        trackLater(adjusted, CursorPaster::kRestoreDelaySeconds);
    }

    void watchRestore(quint64 generation, PasteboardContent saved, Clock::Instant pastedAt, bool handOff) {
        RestoreWatch& watch = m_watches.emplace_back();
        watch.generation = generation;
        watch.saved = std::move(saved);
        watch.pastedAt = pastedAt;
        watch.handOff = handOff;
        RestoreWatch* pointer = &watch;
        if (!handOff) {
            watch.minimum = scheduleMinimum(pointer);
            // A quick program asks while the keys are still going out, before there was a watch to tell.
            watch.requested = m_servedUnwatched == generation;
        }
        watch.fallback =
            m_services.clock->schedule(Clock::seconds(handOff ? CursorPaster::kHandOffRestoreSeconds
                                                              : CursorPaster::kRestoreWithoutRequestSeconds),
                                       m_context, [this, pointer] { restore(*pointer); });
    }

    ScheduledCall scheduleMinimum(RestoreWatch* watch) {
        return m_services.clock->schedule(Clock::seconds(CursorPaster::kRestoreDelaySeconds), m_context, [this, watch] {
            watch->minimumPassed = true;
            if (watch->requested) {
                restore(*watch);
            }
        });
    }

    void onServed(quint64 generation) {
        for (RestoreWatch& watch : m_watches) {
            if (watch.generation == generation && !watch.done) {
                if (watch.handOff && !watch.requested) {
                    // The user pasted the text: theirs comes back once that paste has had its moment.
                    watch.minimum = scheduleMinimum(&watch);
                }
                watch.requested = true;
                if (watch.minimumPassed) {
                    restore(watch);
                }
                return;
            }
        }
        m_servedUnwatched = generation;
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
    bool m_pastedSinceStart = false;  // a paste went in since the context was read: the cursor has moved
    quint64 m_contextGeneration = 0;
    std::optional<RunningApplication> m_userProgram;

    int m_pendingRestores = 0;
    std::optional<PasteboardContent> m_pendingOriginal;
    std::optional<QString> m_lastPastedText;
    quint64 m_lastPasteGeneration = 0;
    quint64 m_ownedGeneration = 0;
    quint64 m_servedUnwatched = 0;  // the last content asked for before its restore was being watched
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

void CursorPaster::uninstall() {
    engineSlot().reset();
}

void CursorPaster::pasteAtCursor(const QString& text, const std::optional<QString>& appBundleID, Context context) {
    engine().enqueue({text, appBundleID, context});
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
