#include "LiveDesktop.h"
#include "cleanup/WordReplacement.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/MemoryStore.h"
#include "support/QtPrinters.h"
#include "support/QvTarget.h"

#include <gtest/gtest.h>

// Learning from the user's own fix: a dictation typed into qv-target, the field then edited there, and
// the next recording start reading it back over the accessibility bus.

namespace {

class CorrectionLearningX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        store = openMemoryStore({WordReplacement::schema()});
        ASSERT_TRUE(target.isRunning());
    }

    // A recording start in the focused field, then its dictation.
    void dictateInto(const QString& field, const QString& text) {
        target.setText(field, {});
        ASSERT_TRUE(target.focus(field));
        desktop.tracker.captureFocusedElement();
        desktop.tracker.setStoredModelContext(&store->mainContext());
        ASSERT_TRUE(eventually([&] { return CursorPaster::cachedContext().has_value(); }));
        CursorPaster::pasteAtCursor(text, QStringLiteral("qv-target"));
        ASSERT_TRUE(eventually([&] { return desktop.tracker.lastPastedText().has_value(); }));
    }
    void nextRecordingChecks() {
        desktop.tracker.checkForCorrections(store->mainContext());
        EXPECT_TRUE(eventually([&] { return !desktop.tracker.lastPastedText().has_value(); }))
            << "the check of the pasted words did not end";
    }
    QStringList learned() {
        QStringList rules;
        const auto fetched = store->mainContext().fetch<WordReplacement>();
        for (const WordReplacement* rule : fetched.value()) {
            if (rule->source() == WordReplacement::Source::autoLearned) {
                rules << rule->originalText() + QStringLiteral(" -> ") + rule->replacementText();
            }
        }
        return rules;
    }

    LiveDesktop desktop;
    QvTarget target;
    std::unique_ptr<ModelStore> store;
};

TEST_F(CorrectionLearningX11Test, AFixedWordIsProposedAndYesStoresTheRule) {
    dictateInto(QStringLiteral("line"), QStringLiteral("deploy to cubernetes"));
    ASSERT_TRUE(
        eventually([&] { return target.text(QStringLiteral("line")) == QStringLiteral("Deploy to cubernetes "); }));
    target.setText(QStringLiteral("line"), QStringLiteral("Deploy to kubernetes "));  // the user's fix
    nextRecordingChecks();
    ASSERT_TRUE(eventually([&] { return !desktop.presenter.questions.isEmpty(); }));
    EXPECT_EQ(desktop.presenter.questions, QStringList{QStringLiteral("Learn: cubernetes → kubernetes?")});
    desktop.presenter.answerYes();
    EXPECT_EQ(learned(), QStringList{QStringLiteral("cubernetes -> kubernetes")});
}

TEST_F(CorrectionLearningX11Test, NoProposalUnlessTheUserCorrectedThePastedWords) {
    struct Case {
        const char* name;
        std::optional<QString> edit;  // nothing: left as pasted
        QString log;
    };
    const Case cases[] = {
        {"untouched", std::nullopt, QStringLiteral("Text unchanged — no corrections")},
        {"emptied", QString(), QStringLiteral("Original:")},
        {"replaced by other text", QStringLiteral("lunch at noon tomorrow"), QStringLiteral("shares only")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(QByteArrayLiteral("com.quelvox.app.CorrectionTracker"));
        dictateInto(QStringLiteral("editor"), QStringLiteral("deploy to cubernetes"));
        ASSERT_TRUE(eventually([&] { return !target.text(QStringLiteral("editor")).isEmpty(); }));
        if (c.edit) {
            target.setText(QStringLiteral("editor"), *c.edit);
        }
        nextRecordingChecks();
        EXPECT_TRUE(eventually([&] { return log.contains(c.log); }));
        EXPECT_TRUE(desktop.presenter.questions.isEmpty());
    }
    EXPECT_TRUE(learned().isEmpty());
}

TEST_F(CorrectionLearningX11Test, APasswordFieldIsNeverCaptured) {
    LogCapture log(QByteArrayLiteral("com.quelvox.app.CorrectionTracker"));
    target.setText(QStringLiteral("password"), QStringLiteral("hunter2"));
    ASSERT_TRUE(target.focus(QStringLiteral("password")));
    desktop.tracker.captureFocusedElement();
    ASSERT_TRUE(eventually([&] { return log.contains(QStringLiteral("not a text field")); }));
    EXPECT_EQ(desktop.tracker.lastFocusedElement(), nullptr);
    desktop.tracker.trackPaste(QStringLiteral("typed into it"));
    EXPECT_EQ(desktop.tracker.lastPastedText(), std::nullopt);
}

}  // namespace
