#include "platform/desktop/x11/XTestKeySynthesizer.h"

#include "platform/base/SerialWorker.h"
#include "platform/desktop/x11/X11KeyTyper.h"

#include <QPromise>
#include <QTextBoundaryFinder>

#include <memory>

namespace {

constexpr unsigned long kKeysymV = 0x76;  // XK_v

std::vector<std::u32string> charactersOf(const QString& text) {
    std::vector<std::u32string> characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        const QList<uint> codePoints = text.mid(start, end - start).toUcs4();
        characters.emplace_back(codePoints.cbegin(), codePoints.cend());
        start = end;
    }
    return characters;
}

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

template <typename T, typename Job>
QFuture<T> runOn(SerialWorker& worker, Job job) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    worker.post([promise, job = std::move(job)] {
        promise->addResult(job());
        promise->finish();
    });
    return future;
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
    return runOn<bool>(*m_worker, [typer = m_typer.get()] { return typer->isCapsLockOn(); });
}

QFuture<KeySynthesizer::Outcome> XTestKeySynthesizer::typeText(const QString& text) {
    return runOn<Outcome>(*m_worker, [typer = m_typer.get(), characters = charactersOf(text)] {
        return outcomeOf(typer->typeCharacters(characters, std::chrono::milliseconds(kModifierWaitMs)));
    });
}

QFuture<KeySynthesizer::Outcome> XTestKeySynthesizer::pressPaste(PasteKeys keys) {
    return runOn<Outcome>(*m_worker, [typer = m_typer.get(), keys] {
        return outcomeOf(typer->pressControlShortcut(kKeysymV, keys == PasteKeys::controlShiftV,
                                                     std::chrono::milliseconds(kModifierWaitMs)));
    });
}
