/*
 * Turns requests for text and paste keys into tasks for a serial worker, so that calls into the
 * typer do not overlap. Each task holds a bare pointer to the typer, so the worker has to finish
 * before the typer is destroyed, which the destructor sees to. Typing and pasting hand back
 * futures, while the first isAvailable() waits for its answer.
 */
#include "platform/desktop/wayland/VirtualKeyboardSynthesizer.h"

#include "platform/base/SerialWorker.h"
#include "platform/desktop/Graphemes.h"
#include "platform/desktop/WorkerFuture.h"
#include "platform/desktop/wayland/WaylandKeyTyper.h"

namespace {

constexpr std::uint32_t kKeysymV = 0x76;  // XKB_KEY_v

KeySynthesizer::Outcome outcomeOf(WaylandKeyTyper::Outcome outcome) {
    return outcome == WaylandKeyTyper::Outcome::sent ? KeySynthesizer::Outcome::sent
                                                     : KeySynthesizer::Outcome::unavailable;
}

}  // namespace

VirtualKeyboardSynthesizer::VirtualKeyboardSynthesizer(QByteArray display, bool waylandClipboard)
    : m_typer(std::make_unique<WaylandKeyTyper>(display.isEmpty() ? nullptr : display.constData())),
      m_worker(std::make_unique<SerialWorker>()),
      m_waylandClipboard(waylandClipboard) {}

VirtualKeyboardSynthesizer::~VirtualKeyboardSynthesizer() {
    m_worker.reset();  // finishes what was asked before the connection goes
}

// Blocks the caller until the worker has answered; later calls return the stored value.
bool VirtualKeyboardSynthesizer::isAvailable() {
    // Asked once, on the worker that owns the connection; a compositor keeps its protocols for the session.
    if (!m_available) {
        m_available = runOnWorker<bool>(*m_worker, [typer = m_typer.get()] { return typer->isAvailable(); }).result();
    }
    return *m_available;
}

QFuture<bool> VirtualKeyboardSynthesizer::isCapsLockOn() {
    return QtFuture::makeReadyFuture(false);
}

QFuture<KeySynthesizer::Outcome> VirtualKeyboardSynthesizer::typeText(const QString& text) {
    // The text is split here, on the caller's thread, so the task owns its characters and does not
    // depend on `text` living on.
    return runOnWorker<Outcome>(*m_worker, [typer = m_typer.get(), characters = Graphemes::of(text)] {
        return outcomeOf(typer->typeCharacters(characters));
    });
}

QFuture<KeySynthesizer::Outcome> VirtualKeyboardSynthesizer::pressPaste(PasteKeys keys) {
    return runOnWorker<Outcome>(*m_worker, [typer = m_typer.get(), keys] {
        return outcomeOf(typer->pressControlShortcut(kKeysymV, keys == PasteKeys::controlShiftV));
    });
}
