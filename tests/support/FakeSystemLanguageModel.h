#pragma once

#include "platform/base/Clock.h"
#include "platform/base/SystemLanguageModel.h"

#include <optional>

// A built-in model that answers after a scripted time on the test's clock, or fails, and writes down what
// it was asked and whether it was told to stop.
class FakeSystemLanguageModel final : public SystemLanguageModel {
public:
    explicit FakeSystemLanguageModel(Clock& clock) : m_clock(clock) {}

    // --- Script.
    Availability state = Availability::available;
    double replySeconds = 2;
    QString reply = QStringLiteral("Reply.");
    std::optional<QString> failure;  // the generation throws this after replySeconds

    // --- What happened.
    int calls = 0;
    QString input;
    QString instructions;
    int maxTokens = 0;
    bool cancelled = false;  // asked to stop before it finished
    bool finished = false;

    Availability availability() const override { return state; }

    QCoro::Task<Generation> respond(QString text, QString given, int tokens, CancellationToken cancel) override {
        ++calls;
        input = text;
        instructions = given;
        maxTokens = tokens;
        const bool ranToEnd = co_await m_clock.sleep(Clock::seconds(replySeconds), cancel);
        if (!ranToEnd) {
            cancelled = true;
            co_return GenerationError{QStringLiteral("cancelled")};
        }
        finished = true;
        if (failure) {
            co_return GenerationError{*failure};
        }
        co_return Generation(QString(reply));  // a copy: co_return moves from an lvalue
    }

private:
    Clock& m_clock;
};
