#pragma once

#include "platform/desktop/KeySynthesizer.h"

#include <QByteArray>

#include <memory>

class SerialWorker;
class X11KeyTyper;

// KeySynthesizer over XTest: an X11KeyTyper on a worker thread of its own, which exists only while
// there is something to send.
class XTestKeySynthesizer final : public KeySynthesizer {
public:
    // `displayName` empty: $DISPLAY. `reach`: x11Programs on the X server of a Wayland desktop.
    explicit XTestKeySynthesizer(QByteArray displayName = {}, Reach reach = Reach::everyProgram);
    ~XTestKeySynthesizer() override;

    bool isAvailable() override;
    Reach reach() const override { return m_reach; }
    QFuture<bool> isCapsLockOn() override;
    QFuture<Outcome> typeText(const QString& text) override;
    QFuture<Outcome> pressPaste(PasteKeys keys) override;

private:
    std::unique_ptr<X11KeyTyper> m_typer;
    std::unique_ptr<SerialWorker> m_worker;
    Reach m_reach;
};
