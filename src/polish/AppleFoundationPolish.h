#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class Clock;
class SystemLanguageModel;

// Polish with the system's built-in language model: one generation raced against a deadline, so the
// caller always has an answer by then, and the reason the model cannot be used. Linux has no such model
// yet (the platform layer reports none), so here `unavailability()` is `systemTooOld` and `polish`
// fails at once; the race is the same for any model the layer reports.
class AppleFoundationPolish {
public:
    AppleFoundationPolish() = delete;

    struct Outcome {
        enum class Kind { text, failed, timedOut };
        Kind kind = Kind::failed;
        QString text;        // the reply, untrimmed (text); why it failed (failed)
        double seconds = 0;  // the deadline that ran out first (timedOut)

        static Outcome reply(QString text) { return {Kind::text, std::move(text), 0}; }
        static Outcome failure(QString description) { return {Kind::failed, std::move(description), 0}; }
        static Outcome deadline(double seconds) { return {Kind::timedOut, {}, seconds}; }
    };

    enum class Unavailability {
        systemTooOld,  // no built-in model on this system at all
        deviceNotEligible,
        appleIntelligenceNotEnabled,
        modelNotReady,  // still preparing, or any reason the system does not name
    };

    // Runs one generation of `input` with `instructions` and at most `maxTokens` tokens and returns the
    // first of its outcome and `deadlineSeconds`; a generation that loses is asked to cancel and its late
    // result is dropped. Cancelling the caller does not end the race.
    static QCoro::Task<Outcome> polish(QString input, QString instructions, int maxTokens, double deadlineSeconds,
                                       SystemLanguageModel& model, Clock& clock);

    // None when the model can be used now.
    static std::optional<Unavailability> unavailability(const SystemLanguageModel& model);
};
