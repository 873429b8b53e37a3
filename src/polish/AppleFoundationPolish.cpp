/*
 * Races one generation against a deadline through a shared `FirstResult`: whichever side calls
 * `resume` first settles the outcome, and the coroutine waiting on it returns that. The generation
 * runs detached and may outlive the call, so it holds its own texts and a share of the result. The
 * model it holds only by reference, so the model must live until the generation ends.
 */
#include "polish/AppleFoundationPolish.h"

#include "platform/base/CancellationToken.h"
#include "platform/base/Clock.h"
#include "platform/base/FirstResult.h"
#include "platform/base/SystemLanguageModel.h"

namespace {

using Outcome = AppleFoundationPolish::Outcome;

// The generation as a task of its own, not a child of the caller: it runs on after losing the race
// until the model finishes or honours the cancellation, and its value is then dropped.
QCoro::Task<> generate(std::shared_ptr<FirstResult<Outcome>> first, SystemLanguageModel& model, QString input,
                       QString instructions, int maxTokens, CancellationToken cancel) {
    auto generation = model.respond(std::move(input), std::move(instructions), maxTokens, cancel);
    const SystemLanguageModel::Generation result = co_await generation;
    first->resume(result.ok() ? Outcome::reply(result.value()) : Outcome::failure(result.error().description));
}

}  // namespace

QCoro::Task<Outcome> AppleFoundationPolish::polish(QString input, QString instructions, int maxTokens,
                                                   double deadlineSeconds, SystemLanguageModel& model, Clock& clock) {
    // Only a missing facility ends the call here. In the other unavailable states the model is
    // still asked, and its error comes back as the failure.
    if (model.availability() == SystemLanguageModel::Availability::noFacility) {
        co_return Outcome::failure(QStringLiteral("requires a built-in system model, which Linux does not have"));
    }

    auto first = FirstResult<Outcome>::make();
    CancellationToken generationCancel;
    ScheduledCall deadline =
        clock.schedule(Clock::seconds(deadlineSeconds), nullptr, [first, generationCancel, deadlineSeconds]() mutable {
            // `resume` tells whether this call settled the race, so a generation that has already
            // answered is not cancelled.
            if (first->resume(Outcome::deadline(deadlineSeconds))) {
                generationCancel.cancel();
            }
        });
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. The deadline is already scheduled by then, so the time the start takes counts
    // against it.
    generate(first, model, std::move(input), std::move(instructions), maxTokens, generationCancel);

    Outcome outcome = co_await FirstResult<Outcome>::wait(first);
    // A reply that came first leaves nothing for the deadline to do.
    deadline.cancel();
    co_return outcome;
}

std::optional<AppleFoundationPolish::Unavailability> AppleFoundationPolish::unavailability(
    const SystemLanguageModel& model) {
    // There is no default case, so a compiler can warn when the model gains a state that is not
    // mapped here.
    switch (model.availability()) {
    case SystemLanguageModel::Availability::available:
        return std::nullopt;
    case SystemLanguageModel::Availability::noFacility:
        return Unavailability::systemTooOld;
    case SystemLanguageModel::Availability::deviceNotEligible:
        return Unavailability::deviceNotEligible;
    case SystemLanguageModel::Availability::notEnabled:
        return Unavailability::appleIntelligenceNotEnabled;
    case SystemLanguageModel::Availability::modelNotReady:
    case SystemLanguageModel::Availability::otherReason:
        break;
    }
    return Unavailability::modelNotReady;
}
