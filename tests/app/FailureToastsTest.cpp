// The failures that leave the user without what they asked for, raised by their real senders (the
// controller on a real store, the model library, the models page's actions, the re-paste) and shown as
// the app's toast in the sender's words; what went right stays in the log.
#include "../controller/DictationFixture.h"
#include "../indicators/ShownToast.h"
#include "indicators/AppToast.h"
#include "indicators/AppToastPresenter.h"
#include "insertion/LastTranscriptionService.h"
#include "recognition/PredefinedModels.h"
#include "recognition/TranscriptionModel.h"
#include "ui/UiTestHelpers.h"
#include "ui/common/TextLabel.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/models/ModelActions.h"
#include "ui/models/ModelButton.h"
#include "ui/models/ModelCard.h"
#include "ui/models/ModelManagementView.h"
#include "ui/onboarding/BackgroundDownloadBadge.h"
#include "ui/onboarding/DefaultModelInstaller.h"
#include "ui/onboarding/OnboardingView.h"

#include <QFile>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace {

using Shown = ShownToast;

// Gives a copy of the catalogue entry. An unknown name is recorded as a failure that does not stop
// the test, and a default LocalModel comes back, so the checks that follow may fail as well; the
// first message is the one to read.
LocalModel catalogueModel(const QString& name) {
    for (const TranscriptionModel& model : PredefinedModels::predefinedModels()) {
        // The name must match and the entry must be a local model: asLocalModel() is null for the
        // others, and the next line dereferences it.
        if (model.name() == name && model.asLocalModel() != nullptr) {
            return *model.asLocalModel();
        }
    }
    ADD_FAILURE() << "no catalogue model " << name.toStdString();
    return {};
}

// Joins the senders to the toast. A sender raises a note on one of two notification managers, a
// presenter turns it into an AppToast, and the test compares the note it overheard (m_note) with
// what ShownToast::now() reads back.
class FailureToastsTest : public DictationFixture {
public:
    FailureToastsTest() {
        // AppToast is reached through static calls and keeps what it is given here from one test
        // to the next. The clock and the defaults belong to the fixture, so the destructor has to
        // take both pointers back before they go.
        AppToast::useClock(&m_clock);
        AppToast::useDefaults(&m_defaults);
        // The shared manager outlives each test, so a note left by an earlier one is cleared
        // before this one starts.
        NotificationManager::shared().dismiss();
    }
    // The toast is dismissed while the clock and defaults are still in place, and only then are
    // they withdrawn. The event loop runs last, while the fixture's members still exist.
    ~FailureToastsTest() override {
        AppToast::dismiss();
        AppToast::useClock(nullptr);
        AppToast::useDefaults(nullptr);
        runEventLoop(300);
    }

    // A whole dictation whose recognition gives `result`.
    void dictate(TranscriptionResult result) {
        // Queued before the first trigger, so that the answer is waiting when recognition asks for
        // it. The first trigger starts the recording, the second ends it.
        engine().answers.push_back(std::move(result));
        trigger();
        advance(1);
        trigger();
        advance(1);
    }
    // The entry of a whole dictation; null when it stored none.
    Transcription* storedEntry() {
        // Taking the front entry gives the new one for sure only if the history was empty before;
        // the loop over the cases empties it for this reason.
        dictate(TranscriptionResult(QStringLiteral("first text")));
        const std::vector<Transcription*> stored = entries();
        return stored.empty() ? nullptr : stored.front();
    }
    // Waits for the note a case's failure raises, made off the main thread.
    bool noted() {
        // Needs m_note reset and the case's connection to noteShown in place beforehand. It gives
        // false when 20 seconds pass without a note, so callers assert on it.
        return waitUntil([this] { return m_note.has_value(); }, 20000);
    }
    void retry(Transcription* entry) {
        // The state and the entry are passed as parameters, not captured: a coroutine keeps its
        // parameters in its own frame, while captures would die with this temporary lambda at the
        // first suspension. The task is not awaited; settle() gives it the time to finish.
        [](TranscriptionState& s, Transcription* e) -> QCoro::Task<> { co_await s.retryTranscription(e); }(state(),
                                                                                                           entry);
        settle();
    }
    // A file in the models folder, listed by the library.
    QString placeModelFile(const QString& name) {
        const QString file = QDir(state().modelsDirectory()).filePath(name + QStringLiteral(".bin"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // 1028 bytes in all: the four letters and 1024 bytes of value 1. That is enough for the
        // library to list the file, not for recognition.
        out.write(QByteArray("lmgg") + QByteArray(1024, '\1'));
        // Closed before the library looks, since bytes still in QFile's buffer would not be on
        // disk yet.
        out.close();
        state().loadAvailableModels();
        state().refreshAllAvailableModels();
        return file;
    }

    // The controller's notes and the process's (the re-paste and the hotkeys note there), each through
    // the app's presenter as the app connects it.
    AppToastPresenter m_controllerToasts{m_notes};
    // One presenter for each manager, as a presenter hears only the manager it was made with; a
    // case that raises its note on the other one would show no toast.
    AppToastPresenter m_processToasts{NotificationManager::shared()};
    // The note of the case running.
    std::optional<QString> m_note;
};

// Each row starts from a fresh state and an empty history, brings on one failure, and is checked
// three ways: how the note begins, that the toast has the same text and type, and that the view
// shows all of it.
TEST_F(FailureToastsTest, EveryFailureThatLeavesTheUserWithoutAResultIsShown) {
    struct Case {
        const char* name;
        // An ASSERT inside leaves only this function, not the test: the loop still disconnects and
        // checks the note afterwards.
        std::function<void(FailureToastsTest&)> act;
        // How the note begins; the toast must be the whole note as sent.
        const char* begins;
        NotificationType type;
        // A function, not a reference, so the table can name a manager without the test object at
        // hand. The two lambdas below capture nothing, which is what lets them convert to this
        // plain pointer.
        NotificationManager& (*notes)(FailureToastsTest&);
    };
    auto controllerNotes = [](FailureToastsTest& f) -> NotificationManager& { return f.m_notes; };
    auto processNotes = [](FailureToastsTest&) -> NotificationManager& { return NotificationManager::shared(); };
    const Case cases[] = {
        {"a key press without a model",
         [](FailureToastsTest& f) {
             // Replaces the apple-speech choice the loop makes with a catalogue model that has no
             // file in the models folder.
             f.m_defaults.setString(QStringLiteral("SelectedTranscriptionModel"), "ggml-large-v3-turbo-q5_0");
             f.trigger();
         },
         "No model downloaded", NotificationType::error, controllerNotes},
        {"a recording that cannot start",
         [](FailureToastsTest& f) {
             f.recorder().startFailure = Recorder::RecorderError::couldNotStartRecording;
             f.trigger();
         },
         "Recording failed to start", NotificationType::error, controllerNotes},
        {"a Recordings folder that cannot be written to",
         [](FailureToastsTest& f) {
             // The note goes on with the folder's path, which differs from run to run, so the
             // expected beginning stops at the opening bracket.
             f.recorder().startFailure = Recorder::RecorderError::recordingsFolderUnusable;
             f.trigger();
         },
         "Recording failed to start: the Recordings folder (", NotificationType::error, controllerNotes},
        {"a failed recognition",
         [](FailureToastsTest& f) { f.dictate(TranscriptionResult(TranscriptionError::transcriptionFailed)); },
         "Transcription failed", NotificationType::error, controllerNotes},
        {"a retry while recording",
         [](FailureToastsTest& f) {
             Transcription* entry = f.storedEntry();
             ASSERT_NE(entry, nullptr) << "the dictation stored no entry";
             // One trigger without its second: the recording is still running when the retry is
             // asked for.
             f.trigger();
             f.retry(entry);
         },
         "Cannot retry while recording or transcribing", NotificationType::warning, controllerNotes},
        {"a retry without its audio",
         [](FailureToastsTest& f) {
             Transcription* entry = f.storedEntry();
             ASSERT_NE(entry, nullptr) << "the dictation stored no entry";
             // Only the audio goes; the entry stays in the history, so the retry gets as far as
             // looking for the file.
             QFile::remove(QUrl(entry->audioFileURL().value_or(QString())).toLocalFile());
             f.retry(entry);
         },
         "Audio file no longer available", NotificationType::error, controllerNotes},
        {"a failed retry",
         [](FailureToastsTest& f) {
             Transcription* entry = f.storedEntry();
             ASSERT_NE(entry, nullptr) << "the dictation stored no entry";
             // Queued after storedEntry() has used up its own answer. Pushed earlier, the failure
             // would stand in the queue while the first dictation is still to be answered.
             f.engine().answers.push_back(TranscriptionResult(TranscriptionError::transcriptionFailed));
             f.retry(entry);
         },
         "Retry failed: ", NotificationType::error, controllerNotes},
        {"Paste Last Transcription with an empty history",
         [](FailureToastsTest& f) { LastTranscriptionService::pasteLastTranscription(*f.m_context); },
         "No transcription available", NotificationType::error, processNotes},
        {"a download with no connection",
         [](FailureToastsTest& f) {
             QTcpServer closed;  // a port of this machine that nothing listens on once it closes
             ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
             const quint16 port = closed.serverPort();
             closed.close();
             f.m_defaults.setString(QString::fromLatin1(kModelDownloadBaseAddressKey),
                                    QStringLiteral("http://127.0.0.1:%1/").arg(port));
             const LocalModel model = catalogueModel(QStringLiteral("ggml-large-v3-turbo-q5_0"));
             bool done = false;
             // The model is taken by value, so the coroutine's frame holds its own copy. `d` says
             // only that the call came back, not how it went; the note tells that.
             [](TranscriptionState& s, LocalModel m, bool& d) -> QCoro::Task<> {
                 co_await s.downloadModel(m);
                 d = true;
             }(f.state(), model, done);
             ASSERT_TRUE(waitUntil([&done] { return done; }, 20000));
         },
         "Download failed", NotificationType::error, controllerNotes},
        {"a model file that is not one",
         [](FailureToastsTest& f) {
             const QString file = f.m_dir.filePath(QStringLiteral("notes.bin"));
             // The extension is that of a model and the content is not, so the refusal has to come
             // from reading the file.
             QFile out(file);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write("these are my notes, not a model");
             out.close();
             ModelActions::import(f.state(), {{file}, std::nullopt});
             ASSERT_TRUE(f.noted());
         },
         "“notes.bin” was not imported: ", NotificationType::error, controllerNotes},
        {"an import under a name already taken",
         [](FailureToastsTest& f) {
             // The second file is a byte-for-byte copy of one the library already lists, so only
             // the name stands in the way: a warning, not an error.
             f.placeModelFile(QStringLiteral("my-model"));
             const QString file = f.m_dir.filePath(QStringLiteral("my-model.bin"));
             ASSERT_TRUE(QFile::copy(QDir(f.state().modelsDirectory()).filePath(QStringLiteral("my-model.bin")), file));
             ModelActions::import(f.state(), {{file}, std::nullopt});
             ASSERT_TRUE(f.noted());
         },
         "A model named my-model.bin already exists", NotificationType::warning, controllerNotes},
        {"a deletion the library refuses",
         [](FailureToastsTest& f) {
             // Placed first so that the library lists it, then removed from disk, so the deletion
             // finds nothing to delete. The note uses the model's display name, not its file name.
             const QString file = f.placeModelFile(QStringLiteral("ggml-large-v3-turbo-q5_0"));
             ASSERT_TRUE(QFile::remove(file));  // gone behind the library's back
             ModelActions::remove(f.state(), catalogueModel(QStringLiteral("ggml-large-v3-turbo-q5_0")));
             ASSERT_TRUE(f.noted());
         },
         "Whisper Lite was not deleted: ", NotificationType::error, controllerNotes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is dropped before its peers are replaced, so that none of it is left working
        // with the old ones.
        m_state.reset();
        m_peers = RecordingDictationPeers();
        m_defaults.setString(QStringLiteral("SelectedTranscriptionModel"), QStringLiteral("apple-speech"));
        AppToast::dismiss();
        m_notes.dismiss();
        NotificationManager::shared().dismiss();
        // Entries of the case before would spoil the next: the failed retry leaves one, and the
        // paste case after it needs a history with nothing to paste.
        for (Transcription* entry : entries()) {
            m_context->remove(entry);
        }
        ASSERT_TRUE(m_context->save());
        // The failure's own note, the last one raised: what the arrangement noted on its way is past.
        m_note.reset();
        // Each note overwrites the one before, so the last is kept. The connection must be cut
        // after the case: the shared manager lives on, and the lambda holds this test.
        QMetaObject::Connection watch =
            QObject::connect(&c.notes(*this), &NotificationManager::noteShown,
                             [this](const QString& title, NotificationType, double) { m_note = title; });
        c.act(*this);
        settle();
        QObject::disconnect(watch);
        ASSERT_TRUE(m_note.has_value()) << "no note at all";
        EXPECT_TRUE(m_note->startsWith(QString::fromUtf8(c.begins))) << m_note->toStdString();
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        EXPECT_EQ(ShownToast::now(), (Shown{*m_note, c.type}));
        // Whole: a cause and a folder's path are not cut after a line or two.
        const AppToastView* view = AppToast::panel() != nullptr ? AppToast::panel()->findChild<AppToastView*>() : nullptr;
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->showsWholeMessage()) << view->lines().join(QLatin1Char('|')).toStdString();
    }
}

// A failure is told once: while the page that started it is on screen and says why, no toast covers it;
// when that page is not seen (its window hidden to the tray or minimized before the failure came), the
// toast tells it. The recording key without a model does not point, in a toast, at the Models page the
// user is on.
TEST_F(FailureToastsTest, AFailureItsPageShowsOnScreenIsNotToastedOverIt) {
    // A loopback port that nothing listens on once it closes: every download fails at once.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refusing = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    const QString notAModel = m_dir.filePath(QStringLiteral("notes.bin"));
    {
        // The block closes the file, so its text is on disk before any import reads it.
        QFile out(notAModel);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("these are my notes, not a model");
    }
    const LocalModel lite = catalogueModel(QStringLiteral("ggml-large-v3-turbo-q5_0"));
    // Checked once here, since every round below dereferences it.
    const std::optional<LocalModel> recommended = DefaultModelInstaller::recommendedModel();
    ASSERT_TRUE(recommended.has_value());

    enum class Page { models, wizard };
    struct Failure {
        const char* name;
        Page page;
        // Starts what fails; the failure comes later, unless it comes `atOnce`.
        std::function<void(FailureToastsTest&, QWidget&)> start;
        // Decides when the page is left: before the start if the note is raised within it,
        // otherwise right after, while the failure is still on its way.
        bool atOnce;
        // What the page says of it.
        std::function<bool(QWidget&)> pageShowsIt;
    };
    // The cast is unchecked and holds only because the loop builds the widget that the row's
    // `page` names.
    auto modelsPage = [](QWidget& page) -> ModelManagementView& { return static_cast<ModelManagementView&>(page); };
    const Failure failures[] = {
        // Past the welcome, which keeps a failure for the next step.
        {"the first run's download", Page::wizard,
         [](FailureToastsTest& f, QWidget& page) {
             OnboardingModel& wizard = static_cast<OnboardingView&>(page).model();
             wizard.goForward();
             ASSERT_NE(wizard.currentStep(), OnboardingModel::welcome);
             DefaultModelInstaller::of(f.state()).start();
         },
         false,
         [](QWidget& page) {
             BackgroundDownloadBadge* corner = static_cast<OnboardingView&>(page).downloadBadge();
             return corner->isVisible() && corner->titleLabel()->text() == BackgroundDownloadBadge::failedTitle;
         }},
        {"a model import", Page::models,
         [&](FailureToastsTest&, QWidget& page) { QTest::mouseClick(modelsPage(page).importButton(), Qt::LeftButton); },
         false, [&](QWidget& page) { return !modelsPage(page).importFailureText().isEmpty(); }},
        {"a download from the Models page", Page::models,
         [&](FailureToastsTest&, QWidget& page) {
             // Either may be null: no card for the model, or a card without a download button.
             // Checked here, so the look at the card afterwards does not check again.
             ModelCard* card = modelsPage(page).cardFor(lite.name);
             ASSERT_NE(card, nullptr);
             ASSERT_NE(card->downloadButton(), nullptr);
             QTest::mouseClick(card->downloadButton(), Qt::LeftButton);
         },
         false, [&](QWidget& page) { return !modelsPage(page).cardFor(lite.name)->failureText().isEmpty(); }},
        {"the recording key without a model", Page::models, [](FailureToastsTest& f, QWidget&) { f.trigger(); }, true,
         [](QWidget&) { return true; }},
    };
    enum class Screen { seen, hidden, minimized };
    // Four failures on three screens make twelve rounds. In a trace, page 0 is seen, 1 hidden and
    // 2 minimized.
    for (const Failure& failure : failures) {
        for (const Screen screen : {Screen::seen, Screen::hidden, Screen::minimized}) {
            SCOPED_TRACE(testing::Message() << failure.name << ", page " << static_cast<int>(screen));
            // Declared inside the round, so the page is destroyed before the next round resets the
            // state it was built on.
            std::unique_ptr<QWidget> page;
            m_state.reset();
            m_peers = RecordingDictationPeers();
            m_defaults.setString(QString::fromLatin1(kModelDownloadBaseAddressKey), refusing);
            // Chosen, not on disk: nothing can be dictated.
            m_defaults.setString(QStringLiteral("SelectedTranscriptionModel"), recommended->name);
            AppToast::dismiss();
            m_notes.dismiss();
            const ViewEnvironment environment{state(), *m_context, m_defaults, m_clock};
            if (failure.page == Page::models) {
                ModelManagementView::Options options;
                // Fixed answers keep the page from depending on the speech support of the machine
                // running the test.
                options.systemSpeechInstalled = [] { return true; };
                options.systemSpeechLocales = [] { return QStringList{QStringLiteral("en-US")}; };
                // Takes the place of the file dialog, which would wait for a user: a click on the
                // import button gets notes.bin at once.
                options.chooseImportFile = [&notAModel](QWidget*) {
                    return ModelActions::ImportResult{{notAModel}, std::nullopt};
                };
                page = std::make_unique<ModelManagementView>(environment, options);
            } else {
                page = std::make_unique<OnboardingView>(environment);
            }
            page->resize(950, 730);
            page->show();
            // The seen rounds depend on the page really being on screen, so nothing is started
            // before the window is exposed.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
            m_note.reset();
            QMetaObject::Connection watch =
                QObject::connect(&m_notes, &NotificationManager::noteShown,
                                 [this](const QString& title, NotificationType, double) { m_note = title; });
            // Hidden to the tray, or minimized, before the failure comes.
            auto leave = [&page, screen] {
                if (screen == Screen::hidden) {
                    page->hide();
                } else if (screen == Screen::minimized) {
                    page->showMinimized();
                }
            };
            if (failure.atOnce) {
                leave();
            }
            failure.start(*this, *page);
            if (!failure.atOnce) {
                leave();
            }
            // Kept in a variable and asserted after the disconnect, as a failed ASSERT leaves the
            // test on the spot.
            const bool noted = waitUntil([this] { return m_note.has_value(); }, 20000);
            settle();
            QObject::disconnect(watch);
            ASSERT_TRUE(noted) << "no note at all";
            if (screen == Screen::seen) {
                EXPECT_TRUE(failure.pageShowsIt(*page));
                // The note is still raised in this round; only its toast is held back.
                EXPECT_EQ(ShownToast::now(), std::nullopt) << "a toast over its page, saying " << m_note->toStdString();
            } else {
                EXPECT_EQ(ShownToast::now(), (Shown{*m_note, NotificationType::error}));
            }
        }
    }
}

TEST_F(FailureToastsTest, WhatWentRightStaysInTheLog) {
    Transcription* entry = storedEntry();
    ASSERT_NE(entry, nullptr) << "the dictation stored no entry";
    settle();
    AppToast::dismiss();
    std::optional<QString> note;
    QObject::connect(&m_notes, &NotificationManager::noteShown,
                     [&note](const QString& title, NotificationType, double) { note = title; });
    engine().answers.push_back(TranscriptionResult(QStringLiteral("second text")));
    retry(entry);
    // A missing note fails here without a crash: an empty optional compares unequal to any string.
    EXPECT_EQ(note, QStringLiteral("Retry successful"));

    ModelActions::select(state(), *state().currentTranscriptionModel());
    settle();
    // Without a new note, `note` would still read "Retry successful" and fail this check.
    EXPECT_TRUE(note->startsWith(QStringLiteral("Selected "))) << note->toStdString();
    // Both notes went through the same connected presenter as the failures do, and no toast is up.
    EXPECT_EQ(ShownToast::now(), std::nullopt);
}

}  // namespace
