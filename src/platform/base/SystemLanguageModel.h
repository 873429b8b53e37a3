#pragma once

#include "platform/base/CancellationToken.h"
#include "platform/base/Result.h"

#include <QCoroTask>
#include <QString>

// The system's own on-device language model, where the desktop provides one: whether it can be used
// now, and one greedy generation (temperature 0) with instructions and a token limit. Linux desktops
// have no such facility yet, so the process's model reports `noFacility` and generates nothing; tests
// put a fake in its place.
class SystemLanguageModel {
public:
    enum class Availability {
        available,
        noFacility,         // the system has no built-in model at all
        deviceNotEligible,  // the hardware cannot run it
        notEnabled,         // the user has not switched it on
        modelNotReady,      // still being prepared (downloaded)
        otherReason,        // unavailable for a reason this layer does not know
    };

    struct GenerationError {
        QString description;
    };
    using Generation = Result<QString, GenerationError>;

    virtual ~SystemLanguageModel() = default;

    virtual Availability availability() const = 0;
    // One generation for `input`: the reply, or why it failed. A cancelled generation may end early with
    // either; the caller has stopped listening by then.
    virtual QCoro::Task<Generation> respond(QString input, QString instructions, int maxTokens,
                                            CancellationToken cancel) = 0;

    // The process's model: on Linux the one that reports `noFacility`.
    static SystemLanguageModel& system();
};
