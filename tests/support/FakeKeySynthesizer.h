#pragma once

#include "platform/desktop/KeySynthesizer.h"

#include <QFuture>
#include <QStringList>

#include <functional>

// Records what would be typed or pressed, with the outcome and lock state a test sets.
class FakeKeySynthesizer final : public KeySynthesizer {
public:
    bool available = true;
    Reach reaches = Reach::everyProgram;
    bool clipboardReaches = true;
    bool capsLock = false;
    Outcome outcome = Outcome::sent;
    QStringList typed;
    QList<PasteKeys> pastes;
    // What happens while the paste keys go out, before their press is reported done.
    std::function<void()> whilePasting;

    bool isAvailable() override { return available; }
    Reach reach() const override { return reaches; }
    bool clipboardReachesFocusedProgram() const override { return clipboardReaches; }
    QFuture<bool> isCapsLockOn() override { return QtFuture::makeReadyFuture(capsLock); }
    QFuture<Outcome> typeText(const QString& text) override {
        if (outcome == Outcome::sent) {
            typed << text;
        }
        return QtFuture::makeReadyFuture(outcome);
    }
    QFuture<Outcome> pressPaste(PasteKeys keys) override {
        if (outcome == Outcome::sent) {
            pastes << keys;
        }
        if (whilePasting) {
            whilePasting();
        }
        return QtFuture::makeReadyFuture(outcome);
    }
};
