#include "cleanup/CorrectionTracker.h"

#include "cleanup/WordReplacement.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "support/FakeAccessibility.h"
#include "support/FakeApplicationWorkspace.h"
#include "support/FakeClock.h"
#include "support/FakeCorrectionPresenter.h"
#include "support/LogCapture.h"
#include "support/MemoryStore.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The tracker's rules with fake programs and a fake clock: what is captured, when a paste is checked,
// what is proposed and stored, and which capture a check may forget.

namespace {

constexpr qint64 kPid = 5151;
const QString kApp = QStringLiteral("org.example.Editor");

class CorrectionTrackerTest : public ::testing::Test {
protected:
    CorrectionTrackerTest() : tracker({accessibility, workspace, clock, [] { return true; }, &presenter}) {
        store = openMemoryStore({WordReplacement::schema()});
        workspace.frontmost = FakeApplicationWorkspace::app(kApp, QStringLiteral("Editor"), kPid);
        tracker.setStoredModelContext(&store->mainContext());
    }

    ModelContext& context() { return store->mainContext(); }

    AccessibleElementRef capture(const QString& text = QString(), qint64 pid = kPid) {
        const AccessibleElementRef element = accessibility.addTextField(pid, text, text.size());
        tracker.captureFocusedElement();
        clock.advanceSeconds(CorrectionTracker::kCaptureDelaySeconds);
        FakeClock::flushQueuedWork();
        return element;
    }
    void check() {
        tracker.checkForCorrections(context());
        FakeClock::flushQueuedWork();
    }
    QStringList learnedRules() {
        QStringList rules;
        const auto fetched = context().fetch<WordReplacement>();
        for (const WordReplacement* rule : fetched.value()) {
            rules << rule->originalText() + QStringLiteral("=") + rule->replacementText() +
                         (rule->source() == WordReplacement::Source::autoLearned ? QString() : QStringLiteral("?"));
        }
        return rules;
    }

    std::unique_ptr<ModelStore> store;
    FakeClock clock;
    FakeApplicationWorkspace workspace;
    FakeAccessibility accessibility;
    FakeCorrectionPresenter presenter;
    CorrectionTracker tracker;
};

TEST_F(CorrectionTrackerTest, WhatAFieldReadBackProposes) {
    struct Case {
        const char* name;
        QString pasted;
        QString field;
        CorrectionTracker::Verdict verdict;
        QStringList proposals;
    };
    using V = CorrectionTracker::Verdict;
    const Case cases[] = {
        {"a fixed word",
         QStringLiteral("deploy to cubernetes "),
         QStringLiteral("deploy to kubernetes"),
         V::learn,
         {QStringLiteral("cubernetes -> kubernetes")}},
        {"untouched",
         QStringLiteral("deploy to cubernetes "),
         QStringLiteral("  deploy to cubernetes\n"),
         V::unchanged,
         {}},
        {"emptied", QStringLiteral("deploy to cubernetes"), QStringLiteral(" \n"), V::empty, {}},
        {"replaced by other text",
         QStringLiteral("deploy to cubernetes now"),
         QStringLiteral("lunch at noon today"),
         V::notACorrection,
         {}},
        {"no word longer than two letters",
         QStringLiteral("go to it"),
         QStringLiteral("go at it"),
         V::notACorrection,
         {}},
        {"words added",
         QStringLiteral("deploy to cubernetes"),
         QStringLiteral("please deploy it to kubernetes"),
         V::complex,
         {}},
        {"at the end of a longer document",
         QStringLiteral("please deploy the clustr"),
         QStringLiteral("Meeting notes from Monday.\nWe agreed: please deploy the cluster"),
         V::learn,
         {QStringLiteral("clustr -> cluster")}},
        {"found by the field's last words, which are more",
         QStringLiteral("deploy the cubernetes cluster"),
         QStringLiteral("Meeting notes from Monday.\nWe agreed to deploy the kubernetes cluster"),
         V::complex,
         {}},
        {"lost in a longer document",
         QStringLiteral("deploy the cubernetes cluster"),
         QStringLiteral("deploy the kubernetes cluster and a great many  other  things"),
         V::regionNotFound,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CorrectionTracker::Assessment assessment = CorrectionTracker::assess(c.pasted, c.field, context());

        EXPECT_EQ(assessment.verdict, c.verdict);
        QStringList proposals;
        for (const ReplacementSuggestion& suggestion : assessment.suggestions) {
            proposals << suggestion.originalWord + QStringLiteral(" -> ") + suggestion.replacementWord;
        }
        EXPECT_EQ(proposals, c.proposals);
    }
}

TEST_F(CorrectionTrackerTest, FindsThePastedRegionByItsFirstWordsOrTheFieldsLastOnes) {
    struct Case {
        QString field;
        QString pasted;
        std::optional<QString> region;
        std::optional<qsizetype> tailWords;
    };
    const Case cases[] = {
        {QStringLiteral("Deploy the cluster now. Deploy The cluster today"), QStringLiteral("deploy the cluster now"),
         QStringLiteral("Deploy The cluster today"), std::nullopt},
        {QStringLiteral("a b c d e two wordz"), QStringLiteral("two words"), QStringLiteral("d e two wordz"), 4},
        {QStringLiteral("one"), QStringLiteral("two words"), std::nullopt, std::nullopt},
        {QStringLiteral("x"), QStringLiteral("single"), std::nullopt, std::nullopt},
        {QStringLiteral("start\nfix this  text here"), QStringLiteral("fix this text"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        const auto region = CorrectionTracker::findPastedRegion(c.field, c.pasted);
        ASSERT_EQ(region.has_value(), c.region.has_value());
        if (region) {
            EXPECT_EQ(c.field.mid(region->start, region->length), *c.region);
            EXPECT_EQ(region->tailWords, c.tailWords);
        }
    }
}

TEST_F(CorrectionTrackerTest, AskedAndAnsweredYesStoresEveryProposal) {
    const AccessibleElementRef field = capture();
    // Five corrections in seventeen words: still a correction, not a rewrite.
    tracker.trackPaste(
        QStringLiteral("the alpha betta and gamma deltta then epsilom with zetta and also theta iota "
                       "kappa lamda mu"));
    accessibility.setField(field,
                           QStringLiteral("the alpha beta and gamma delta then epsilon with zeta and also theta "
                                          "iota kappa lambda mu"),
                           0);
    check();
    ASSERT_EQ(presenter.questions,
              QStringList{QStringLiteral("Learn: betta → beta, deltta → delta, epsilom → epsilon?")});
    presenter.answerYes();
    EXPECT_EQ(learnedRules().size(), 5);
    EXPECT_TRUE(learnedRules().contains(QStringLiteral("zetta=zeta")));

    // Proposals already in the dictionary are not asked again.
    capture();
    tracker.trackPaste(QStringLiteral("the zetta function"));
    accessibility.setField(tracker.lastFocusedElement(), QStringLiteral("the zeta function"), 0);
    LogCapture log;
    check();
    EXPECT_EQ(presenter.questions.size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("All suggestions already in dictionary")));
}

TEST_F(CorrectionTrackerTest, NoMeansNothingStoredAndTheSameCanBeProposedAgain) {
    for (int round = 0; round < 2; ++round) {
        const AccessibleElementRef field = capture();
        tracker.trackPaste(QStringLiteral("deploy to cubernetes"));
        accessibility.setField(field, QStringLiteral("deploy to kubernetes"), 0);
        check();
        presenter.dismiss();
    }
    EXPECT_EQ(presenter.questions.size(), 2);
    EXPECT_TRUE(learnedRules().isEmpty());
}

TEST_F(CorrectionTrackerTest, APasteIsCheckedAtTheNextRecordingOrAfter45Seconds) {
    const AccessibleElementRef field = capture();
    tracker.trackPaste(QStringLiteral("deploy to cubernetes"));
    accessibility.setField(field, QStringLiteral("deploy to kubernetes"), 0);
    clock.advanceSeconds(CorrectionTracker::kAutoCheckSeconds - 0.1);
    EXPECT_TRUE(presenter.questions.isEmpty());
    clock.advanceSeconds(0.1);
    FakeClock::flushQueuedWork();
    EXPECT_EQ(presenter.questions.size(), 1);
    // Checked once: the next recording's check finds nothing.
    LogCapture log;
    check();
    EXPECT_TRUE(log.contains(QStringLiteral("No tracked paste to check")));

    // Without a stored context the automatic check does nothing.
    CorrectionTracker fresh({accessibility, workspace, clock, [] { return true; }, &presenter});
    fresh.captureFocusedElement();
    clock.advanceSeconds(CorrectionTracker::kCaptureDelaySeconds);
    fresh.trackPaste(QStringLiteral("deploy to cubernetes"));
    clock.advanceSeconds(CorrectionTracker::kAutoCheckSeconds * 2);
    EXPECT_EQ(presenter.questions.size(), 1);
}

TEST_F(CorrectionTrackerTest, APasteOlderThanTenMinutesIsForgottenUnread) {
    capture();
    tracker.trackPaste(QStringLiteral("deploy to cubernetes"));
    tracker.setStoredModelContext(nullptr);  // no automatic check in between
    clock.advanceSeconds(CorrectionTracker::kMaxPasteAgeSeconds);
    const int reads = accessibility.reads;
    LogCapture log;
    check();
    EXPECT_EQ(accessibility.reads, reads);
    EXPECT_TRUE(log.contains(QStringLiteral("Paste too old (600s) — skipping read-back")));
    EXPECT_EQ(tracker.lastPastedText(), std::nullopt);
}

TEST_F(CorrectionTrackerTest, WhatIsNeverCaptured) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString log;
    };
    const Case cases[] = {
        {"no frontmost program", [&] { workspace.frontmost.reset(); }, QStringLiteral("No frontmost app")},
        {"our own window",
         [&] {
             workspace.frontmost = FakeApplicationWorkspace::app(QStringLiteral("com.quelvox.app"), QStringLiteral("Q"),
                                                                 QCoreApplication::applicationPid());
         },
         QStringLiteral("Our app is frontmost — skipping capture")},
        {"a password field",
         [&] {
             accessibility.focus.insert(
                 kPid,
                 {std::make_shared<FakeAccessibility::Element>(), QStringLiteral("password text"), true, true, {}});
         },
         QStringLiteral("not a text field")},
        {"no text in it",
         [&] {
             accessibility.focus.insert(
                 kPid,
                 {std::make_shared<FakeAccessibility::Element>(), QStringLiteral("push button"), false, false, {}});
         },
         QStringLiteral("not a text field")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture();
        ASSERT_NE(tracker.lastFocusedElement(), nullptr);
        c.arrange();
        LogCapture log;
        const int reads = accessibility.reads;
        tracker.captureFocusedElement();
        clock.advanceSeconds(CorrectionTracker::kCaptureDelaySeconds);
        FakeClock::flushQueuedWork();
        EXPECT_EQ(tracker.lastFocusedElement(), nullptr);
        EXPECT_TRUE(log.contains(c.log));
        EXPECT_EQ(accessibility.reads, reads);
        tracker.trackPaste(QStringLiteral("secret words here"));
        EXPECT_EQ(tracker.lastPastedText(), std::nullopt);
        workspace.frontmost = FakeApplicationWorkspace::app(kApp, QStringLiteral("Editor"), kPid);
    }
    EXPECT_EQ(accessibility.enableCalls, 1);  // the session switch, at the first capture only
}

TEST_F(CorrectionTrackerTest, ACheckReadsItsOwnFieldAndForgetsOnlyItsOwnCapture) {
    const AccessibleElementRef first = capture();
    tracker.trackPaste(QStringLiteral("deploy to cubernetes"));
    accessibility.setField(first, QStringLiteral("deploy to kubernetes"), 0);
    // The next recording captures another field before its check runs.
    const AccessibleElementRef second = capture(QStringLiteral("other field"));
    check();
    EXPECT_EQ(presenter.questions, QStringList{QStringLiteral("Learn: cubernetes → kubernetes?")});
    EXPECT_EQ(tracker.lastFocusedElement(), second);  // kept for the paste that ends this recording
    EXPECT_EQ(tracker.lastPastedText(), std::nullopt);

    // Its own capture, though, goes with it.
    tracker.trackPaste(QStringLiteral("and then some"));
    check();
    EXPECT_EQ(tracker.lastFocusedElement(), nullptr);
}

TEST_F(CorrectionTrackerTest, NoDictatedOrFieldTextReachesTheLog) {
    LogCapture log;
    const AccessibleElementRef field = capture(QStringLiteral("secret prefix"));
    tracker.trackPaste(QStringLiteral("deploy to cubernetes"));
    accessibility.setField(field, QStringLiteral("deploy to kubernetes"), 0);
    check();
    presenter.answerYes();
    for (const char* word : {"secret", "deploy", "cubernetes", "kubernetes"}) {
        EXPECT_FALSE(log.everything().contains(QLatin1String(word))) << word;
    }
}

}  // namespace
