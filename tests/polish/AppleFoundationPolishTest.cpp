/*
 * Checks how AppleFoundationPolish::polish settles the race between a model's reply and a
 * deadline. A test scripts the fake model, starts the task through race() and moves the fake clock
 * that model and deadline share, so no real time passes. The outcome stays empty until one side
 * wins, then holds text, timedOut or failed. The remaining tests cover how the model's
 * availability turns into a reason for not using it, and that a model without a facility fails
 * before being asked.
 */
#include "platform/base/SystemLanguageModel.h"
#include "polish/AppleFoundationPolish.h"
#include "polish/PolishBackendDetector.h"
#include "support/FakeClock.h"
#include "support/FakeSystemLanguageModel.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

// The built-in model's generation raced against its deadline, with a scripted model on a fake clock, and
// what the system's own (absent) model reports on Linux.

namespace {

using Outcome = AppleFoundationPolish::Outcome;
using Availability = SystemLanguageModel::Availability;

class AppleFoundationPolishTest : public ::testing::Test {
protected:
    // The clock has to be declared before the model, because members are built in this order and
    // the model's initializer takes the clock.
    FakeClock m_clock;
    FakeSystemLanguageModel m_model{m_clock};

    // Script the model before calling this, as the tests do. The returned holder stays empty until
    // the task has finished.
    auto race(double deadline) {
        return startTask(AppleFoundationPolish::polish(QStringLiteral("send it now"), QStringLiteral("rules"), 96,
                                                       deadline, m_model, m_clock));
    }
};

}  // namespace

TEST_F(AppleFoundationPolishTest, AReplyBeforeTheDeadlineWins) {
    m_model.replySeconds = 2;
    m_model.reply = QStringLiteral(" Send it now. ");
    auto outcome = race(6);
    // 1.9 seconds are just short of the scripted 2, and the next 0.1 brings the reply, well before
    // the deadline of 6.
    m_clock.advanceSeconds(1.9);
    EXPECT_FALSE(outcome->has_value());
    m_clock.advanceSeconds(0.1);
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ((*outcome)->kind, Outcome::Kind::text);
    EXPECT_EQ((*outcome)->text, QStringLiteral(" Send it now. "));  // untrimmed
    EXPECT_EQ(m_model.input, QStringLiteral("send it now"));
    EXPECT_EQ(m_model.instructions, QStringLiteral("rules"));
    EXPECT_EQ(m_model.maxTokens, 96);
    // Nothing is left waiting on the clock once the reply is in.
    EXPECT_EQ(m_clock.pendingCount(), 0U);
}

TEST_F(AppleFoundationPolishTest, ASlowGenerationLosesAtTheDeadlineAndIsCancelled) {
    m_model.replySeconds = 20;
    auto outcome = race(6);
    // 5.9 and 0.1 seconds add up to the deadline of 6, while the reply would need 20.
    m_clock.advanceSeconds(5.9);
    EXPECT_FALSE(outcome->has_value());
    m_clock.advanceSeconds(0.1);
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ((*outcome)->kind, Outcome::Kind::timedOut);
    // A timeout carries the deadline it missed, in seconds.
    EXPECT_DOUBLE_EQ((*outcome)->seconds, 6);
    // The cancellation may reach the model through queued work, so the queue is emptied before the
    // model's flags are read.
    FakeClock::flushQueuedWork();
    EXPECT_TRUE(m_model.cancelled);
    EXPECT_FALSE(m_model.finished);
}

TEST_F(AppleFoundationPolishTest, AFailingGenerationGivesItsDescription) {
    m_model.replySeconds = 1;
    m_model.failure = QStringLiteral("context window exceeded");
    auto outcome = race(6);
    m_clock.advanceSeconds(1);
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ((*outcome)->kind, Outcome::Kind::failed);
    // `text` serves two kinds: the reply when the kind is text, the error's description when it is
    // failed.
    EXPECT_EQ((*outcome)->text, QStringLiteral("context window exceeded"));
}

TEST_F(AppleFoundationPolishTest, UnavailabilityFollowsTheModelsReason) {
    using U = AppleFoundationPolish::Unavailability;
    // An empty optional means that the model can be used. An unknown reason is reported as
    // modelNotReady, so two availabilities share that result.
    const std::vector<std::pair<Availability, std::optional<U>>> cases = {
        {Availability::available, std::nullopt},
        {Availability::noFacility, U::systemTooOld},
        {Availability::deviceNotEligible, U::deviceNotEligible},
        {Availability::notEnabled, U::appleIntelligenceNotEnabled},
        {Availability::modelNotReady, U::modelNotReady},
        {Availability::otherReason, U::modelNotReady},
    };
    for (const auto& [availability, unavailability] : cases) {
        m_model.state = availability;
        EXPECT_EQ(AppleFoundationPolish::unavailability(m_model), unavailability) << static_cast<int>(availability);
        // The detector has to agree with the mapping: available exactly when no reason is given.
        EXPECT_EQ(PolishBackendDetector::appleIntelligenceAvailable(m_model), !unavailability.has_value());
    }
}

TEST_F(AppleFoundationPolishTest, LinuxHasNoBuiltInModelAndFailsAtOnce) {
    SystemLanguageModel& system = SystemLanguageModel::system();
    EXPECT_EQ(AppleFoundationPolish::unavailability(system), AppleFoundationPolish::Unavailability::systemTooOld);
    EXPECT_FALSE(PolishBackendDetector::appleIntelligenceAvailable());

    // race() would use the fake model, so the task is started here with the system's. The clock is
    // not advanced, so the failure has to come without any waiting.
    auto outcome = startTask(
        AppleFoundationPolish::polish(QStringLiteral("send it now"), QStringLiteral("rules"), 96, 6, system, m_clock));
    FakeClock::flushQueuedWork();
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ((*outcome)->kind, Outcome::Kind::failed);
    // No deadline timer may be left behind by a refusal.
    EXPECT_EQ(m_clock.pendingCount(), 0U);

    // Even a fake model that reports no facility is never asked.
    m_model.state = Availability::noFacility;
    auto refused = race(6);
    FakeClock::flushQueuedWork();
    ASSERT_TRUE(refused->has_value());
    EXPECT_EQ((*refused)->kind, Outcome::Kind::failed);
    EXPECT_EQ(m_model.calls, 0);
}
