#include "platform/desktop/x11/XTestKeySynthesizer.h"

#include "platform/base/SerialWorker.h"
#include "platform/desktop/Graphemes.h"
#include "platform/desktop/WorkerFuture.h"
#include "platform/desktop/x11/X11KeyTyper.h"

#include <memory>

namespace {

constexpr unsigned long kKeysymV = 0x76;  // XK_v

KeySynthesizer::Outcome outcomeOf(X11KeyTyper::Outcome outcome) {
    switch (outcome) {
    case X11KeyTyper::Outcome::sent:
        return KeySynthesizer::Outcome::sent;
    case X11KeyTyper::Outcome::modifiersHeld:
        return KeySynthesizer::Outcome::modifiersHeld;
    case X11KeyTyper::Outcome::unavailable:
        break;
    }
    return KeySynthesizer::Outcome::unavailable;
}

}  // namespace

XTestKeySynthesizer::XTestKeySynthesizer(QByteArray displayName, Reach reach)
    : m_typer(std::make_unique<X11KeyTyper>(displayName.isEmpty() ? nullptr : displayName.constData())),
      m_worker(std::make_unique<SerialWorker>()),
      m_reach(reach) {}

XTestKeySynthesizer::~XTestKeySynthesizer() {
    m_worker.reset();  // finishes what was asked before the connection goes
}

bool XTestKeySynthesizer::isAvailable() {
    return m_typer->isAvailable();
}

QFuture<bool> XTestKeySynthesizer::isCapsLockOn() {
    return runOnWorker<bool>(*m_worker, [typer = m_typer.get()] { return typer->isCapsLockOn(); });
}

QFuture<KeySynthesizer::Outcome> XTestKeySynthesizer::typeText(const QString& text) {
    return runOnWorker<Outcome>(*m_worker, [typer = m_typer.get(), characters = Graphemes::of(text)] {
        return outcomeOf(typer->typeCharacters(characters, std::chrono::milliseconds(kModifierWaitMs)));
    });
}

QFuture<KeySynthesizer::Outcome> XTestKeySynthesizer::pressPaste(PasteKeys keys) {
    return runOnWorker<Outcome>(*m_worker, [typer = m_typer.get(), keys] {
        return outcomeOf(typer->pressControlShortcut(kKeysymV, keys == PasteKeys::controlShiftV,
                                                     std::chrono::milliseconds(kModifierWaitMs)));
    });
}
