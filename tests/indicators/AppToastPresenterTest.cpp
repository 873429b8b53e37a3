// Status notes on screen: the app's toast presenter shows every warning and error note, once per
// failure, and leaves information and success notes to the log.
#include "ShownToast.h"
#include "core/NotificationManager.h"
#include "indicators/AppToast.h"
#include "indicators/AppToastPresenter.h"
#include "platform/base/UserDefaults.h"
#include "support/FakeClock.h"
#include "ui/UiTestHelpers.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using Shown = ShownToast;

class AppToastPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppToast::useClock(&m_clock);
        AppToast::useDefaults(&m_defaults);
    }
    void TearDown() override {
        AppToast::dismiss();
        AppToast::useClock(nullptr);
        AppToast::useDefaults(nullptr);
        runEventLoop(300);  // the fade finishes and the panel goes
    }

    // The end of this turn of the event loop, where a note's toast is due.
    static void endTurn() { FakeClock::flushQueuedWork(); }

    static std::optional<Shown> shown() { return ShownToast::now(); }

    FakeClock m_clock;
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    NotificationManager m_notes{m_clock};
    AppToastPresenter m_presenter{m_notes};
};

// What the user is told by each kind of note, and for how long: a warning or an error stays on screen for
// the note's own duration; a note that only reports what went right stays in the log.
TEST_F(AppToastPresenterTest, WarningsAndErrorsAreShownAndOtherNotesAreNot) {
    struct Case {
        const char* title;
        NotificationType type;
        double seconds;
        bool onScreen;
    };
    const Case cases[] = {
        {"Transcription failed", NotificationType::error, 4, true},
        {"No text selected", NotificationType::warning, 2, true},
        {"Retry successful", NotificationType::success, 3, false},
        {"Switched to: USB Microphone", NotificationType::info, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        AppToast::dismiss();
        m_notes.showNotification(QString::fromUtf8(c.title), c.type, c.seconds);
        endTurn();
        if (!c.onScreen) {
            EXPECT_EQ(shown(), std::nullopt);
            continue;
        }
        EXPECT_EQ(shown(), (Shown{QString::fromUtf8(c.title), c.type}));
        m_clock.advanceSeconds(c.seconds - 0.01);
        EXPECT_NE(AppToast::panel(), nullptr);
        m_clock.advanceSeconds(0.01);
        EXPECT_EQ(AppToast::panel(), nullptr) << "gone with the note";
    }
}

// One failure, one toast: where the caller shows its own toast for it, the note's toast never appears
// before or after that; of notes in one turn the newest wins.
TEST_F(AppToastPresenterTest, AFailureShownByItsCallerIsNotShownTwice) {
    struct Case {
        const char* name;
        std::function<void(NotificationManager&, ToastPresenter&)> act;
        std::optional<Shown> onScreen;
    };
    const Shown own{QStringLiteral("No microphone is connected"), NotificationType::error};
    const Case cases[] = {
        {"the caller's toast after its note",
         [&own](NotificationManager& notes, ToastPresenter& toasts) {
             notes.showNotification(QStringLiteral("Microphone access required"), NotificationType::error, 3);
             toasts.show(own.message, own.type, 6);
         },
         own},
        {"the caller's toast before its note",
         [&own](NotificationManager& notes, ToastPresenter& toasts) {
             toasts.show(own.message, own.type, 6);
             notes.showNotification(QStringLiteral("Recording Failed: the device is gone"), NotificationType::error, 3);
         },
         own},
        {"two notes in one turn",
         [](NotificationManager& notes, ToastPresenter&) {
             notes.showNotification(QStringLiteral("Audio file no longer available"), NotificationType::error, 3);
             notes.showNotification(QStringLiteral("Cannot retry while recording or transcribing"),
                                    NotificationType::warning, 3);
         },
         Shown{QStringLiteral("Cannot retry while recording or transcribing"), NotificationType::warning}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppToast::dismiss();
        runEventLoop(250);
        std::vector<Shown> seen;
        c.act(m_notes, m_presenter);
        if (const auto now = shown()) {
            seen.push_back(*now);
        }
        endTurn();
        if (const auto now = shown(); now && (seen.empty() || !(seen.back() == *now))) {
            seen.push_back(*now);
        }
        EXPECT_EQ(shown(), c.onScreen);
        EXPECT_LE(seen.size(), 1u) << "one toast on screen for the failure, not two in a row";
    }
}

// A failure that a view on screen shows itself is not toasted over it. The view is asked when the toast is
// due, not when the work began: a page hidden or gone by then, or one showing another failure, leaves the
// toast to tell it.
TEST_F(AppToastPresenterTest, AFailureAViewShowsOnScreenIsNotToastedOverIt) {
    const NoteSubject download{NoteSubject::Topic::modelFile, QStringLiteral("ggml-base.en")};
    const QString title = QStringLiteral("Download failed for Whisper Base");
    struct Case {
        const char* name;
        NoteSubject subject;
        // What happens to the page that shows the download's failure, after the note and before its toast.
        std::function<void(std::unique_ptr<QWidget>&)> meanwhile;
        bool toasted;
    };
    const Case cases[] = {
        {"its page on screen", download, [](std::unique_ptr<QWidget>&) {}, false},
        {"its page hidden meanwhile", download, [](std::unique_ptr<QWidget>& page) { page->hide(); }, true},
        {"its page closed meanwhile", download, [](std::unique_ptr<QWidget>& page) { page.reset(); }, true},
        {"another model's download", NoteSubject{NoteSubject::Topic::modelFile, QStringLiteral("ggml-small")},
         [](std::unique_ptr<QWidget>&) {}, true},
        {"a note about nothing a view shows", NoteSubject{}, [](std::unique_ptr<QWidget>&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppToast::dismiss();
        runEventLoop(250);
        auto page = std::make_unique<QWidget>();
        QWidget* shownBy = page.get();
        m_notes.addPlaceOfFailures(page.get(), [shownBy, &download](const NoteSubject& subject) {
            return shownBy->isVisible() && subject == download;
        });
        page->show();
        m_notes.showNotification(title, NotificationType::error, 5, c.subject);
        c.meanwhile(page);
        endTurn();
        EXPECT_EQ(shown(), c.toasted ? std::optional(Shown{title, NotificationType::error}) : std::nullopt);
    }
}

// A failure while a modal dialog of ours is up is still shown, over it, and leaves the dialog in charge.
TEST_F(AppToastPresenterTest, ANoteWhileAModalDialogIsUpIsShownWithoutTakingItsPlace) {
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == &dialog; }));

    m_notes.showNotification(QStringLiteral("Retry failed: Failed to transcribe the audio."), NotificationType::error,
                             3);
    endTurn();
    ASSERT_NE(AppToast::panel(), nullptr);
    EXPECT_TRUE(AppToast::panel()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
