// The first-run wizard where the default model cannot be downloaded (the model server refuses every
// connection, as on a train or behind a proxy): what the model step, the corner badge and the try-it step
// offer instead, what the recording key shows when no model can run, and the version in the corner. On the
// test session's X server, over a real settings file, a real store and a real controller.
#include "../ApplicationFont.h"
#include "FakeOnboardingProbes.h"
#include "OnboardingWizardFixture.h"
#include "core/AppNotifications.h"
#include "platform/base/NotificationCenter.h"
#include "platform/desktop/DesktopRoutes.h"
#include "platform/desktop/InputRoute.h"
#include "support/Eventually.h"
#include "support/FileDialogAnswer.h"
#include "support/Fixtures.h"
#include "support/QtPrinters.h"
#include "support/RecordingToasts.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/SqliteProbe.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/dictionary/PackTile.h"
#include "ui/onboarding/BackgroundDownloadBadge.h"
#include "ui/onboarding/CapsuleActionButton.h"
#include "ui/onboarding/CauseNote.h"
#include "ui/onboarding/DictionaryPackStep.h"
#include "ui/onboarding/DownloadRing.h"
#include "ui/onboarding/GradientHeadline.h"
#include "ui/onboarding/ModelChoices.h"
#include "ui/onboarding/ModelDownloadStep.h"
#include "ui/onboarding/StepIcon.h"
#include "ui/onboarding/TryItOutStep.h"
#include "ui/onboarding/WizardCapsuleButton.h"
#include "updates/VersionBadge.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Step = OnboardingModel::Step;

// A loopback port with nobody listening: every connection is refused at once.
QString refusingAddress() {
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/models/").arg(port);
}

class OnboardingOfflineTest : public OnboardingWizardFixture {
public:
    void SetUp() override {
        ToastPresenter::install(m_toasts);
        m_env.defaults().setString(QString::fromLatin1(kModelDownloadBaseAddressKey), refusingAddress());
        m_env.state().realDownload = [](LocalModel catalogued) { return catalogued; };
    }
    void TearDown() override {
        ModelChoices::installFileChooser({});
        ToastPresenter::install(ToastPresenter::none());
        OnboardingWizardFixture::TearDown();
    }

    OnboardingView& open() { return OnboardingWizardFixture::open(m_probes); }
    // Opens the wizard and lets its download start and fail.
    void openAndFail() {
        open();
        advance(OnboardingModel::kDownloadStartSeconds);
        ASSERT_TRUE(eventually([&] { return model().installer().error().has_value(); })) << "refused";
    }
    QString currentModelName() {
        const auto& current = m_env.state().currentTranscriptionModel();
        return current ? current->name() : QString();
    }
    // The recording key as the controller sees it: a press with no model to run.
    // The store refuses every new rule, as a dictionary on a read-only disk does.
    void tickMusicAndContinueWithAReadOnlyDictionary() {
        click(page<DictionaryPackStep>()->tile(QStringLiteral("music")));
        SqliteProbe probe(storePath());
        ASSERT_TRUE(
            probe.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON WordReplacement BEGIN "
                                         "SELECT RAISE(ABORT, 'the dictionary is read-only'); END")));
        clickContinue();
    }

    void pressTheRecordingKey() {
        m_env.state().handleToggleMiniRecorder();
        QCoreApplication::processEvents();
    }

    FakeOnboardingProbes m_probes;
    RecordingToasts m_toasts;
};

TEST_F(OnboardingOfflineTest, AFailedDownloadShowsOnEveryStepAndTheModelStepOffersTheWaysWithoutIt) {
    openAndFail();
    // Said from the first step that asks something of the user, not first on the model step; the welcome
    // is left to welcome.
    BackgroundDownloadBadge* badge = m_view->downloadBadge();
    EXPECT_FALSE(badge->isVisible()) << "not on the welcome";
    goTo(Step::microphone);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->titleLabel()->text(), BackgroundDownloadBadge::failedTitle);
    EXPECT_TRUE(badge->retryButton()->isVisible());
    EXPECT_GE(badge->retryButton()->height(), badge->retryButton()->fontMetrics().height() + 12)
        << "a button to press, not a word of small print";
    EXPECT_FALSE(badge->choicesButton()->isVisible()) << "the model step with its choices is still ahead";
    EXPECT_FALSE(badge->ring()->isVisible());
    goTo(Step::indicators);
    EXPECT_TRUE(badge->isVisible());

    goTo(Step::model);
    EXPECT_FALSE(badge->isVisible()) << "the step shows it all";
    ModelDownloadStep* modelStep = page<ModelDownloadStep>();
    ASSERT_EQ(modelStep->view(), ModelDownloadStep::View::failure);
    EXPECT_FALSE(modelStep->body()->text().contains(QStringLiteral("no internet needed")));
    EXPECT_TRUE(modelStep->errorLabel()->text().contains(QStringLiteral("internet connection")));
    ModelChoices* choices = modelStep->choices();
    EXPECT_TRUE(choices->retryButton()->isVisible());
    EXPECT_TRUE(choices->systemSpeechButton()->isVisible());
    EXPECT_TRUE(choices->importButton()->isVisible());
    EXPECT_EQ(choices->captionLabel()->text(), ModelChoices::systemSpeechText);
    EXPECT_FALSE(modelStep->retryLabel()->isVisible());
    // Retry leads, filled; the other ways and Continue are quiet beside it.
    EXPECT_TRUE(choices->retryButton()->isFilled());
    EXPECT_FALSE(choices->systemSpeechButton()->isFilled());
    EXPECT_FALSE(choices->importButton()->isFilled());
    EXPECT_TRUE(static_cast<WizardCapsuleButton*>(bar().continueButton())->isQuiet());

    // Retry fails again at once, yet shows for a moment that it tried: the waiting ring turns.
    click(choices->retryButton());
    EXPECT_EQ(modelStep->view(), ModelDownloadStep::View::progress);
    EXPECT_TRUE(modelStep->ring()->isTurning());
    const double before = modelStep->ring()->phase();
    advance(0.25);
    EXPECT_NE(modelStep->ring()->phase(), before);
    ASSERT_TRUE(eventually([&] { return !model().installer().isDownloading(); }));
    EXPECT_EQ(modelStep->view(), ModelDownloadStep::View::progress) << "the try stays on screen a second";
    advance(OnboardingModel::kMinimumTrySeconds);
    EXPECT_EQ(modelStep->view(), ModelDownloadStep::View::failure);
    EXPECT_FALSE(modelStep->ring()->isTurning()) << "nothing turns unseen";
    EXPECT_TRUE(modelStep->retryLabel()->isVisible());
    EXPECT_TRUE(modelStep->retryLabel()->text().startsWith(QStringLiteral("Tried again at ")));

    // System Speech needs no download: it becomes the current model and the step is done.
    click(choices->systemSpeechButton());
    EXPECT_EQ(currentModelName(), QStringLiteral("apple-speech"));
    EXPECT_EQ(m_env.defaults().string(QStringLiteral("SelectedTranscriptionModel")), QStringLiteral("apple-speech"));
    EXPECT_EQ(modelStep->view(), ModelDownloadStep::View::ready);
    EXPECT_EQ(modelStep->headline()->text(), QStringLiteral("AI Model Ready"));
    EXPECT_TRUE(modelStep->body()->text().contains(QStringLiteral("System Speech")));
    advance(OnboardingModel::kReadyAdvanceSeconds);
    EXPECT_EQ(step(), Step::packs);
    EXPECT_FALSE(badge->isVisible()) << "a model is there: nothing failed that matters";
    // A Continue click meant for "AI Model Ready" that lands as the page moves on skips nothing unseen.
    QTest::mouseClick(bar().continueButton(), Qt::LeftButton);
    EXPECT_EQ(step(), Step::packs);
    clickContinue();
    EXPECT_EQ(step(), Step::shortcuts);
}

// Warnings, errors and the step's icon keep the shade of the appearance shown when it is switched while
// the wizard is open: the failed download's sign in the corner and on the model step, the packs' error.
TEST_F(OnboardingOfflineTest, WarningsAndErrorsTakeTheShadeOfTheAppearanceSwitchedTo) {
    Appearance::apply(QStringLiteral("light"));
    openAndFail();
    goTo(Step::packs);
    tickMusicAndContinueWithAReadOnlyDictionary();
    ASSERT_TRUE(page<DictionaryPackStep>()->errorLabel()->isVisible());
    for (const char* look : {"dark", "light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        QCoreApplication::processEvents();
        const QPalette palette = m_view->palette();
        DictionaryPackStep* packs = page<DictionaryPackStep>();
        EXPECT_EQ(packs->errorLabel()->textColour(), QVColors::hue(QVColors::Hue::red, palette));
        EXPECT_EQ(packs->icon()->colour(), QVColors::hue(QVColors::Hue::orange, palette));
        EXPECT_EQ(m_view->downloadBadge()->warningSign()->colour(), QVColors::hue(QVColors::Hue::orange, palette));
    }
    click(bar().backButton());
    ModelDownloadStep* modelStep = page<ModelDownloadStep>();
    ASSERT_EQ(modelStep->view(), ModelDownloadStep::View::failure);
    Appearance::apply(QStringLiteral("light"));
    QCoreApplication::processEvents();
    EXPECT_EQ(modelStep->failureNote()->sign()->colour(), QVColors::hue(QVColors::Hue::orange, m_view->palette()));
}

// The failed download's card stands in the bar's row, between Back and Continue, at either text size, and not
// on the welcome; its Retry tries again (the try shows a moment even where it fails at once), and from a step after the
// model step its Other Models goes back there, to Retry, System Speech and Import Model….
TEST_F(OnboardingOfflineTest, TheFailedDownloadsCardStaysBesideBackAndLeadsToItsChoices) {
    std::optional<ApplicationFont> font(std::in_place);
    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        openAndFail();
        for (const int s : {int(Step::microphone), int(Step::packs)}) {
            goTo(s);
            QCoreApplication::processEvents();
            BackgroundDownloadBadge* badge = m_view->downloadBadge();
            ASSERT_TRUE(badge->isVisible()) << "step " << s;
            const auto area = [this](const QWidget* widget) {
                return QRect(widget->mapTo(m_view.get(), QPoint()), widget->size());
            };
            const QRect card = area(badge);
            const QRect back = area(bar().backButton());
            const QRect next = area(bar().continueButton());
            EXPECT_GT(card.left(), back.right()) << "after Back, not under it";
            EXPECT_LT(card.right(), next.left()) << "clear of Continue";
            EXPECT_FALSE(card.intersects(back) || card.intersects(next));
            EXPECT_TRUE(area(&bar()).contains(card)) << "in the bar's row, inside the page's column";
            EXPECT_LE(card.height(), next.height()) << "the bar keeps its height, the page its room";
            EXPECT_TRUE(area(m_view->frame()).contains(card));
        }
        m_view.reset();
    }
    font.reset();

    openAndFail();
    ASSERT_EQ(step(), Step::welcome);
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_view->downloadBadge()->isVisible()) << "the welcome asks nothing yet: the failure waits";
    // Not shown here, so not claimed as shown: the failure's note is toasted rather than told nowhere.
    EXPECT_FALSE(model().showsInPlace(
        NoteSubject{NoteSubject::Topic::modelFile, DefaultModelInstaller::recommendedModel()->name}));
    goTo(Step::recordingKey);
    BackgroundDownloadBadge* badge = m_view->downloadBadge();
    const qsizetype attempts = m_env.state().downloads.size();
    click(badge->retryButton());
    EXPECT_EQ(m_env.state().downloads.size(), attempts + 1) << "tried again";
    ASSERT_TRUE(eventually([&] { return !model().installer().isDownloading(); }));
    EXPECT_EQ(badge->titleLabel()->text(), QStringLiteral("Preparing model…")) << "the try shows a moment";
    advance(OnboardingModel::kMinimumTrySeconds);
    EXPECT_EQ(badge->titleLabel()->text(), BackgroundDownloadBadge::failedTitle);

    goTo(Step::shortcuts);
    ASSERT_TRUE(badge->choicesButton()->isVisible());
    click(badge->choicesButton());
    EXPECT_EQ(step(), Step::model);
    EXPECT_FALSE(model().navigateForward()) << "back, as Back goes";
    EXPECT_EQ(page<ModelDownloadStep>()->view(), ModelDownloadStep::View::failure);
    EXPECT_TRUE(page<ModelDownloadStep>()->choices()->systemSpeechButton()->isVisible());
    EXPECT_FALSE(badge->isVisible()) << "the step shows it all";
}

// Reaching the try-it step with no model and none on its way: what is missing and the ways to a model show
// at once, without a key press first; the instruction asks for no dictation that could not run; no card
// beside Back repeats it.
TEST_F(OnboardingOfflineTest, TheTryItStepWithoutAModelAsksForNoDictation) {
    openAndFail();
    goTo(Step::tryItOut);
    TryItOutStep* tryIt = page<TryItOutStep>();
    EXPECT_TRUE(tryIt->missingModelNotice()->isVisible());
    EXPECT_TRUE(tryIt->choices()->systemSpeechButton()->isVisible());
    EXPECT_TRUE(tryIt->choices()->captionLabel()->isVisible()) << "what System Speech is, with no editor to crowd";
    EXPECT_FALSE(tryIt->instructionText().contains(QStringLiteral("and speak")))
        << tryIt->instructionText().toStdString();
    EXPECT_EQ(tryIt->instructionText(),
              QStringLiteral("Once a speech model is ready, Right Control starts a dictation."));
    // There is no test to take: not titled as one, no box that cannot fill, Get Started the one way on.
    EXPECT_EQ(tryIt->headline()->text(), TryItOutStep::untestableHeadline);
    EXPECT_FALSE(tryIt->editorCard()->isVisible());
    EXPECT_FALSE(tryIt->skipButton()->isVisible());
    EXPECT_TRUE(bar().getStartedButton()->isVisible());
    EXPECT_FALSE(tryIt->icon()->symbol().contains(QStringLiteral("checkmark"))) << "nothing has succeeded yet";
    EXPECT_FALSE(m_view->downloadBadge()->isShown());
    m_view->activateWindow();
    advance(OnboardingModel::kEditorFocusSeconds);
    EXPECT_FALSE(tryIt->editor()->hasFocus()) << "nothing can be dictated into it yet";

    click(tryIt->choices()->systemSpeechButton());
    EXPECT_FALSE(tryIt->missingModelNotice()->isVisible());
    EXPECT_EQ(tryIt->icon()->symbol(), QStringLiteral("waveform.badge.checkmark")) << "a model can run now";
    EXPECT_EQ(tryIt->instructionText(),
              QStringLiteral("Go ahead! Press Right Control and speak. Let go when you’re finished talking."));
    EXPECT_EQ(tryIt->headline()->text(), QStringLiteral("Let's Test Your Setup!"));
    EXPECT_TRUE(tryIt->editorCard()->isVisible());
    EXPECT_TRUE(tryIt->skipButton()->isVisible());
    EXPECT_TRUE(eventually([&] { return tryIt->editor()->hasFocus(); })) << "the first dictation lands in the editor";
}

TEST_F(OnboardingOfflineTest, AModelFileTheUserHasBecomesTheModel) {
    openAndFail();
    goTo(Step::model);
    ModelChoices* choices = page<ModelDownloadStep>()->choices();

    // A picker closed without a choice: nothing happens.
    ModelChoices::installFileChooser([](QWidget*) { return QString(); });
    click(choices->importButton());
    EXPECT_FALSE(model().isImporting());
    EXPECT_FALSE(choices->importErrorLabel()->isVisible());

    // A file that is no model: said under the choices, nothing changes.
    const QString notes = m_home.filePath(QStringLiteral("notes.bin"));
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text");
    text.close();
    ModelChoices::installFileChooser([&](QWidget*) { return notes; });
    const QString before = currentModelName();
    click(choices->importButton());
    ASSERT_TRUE(eventually([&] { return !model().isImporting(); }));
    EXPECT_TRUE(choices->importErrorLabel()->isVisible());
    EXPECT_FALSE(choices->importErrorLabel()->text().isEmpty());
    EXPECT_EQ(currentModelName(), before);
    EXPECT_EQ(page<ModelDownloadStep>()->view(), ModelDownloadStep::View::failure);

    // A real one: copied in and made current.
    const QString mine = m_home.filePath(QStringLiteral("my-whisper.bin"));
    ASSERT_TRUE(QFile::copy(Fixtures::path(QStringLiteral("speech/for-tests-ggml-tiny.bin")), mine));
    ModelChoices::installFileChooser([&](QWidget*) { return mine; });
    click(choices->importButton());
    ASSERT_TRUE(eventually([&] { return !model().isImporting(); }));
    EXPECT_EQ(currentModelName(), QStringLiteral("my-whisper"));
    EXPECT_TRUE(m_env.state().hasUsableModel());
    EXPECT_EQ(page<ModelDownloadStep>()->view(), ModelDownloadStep::View::ready);
    EXPECT_FALSE(choices->importErrorLabel()->isVisible());
}

// The guide's own file dialog opens in the home folder, not in the folder the app was started from (the
// source folder under `make run`), and then in the folder the last model came from.
TEST_F(OnboardingOfflineTest, TheImportDialogOpensInTheHomeFolderThenWhereTheLastModelCameFrom) {
    openAndFail();
    goTo(Step::model);
    ModelChoices* choices = page<ModelDownloadStep>()->choices();
    ModelChoices::installFileChooser({});
    QTemporaryDir startedIn;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedIn.path()));
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    {
        const FileDialogAnswer cancel;
        click(choices->importButton());
        EXPECT_EQ(cancel.shownFolder().value_or(QStringLiteral("none")), QDir(QDir::homePath()).absolutePath());
    }
    EXPECT_FALSE(model().isImporting());

    // A file that turns out to be no model: the guide stays on its choices, and the user looks again.
    QTemporaryDir source;
    const QString notes = source.filePath(QStringLiteral("notes.bin"));
    {
        QFile text(notes);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("just some text");
    }
    {
        const FileDialogAnswer choose(notes);
        click(choices->importButton());
        ASSERT_TRUE(eventually([&] { return !model().isImporting(); }));
        EXPECT_TRUE(choices->importErrorLabel()->isVisible());
    }
    const FileDialogAnswer cancel;
    click(choices->importButton());
    EXPECT_EQ(cancel.shownFolder().value_or(QStringLiteral("none")), QDir(source.path()).absolutePath());
}

TEST_F(OnboardingOfflineTest, TheRecordingKeyWithoutAModelAlwaysShowsSomething) {
    openAndFail();
    ASSERT_FALSE(m_env.state().hasUsableModel());

    // On a step before the model's: a toast says so.
    goTo(Step::recordingKey);
    pressTheRecordingKey();
    ASSERT_EQ(m_toasts.shown.size(), 1U);
    EXPECT_TRUE(m_toasts.shown.back().message.contains(QStringLiteral("No speech model yet")));
    EXPECT_EQ(step(), Step::recordingKey) << "the wizard stays where the user is";

    // On the try-it step, already known: what is missing, in place of the suggestions, with the ways to a
    // model; a press there says nothing more in a toast, the step says it itself.
    goTo(Step::tryItOut);
    TryItOutStep* tryIt = page<TryItOutStep>();
    EXPECT_TRUE(tryIt->missingModelNotice()->isVisible());
    pressTheRecordingKey();
    EXPECT_EQ(m_toasts.shown.size(), 1U);
    EXPECT_TRUE(tryIt->missingModelNotice()->isVisible());
    EXPECT_EQ(tryIt->missingModelReason()->text(),
              QStringLiteral("The model download did not complete: it needs the internet once."));
    EXPECT_TRUE(tryIt->choices()->retryButton()->isVisible());
    EXPECT_TRUE(tryIt->choices()->systemSpeechButton()->isVisible());
    EXPECT_FALSE(m_view->downloadBadge()->isShown()) << "no corner pointing to the model step for choices shown here";

    click(tryIt->choices()->systemSpeechButton());
    EXPECT_EQ(currentModelName(), QStringLiteral("apple-speech"));
    EXPECT_FALSE(tryIt->missingModelNotice()->isVisible());
    // The editor takes the focus again for the dictation the user meant to make.
    m_view->activateWindow();
    EXPECT_TRUE(eventually([&] { return tryIt->editor()->hasFocus(); }));
}

TEST_F(OnboardingOfflineTest, AKeyPressedWhileTheDownloadRunsSaysHowFarItIs) {
    LoopbackHttpServer server;
    openWhileTheModelDownloads(server, m_probes);
    goTo(Step::tryItOut);
    TryItOutStep* tryIt = page<TryItOutStep>();
    EXPECT_FALSE(tryIt->missingModelNotice()->isVisible()) << "until the key finds no model";
    pressTheRecordingKey();
    EXPECT_TRUE(tryIt->missingModelNotice()->isVisible());
    EXPECT_TRUE(m_toasts.shown.empty()) << "the step says it itself";
    // The way out has the keys: nothing can be dictated into the editor yet.
    m_view->activateWindow();
    EXPECT_TRUE(eventually([&] { return tryIt->choices()->systemSpeechButton()->hasFocus(); }));
    // It has the keys for Return, but no ring until the keyboard is used: it would read as chosen already.
    QWidget* suggested = tryIt->choices()->systemSpeechButton();
    const QImage focusedAtOpen = suggested->grab().toImage();
    suggested->clearFocus();
    EXPECT_EQ(focusedAtOpen, suggested->grab().toImage()) << "drawn as if it had no focus";
    suggested->setFocus(Qt::TabFocusReason);
    EXPECT_NE(focusedAtOpen, suggested->grab().toImage()) << "Tab brings the ring";
    // A key that presses, used on it, brings the ring; a modifier alone does not, nor the dictation key
    // (Right Ctrl: X keycode 105, keysym Control_R), which the user holds down on this very step. Each press is
    // compared with the button drawn as it is then (held down, for Space) under a focus not the keyboard's.
    auto* button = tryIt->choices()->systemSpeechButton();
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        quint32 keysym;
        bool ring;
    } keys[] = {
        {"Space", Qt::Key_Space, Qt::NoModifier, 65, 0x20, true},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, 50, 0xffe1, false},
        {"Right Ctrl", Qt::Key_Control, Qt::ControlModifier, 105, 0xffe4, false},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        button->clearFocus();
        button->setFocus(Qt::OtherFocusReason);
        button->setDown(key.key == Qt::Key_Space);
        const QImage withoutRing = button->grab().toImage();
        button->setDown(false);
        QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.scanCode, key.keysym, 0);
        QApplication::sendEvent(button, &press);
        ASSERT_TRUE(button->hasFocus());
        EXPECT_EQ(button->isDown(), key.key == Qt::Key_Space);
        EXPECT_EQ(withoutRing != button->grab().toImage(), key.ring);
        button->clearFocus();  // lets a held button up without a click
        ASSERT_FALSE(button->isDown());
    }
    EXPECT_TRUE(tryIt->missingModelReason()->text().startsWith(QStringLiteral("The model is still downloading (")));
    EXPECT_FALSE(tryIt->choices()->retryButton()->isVisible()) << "nothing failed to retry";
    server.release();
    ASSERT_TRUE(eventually([&] { return model().installer().isComplete(); }));
    EXPECT_FALSE(tryIt->missingModelNotice()->isVisible()) << "the model arrived";
}

TEST_F(OnboardingOfflineTest, TheWaitingRingTurnsOnlyWhileItWaitsOnScreen) {
    DownloadRing ring(DownloadRing::Look{}, m_env.clock(), false);
    EXPECT_FALSE(ring.isTurning()) << "not on screen";
    ring.show();
    EXPECT_TRUE(ring.isTurning());
    double last = ring.phase();
    for (int i = 0; i < 8; ++i) {  // two turns and more: it goes on
        advance(0.3);
        EXPECT_NE(ring.phase(), last);
        last = ring.phase();
    }
    ring.setProgress(0.3);
    EXPECT_FALSE(ring.isTurning()) << "the share downloaded shows instead";
    ring.setProgress(0);
    EXPECT_TRUE(ring.isTurning());
    ring.hide();
    EXPECT_FALSE(ring.isTurning());
}

TEST_F(OnboardingOfflineTest, TheVersionStandsInTheTopTrailingCorner) {
    open();
    VersionBadge* version = m_view->versionBadge();
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->isVisible());
    EXPECT_EQ(version->parentWidget(), m_view->frame());
    EXPECT_EQ(version->geometry().top(), 12);
    EXPECT_EQ(m_view->frame()->width() - version->geometry().right() - 1, 16);
    EXPECT_FALSE(version->testAttribute(Qt::WA_TransparentForMouseEvents)) << "here a click checks for updates";
    for (int s = Step::welcome; s <= Step::tryItOut; ++s) {
        goTo(s);
        EXPECT_TRUE(version->isVisible()) << s;
    }
}

TEST_F(OnboardingOfflineTest, PacksThatCannotBeStoredSaySoOnTheirStep) {
    open();
    goTo(Step::packs);
    tickMusicAndContinueWithAReadOnlyDictionary();
    EXPECT_EQ(step(), Step::packs) << "the step stays, so its message is seen";
    DictionaryPackStep* packs = page<DictionaryPackStep>();
    EXPECT_TRUE(packs->errorLabel()->isVisible());
    EXPECT_TRUE(packs->errorLabel()->text().contains(QStringLiteral("read-only")));
    EXPECT_FALSE(model().packsInstalled());

    // Once the store takes writes again, Continue installs and moves on.
    ASSERT_TRUE(SqliteProbe(storePath()).execute(QStringLiteral("DROP TRIGGER refuse")));
    clickContinue();
    EXPECT_EQ(step(), Step::shortcuts);
    EXPECT_TRUE(model().packsInstalled());
    EXPECT_TRUE(model().packsError().isEmpty());
}

// The labels of the shown step that are given less room than their text needs (a line cut in half, a
// wrapped paragraph missing its last line) or that reach past the wizard's frame, by their text.
QStringList cutLabels(QWidget* page, QWidget* frame) {
    QStringList cut;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        const auto* text = qobject_cast<TextLabel*>(label);
        if (!label->isVisibleTo(page) || label->text().isEmpty() ||
            (text != nullptr && text->elideMode() != Qt::ElideNone)) {
            continue;  // an eliding label shows that it is cut
        }
        const QSize needed = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint();
        const QRect inFrame(label->mapTo(frame, QPoint(0, 0)), label->size());
        if (label->width() < needed.width() || label->height() < needed.height() || !frame->rect().contains(inFrame)) {
            cut << label->text();
        }
    }
    return cut;
}

// Every step's words show whole, at the design's text size and for a user who set a larger font on the
// desktop (the frame grows with the text instead of squeezing it), in each step's wordiest state: no
// microphone, nothing to reach other programs with, Plasma that bound no key (its note, steps and command
// on the key's step), the failed download, and the try-it step's ways to a model.
TEST_F(OnboardingOfflineTest, AtEitherFontSizeEveryStepShowsItsWordsWhole) {
    const ApplicationFont restore;
    const InputRoute savedRoute = DesktopRoutes::shared().keyRoute();
    InputRoute unbound = InputRoute::command();
    unbound.note = QStringLiteral("Plasma did not bind Quelvox’s dictation shortcut.");
    DesktopRoutes::shared().setKeyRoute(unbound);
    const ScopedEnvironmentVariable desktop("XDG_CURRENT_DESKTOP", "KDE");
    m_probes.mic = OnboardingProbes::Microphone::noMicrophone;
    m_probes.issues = {OnboardingProbes::AccessIssue::noXTest, OnboardingProbes::AccessIssue::noAccessibilityBus};

    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        openAndFail();
        for (int s = Step::welcome; s <= Step::tryItOut; ++s) {
            goTo(s);
            if (s == Step::tryItOut) {
                pressTheRecordingKey();
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(cutLabels(m_view->page(), m_view->frame()).join(QStringLiteral(" | ")).toStdString(), "")
                << "step " << s;
        }
        m_view.reset();
    }

    DesktopRoutes::shared().setKeyRoute(savedRoute);
}

}  // namespace
