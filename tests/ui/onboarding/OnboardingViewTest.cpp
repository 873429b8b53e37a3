// The first-run wizard on the test session's X server, over a real settings file, a real store and a
// controller whose downloads go to a loopback server the test starts: what a user sees on each step, what
// each click stores, and the delays of the steps on the fake clock.
#include "FakeOnboardingProbes.h"
#include "OnboardingWizardFixture.h"
#include "cleanup/DictionaryPackService.h"
#include "cleanup/WordReplacement.h"
#include "core/SettingsKeys.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/DesktopRoutes.h"
#include "platform/desktop/DictationCommand.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/ShortcutNames.h"
#include "recognition/TranscriptionModel.h"
#include "support/ColourDistance.h"
#include "support/ContrastRatio.h"
#include "support/Eventually.h"
#include "support/Fixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/SqliteProbe.h"
#include "ui/ApplicationFont.h"
#include "ui/common/ActivityIndicator.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/ScaleFadeEffect.h"
#include "ui/common/ScaleFadeTransition.h"
#include "ui/common/ShortcutRecorder.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/common/ToggleSwitch.h"
#include "ui/dictionary/PackTile.h"
#include "ui/dictionary/RuleFields.h"
#include "ui/main/ContentView.h"
#include "ui/main/MainWindow.h"
#include "ui/onboarding/AccessibilityStep.h"
#include "ui/onboarding/BackgroundDownloadBadge.h"
#include "ui/onboarding/CapsuleActionButton.h"
#include "ui/onboarding/CauseNote.h"
#include "ui/onboarding/ConfettiView.h"
#include "ui/onboarding/CountdownNumber.h"
#include "ui/onboarding/DefaultModelInstaller.h"
#include "ui/onboarding/DemoLoop.h"
#include "ui/onboarding/DictionaryPackStep.h"
#include "ui/onboarding/DownloadRing.h"
#include "ui/onboarding/FadingText.h"
#include "ui/onboarding/GradientHeadline.h"
#include "ui/onboarding/IndicatorCard.h"
#include "ui/onboarding/IndicatorPreview.h"
#include "ui/onboarding/IndicatorsStep.h"
#include "ui/onboarding/KeyRoutePanel.h"
#include "ui/onboarding/Keycap.h"
#include "ui/onboarding/MicrophoneStep.h"
#include "ui/onboarding/MicrophoneTrouble.h"
#include "ui/onboarding/ModelDownloadStep.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/ProgressDots.h"
#include "ui/onboarding/RecordingKeyStep.h"
#include "ui/onboarding/StepIcon.h"
#include "ui/onboarding/SuccessBadge.h"
#include "ui/onboarding/TryItOutStep.h"
#include "ui/onboarding/VoiceShortcutsStep.h"
#include "ui/onboarding/WaitingRow.h"
#include "ui/onboarding/WelcomeStep.h"
#include "ui/onboarding/WizardCapsuleButton.h"
#include "ui/onboarding/WizardNavigationBar.h"
#include "ui/settings/PlainTextButton.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace {

using Issue = OnboardingProbes::AccessIssue;
using Step = OnboardingModel::Step;

class OnboardingViewTest : public OnboardingWizardFixture {
public:
    OnboardingView& open() { return OnboardingWizardFixture::open(m_probes); }

    FakeOnboardingProbes m_probes;
};

// Every text a user reads on `page` now: its labels, its buttons, the closed menu and the keycap.
QStringList shownTexts(QWidget* page) {
    QStringList texts;
    const auto add = [&](QWidget* widget, const QString& text) {
        if (widget->isVisibleTo(page) && !text.isEmpty()) {
            texts << text;
        }
    };
    for (QLabel* label : page->findChildren<QLabel*>()) {
        add(label, label->text());
    }
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        add(button, button->text());
    }
    for (QComboBox* menu : page->findChildren<QComboBox*>()) {
        add(menu, menu->currentIndex() < 0 ? menu->placeholderText() : menu->currentText());
    }
    for (Keycap* keycap : page->findChildren<Keycap*>()) {
        add(keycap, keycap->accessibleName());
    }
    return texts;
}

// The lines of `text` as a label lays it out at `width` (markup when `rich`), a list for each paragraph.
QList<QStringList> paragraphLines(const QFont& font, const QString& text, int width, bool rich) {
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    if (rich) {
        document.setHtml(text);
    } else {
        document.setPlainText(text);
    }
    document.setTextWidth(width);
    QList<QStringList> paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        paragraphs.append(QStringList());
        document.documentLayout()->blockBoundingRect(block);  // lays the block out
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            QString words = block.text().mid(line.textStart(), line.textLength());
            const bool ends = words.endsWith(QChar::LineSeparator);
            paragraphs.last().append(words.remove(QChar::LineSeparator).trimmed());
            if (ends) {
                paragraphs.append(QStringList());  // a line break in the markup starts the next
            }
        }
    }
    return paragraphs;
}

// A way through a desktop's menus, as `label` shows it: each of `ways` ("Add New › Command or Script") stands
// whole on one line, and no line starts or ends on a "›".
void expectWaysUnbroken(const TextLabel* label, const QStringList& ways) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<QStringList> paragraphs =
        paragraphLines(label->font(), label->text(), label->contentsRect().width(), false);
    QStringList lines;
    for (const QStringList& paragraph : paragraphs) {
        for (const QString& line : paragraph) {
            lines << QString(line).replace(QChar(0xa0), QLatin1Char(' ')).trimmed();
        }
    }
    const std::string shown = lines.join(QLatin1Char('|')).toStdString();
    for (const QString& line : lines) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("›")) || line.endsWith(QStringLiteral("›"))) << shown;
    }
    for (const QString& way : ways) {
        EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&way](const QString& line) { return line.contains(way); }))
            << way.toStdString() << " broken in " << shown;
    }
}

TEST_F(OnboardingViewTest, TheFrameShowsTheDotsAndTheBarOfEachStep) {
    OnboardingView& view = open();
    // The main window's 730 pixels lend the frame their spare height, up to its tallest.
    EXPECT_EQ(view.frame()->size(), QSize(OnboardingView::kWidth, OnboardingView::kTallestHeight));
    EXPECT_NE(page<WelcomeStep>(), nullptr);
    EXPECT_EQ(view.dots()->accessibleName(), QStringLiteral("Step 1 of 9"));
    EXPECT_FALSE(bar().backButton()->isVisible());
    EXPECT_TRUE(bar().continueButton()->isVisible());

    goTo(Step::recordingKey);
    EXPECT_EQ(view.dots()->accessibleName(), QStringLiteral("Step 4 of 9"));
    EXPECT_EQ(view.dots()->dotRect(3).width(), ProgressDots::kCurrentWidth);
    EXPECT_EQ(view.dots()->dotRect(2).width(), ProgressDots::kDot);
    EXPECT_TRUE(bar().backButton()->isVisible());

    goTo(Step::tryItOut);
    EXPECT_FALSE(bar().continueButton()->isVisible());
    EXPECT_TRUE(bar().getStartedButton()->isVisible());
    key(Qt::Key_Return);
    EXPECT_FALSE(model().isFinished()) << "Return does not finish the wizard";
    key(Qt::Key_Escape);
    EXPECT_EQ(step(), Step::shortcuts);
}

// A tiling window manager sets the window's size whatever the frame needs (sway with a second window on
// the workspace): the frame keeps its size and scrolls in the window, so every part of it can be reached
// and nothing is cut off at the edge.
TEST_F(OnboardingViewTest, AWindowSmallerThanTheFrameScrollsToAllOfIt) {
    OnboardingView& view = open();
    goTo(Step::recordingKey);
    QScrollArea* scroller = view.scroller();
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible()) << "room enough: nothing scrolls";
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());

    const QSize frame = OnboardingView::frameSize();
    view.resize(frame.width() * 2 / 3, frame.height() * 3 / 4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.frame()->size(), frame) << "the page is not squeezed";
    ASSERT_TRUE(scroller->horizontalScrollBar()->isVisible());
    ASSERT_TRUE(scroller->verticalScrollBar()->isVisible());
    const auto inView = [&](const QWidget* widget) {
        const QRect shown(widget->mapTo(scroller->viewport(), QPoint()), widget->size());
        return scroller->viewport()->rect().contains(shown);
    };
    EXPECT_FALSE(inView(bar().continueButton())) << "Continue lies past the window's edge";
    scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    EXPECT_TRUE(inView(bar().continueButton())) << "scrolled to, Continue shows whole";
    const QPoint frameEnd = view.frame()->mapTo(scroller->viewport(), QPoint(frame.width(), frame.height()));
    EXPECT_LE(frameEnd.x(), scroller->viewport()->width());
    EXPECT_LE(frameEnd.y(), scroller->viewport()->height());
    // Tabbing to a control out of sight brings it into view.
    scroller->horizontalScrollBar()->setValue(0);
    scroller->verticalScrollBar()->setValue(0);
    view.activateWindow();
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() != nullptr; }));
    for (int press = 0; press < 4; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(inView(focused)) << focused->metaObject()->className() << " after Tab " << press;
    }

    view.resize(frame.width() + 100, frame.height() + 100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible()) << "room again: the bars go";
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
}

// The steps still ahead are quiet grey dots, but dots a user can find: 3:1 on the window, measured on the
// drawn pixels in both appearances.
TEST_F(OnboardingViewTest, TheDotsOfTheStepsAheadShowOnTheWindow) {
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        OnboardingView& view = open();
        goTo(Step::recordingKey);
        const ProgressDots* dots = view.dots();
        const QImage shot = view.grab().toImage();
        const QColor window = view.palette().color(QPalette::Window);
        for (int index = 4; index < 9; ++index) {
            const QRect dot = dots->dotRect(index).toAlignedRect().translated(dots->mapTo(&view, QPoint(0, 0)));
            EXPECT_GE(strongestContrastOn(shot, imagePixels(shot, dot), window), 3.0)
                << "dot " << index << ", " << look;
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// Each step's gate, the keys of the bar and the delayed moves, with the fake desktop set per case.
TEST_F(OnboardingViewTest, GatesKeysAndAutomaticMovesOfEachStep) {
    struct Case {
        const char* name;
        std::function<void(FakeOnboardingProbes&)> desktop;
        std::function<void(OnboardingViewTest&)> act;
    };
    const Case cases[] = {
        {"Escape does nothing on the welcome step; Return goes on", [](FakeOnboardingProbes&) {},
         [](OnboardingViewTest& t) {
             t.key(Qt::Key_Escape);
             EXPECT_EQ(t.step(), Step::welcome);
             t.key(Qt::Key_Return);
             EXPECT_EQ(t.step(), Step::microphone);
         }},
        {"a microphone found moves on by itself 1.5 s later", [](FakeOnboardingProbes&) {},
         [](OnboardingViewTest& t) {
             t.goTo(Step::microphone);
             EXPECT_TRUE(t.page<MicrophoneStep>()->badge()->isVisible());
             EXPECT_EQ(t.page<MicrophoneStep>()->badge()->text(), QStringLiteral("Microphone access granted"));
             t.advance(1.4);
             EXPECT_EQ(t.step(), Step::microphone);
             t.advance(0.1);
             EXPECT_EQ(t.step(), Step::accessibility);
         }},
        {"Continue before the automatic move goes on once",
         // Nothing to grant on the next step, so no move of its own follows there.
         [](FakeOnboardingProbes& d) { d.issues = {Issue::noXTest}; },
         [](OnboardingViewTest& t) {
             t.goTo(Step::microphone);
             t.clickContinue();
             t.advance(1.5);
             EXPECT_EQ(t.step(), Step::accessibility);
         }},
        {"Back before the automatic move stays back", [](FakeOnboardingProbes&) {},
         [](OnboardingViewTest& t) {
             t.goTo(Step::microphone);
             t.click(t.bar().backButton());
             t.advance(1.5);
             EXPECT_EQ(t.step(), Step::welcome);
             t.clickContinue();
             EXPECT_TRUE(t.bar().continueButton()->isEnabled()) << "the microphone stays granted";
             t.advance(1.5);
             EXPECT_EQ(t.step(), Step::microphone) << "no second automatic move for an unchanged grant";
         }},
        {"no sound server: said, no sound settings offered, and the step moves on once one answers",
         [](FakeOnboardingProbes& d) { d.mic = OnboardingProbes::Microphone::noSoundServer; },
         [](OnboardingViewTest& t) {
             t.goTo(Step::microphone);
             MicrophoneStep* mic = t.page<MicrophoneStep>();
             EXPECT_TRUE(t.bar().continueButton()->isEnabled()) << "the user may go on without one";
             EXPECT_EQ(mic->causeLabel()->text(), MicrophoneTrouble::noServerText);
             EXPECT_EQ(mic->causeNote()->remedyLabel()->text(), MicrophoneTrouble::noServerRemedy);
             // The cause leads, in larger words than the explanation, above the button and the waiting row.
             EXPECT_GT(mic->causeLabel()->font().pixelSize(), mic->body()->font().pixelSize());
             EXPECT_EQ(mic->continueLabel()->text(), MicrophoneStep::continueText);
             EXPECT_TRUE(mic->continueLabel()->isVisible());
             EXPECT_EQ(mic->continueLabel()->font().pixelSize(), mic->causeNote()->remedyLabel()->font().pixelSize())
                 << "said as plainly as the remedy";
             // The sound settings cannot start a server: nothing here claims to.
             EXPECT_FALSE(mic->soundSettingsButton()->isVisible());
             // Where the server answers without a microphone, its settings are the way to one.
             t.m_probes.mic = OnboardingProbes::Microphone::noMicrophone;
             t.advance(1.0);
             ASSERT_TRUE(mic->soundSettingsButton()->isVisible());
             EXPECT_LT(mic->causeLabel()->mapTo(mic, QPoint()).y(),
                       mic->soundSettingsButton()->mapTo(mic, QPoint()).y());
             t.click(mic->soundSettingsButton());
             EXPECT_EQ(t.m_probes.soundSettingsOpened, 1);
             t.advance(1.5);
             EXPECT_EQ(t.step(), Step::microphone) << "no automatic move without one";
             t.m_probes.mic = OnboardingProbes::Microphone::granted;
             t.advance(1.0);
             EXPECT_TRUE(mic->badge()->isVisible());
             EXPECT_FALSE(mic->continueLabel()->isVisible());
             t.advance(1.5);
             EXPECT_EQ(t.step(), Step::accessibility);
         }},
        {"no microphone, and no sound settings tool to offer",
         [](FakeOnboardingProbes& d) {
             d.mic = OnboardingProbes::Microphone::noMicrophone;
             d.soundSettingsTool = false;
         },
         [](OnboardingViewTest& t) {
             t.goTo(Step::welcome);
             t.clickContinue();
             MicrophoneStep* mic = t.page<MicrophoneStep>();
             EXPECT_EQ(mic->causeLabel()->text(), MicrophoneTrouble::noMicrophoneText);
             EXPECT_EQ(mic->causeNote()->remedyLabel()->text(), MicrophoneTrouble::noMicrophoneRemedy);
             EXPECT_FALSE(mic->soundSettingsButton()->isVisible());
             t.key(Qt::Key_Return);
             EXPECT_EQ(t.step(), Step::accessibility) << "Return goes on without a microphone";
         }},
        {"accessibility off: only the button turns it on",
         [](FakeOnboardingProbes& d) { d.issues = {Issue::accessibilityOff}; },
         [](OnboardingViewTest& t) {
             t.goTo(Step::microphone);
             t.clickContinue();
             AccessibilityStep* access = t.page<AccessibilityStep>();
             // Continue is open, and the page says what going on before the button means.
             EXPECT_TRUE(t.bar().continueButton()->isEnabled());
             EXPECT_TRUE(access->laterLabel()->isVisible());
             EXPECT_EQ(access->laterLabel()->text(), AccessibilityStep::offLaterText);
             EXPECT_EQ(access->body()->text(), AccessibilityStep::offBody);
             EXPECT_FALSE(access->causeNote()->isVisible()) << "nothing is missing that the button cannot give";
             t.advance(5);
             EXPECT_EQ(t.m_probes.accessibilityTurnedOn, 0) << "nothing switches it on by itself";
             t.click(access->turnOnButton());
             EXPECT_EQ(t.m_probes.accessibilityTurnedOn, 1);
             EXPECT_TRUE(access->badge()->isVisible());
             EXPECT_FALSE(access->laterLabel()->isVisible()) << "nothing is left for later";
             EXPECT_TRUE(t.bar().continueButton()->isEnabled());
             t.advance(1.5);
             EXPECT_EQ(t.step(), Step::recordingKey);
         }},
        {"an X server without XTEST and no accessibility service: said, and Continue opens",
         [](FakeOnboardingProbes& d) {
             d.issues = {Issue::noXTest, Issue::noAccessibilityBus};
         },
         [](OnboardingViewTest& t) {
             t.goTo(Step::accessibility);
             AccessibilityStep* access = t.page<AccessibilityStep>();
             EXPECT_EQ(access->notesText(),
                       AccessibilityStep::noXTestText + QLatin1Char('\n') + AccessibilityStep::noBusText);
             // It leads the page, large; the explanation asks for nothing a button here cannot give.
             EXPECT_TRUE(access->causeNote()->isVisible());
             EXPECT_EQ(access->causeNote()->causeLabel()->text(), access->notesText());
             EXPECT_GE(access->causeNote()->causeLabel()->font().pixelSize(), access->body()->font().pixelSize());
             EXPECT_GT(access->causeNote()->causeLabel()->font().weight(), access->body()->font().weight());
             // Each cause stands centred on the page's middle, as every other line does, not flush left
             // in a block under the first.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
             TextLabel* cause = access->causeNote()->causeLabel();
             const QImage ink = cause->grab().toImage();
             const int lineHeight = QFontMetrics(cause->font()).lineSpacing();
             const int middle = access->body()->mapTo(access, access->body()->rect().center()).x() -
                                cause->mapTo(access, QPoint()).x();
             const qreal dpr = ink.devicePixelRatio();
             std::map<QRgb, int> counts;  // the colour most pixels have is the ground, not the letters
             for (int y = 0; y < ink.height(); ++y) {
                 for (int x = 0; x < ink.width(); ++x) {
                     ++counts[ink.pixel(x, y)];
                 }
             }
             const int ground = qGray(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                          return a.second < b.second;
                                      })->first);
             for (int line = 0; line < 2; ++line) {
                 int left = ink.width();
                 int right = -1;
                 for (int y = int(line * lineHeight * dpr); y < std::min(ink.height(), int((line + 1) * lineHeight * dpr)); ++y) {
                     for (int x = 0; x < ink.width(); ++x) {
                         if (std::abs(qGray(ink.pixel(x, y)) - ground) > 40) {
                             left = std::min(left, x);
                             right = std::max(right, x);
                         }
                     }
                 }
                 ASSERT_GE(right, left) << "line " << line << " has no ink";
                 EXPECT_NEAR((left + right) / 2.0 / dpr, middle, 3) << "line " << line;
             }
             EXPECT_EQ(access->body()->text(), AccessibilityStep::unreachableBody);
             EXPECT_EQ(access->remedyText(), AccessibilityStep::clipboardRemedy + QLatin1Char('\n') +
                                                 AccessibilityStep::busRemedy + QLatin1Char('\n') +
                                                 AccessibilityStep::continueRemedy);
             EXPECT_FALSE(access->turnOnButton()->isVisible());
             EXPECT_FALSE(access->badge()->isVisible());
             // Nothing a user cannot act on, and no promise the cause under it takes back.
             const QString shown = shownTexts(access).join(QLatin1Char('|'));
             EXPECT_FALSE(shown.contains(QStringLiteral("XTEST"), Qt::CaseInsensitive)) << shown.toStdString();
             EXPECT_FALSE(shown.contains(QStringLiteral("Quelvox types"))) << shown.toStdString();
             t.advance(1.5);
             EXPECT_EQ(t.step(), Step::accessibility) << "no automatic move without the grant";
         }},
        {"Wayland: typing allowed by the desktop's dialog",
         [](FakeOnboardingProbes& d) { d.issues = {Issue::typingNeedsConsent}; },
         [](OnboardingViewTest& t) {
             t.goTo(Step::microphone);
             t.clickContinue();
             EXPECT_TRUE(t.bar().continueButton()->isEnabled());
             EXPECT_EQ(t.page<AccessibilityStep>()->laterLabel()->text(), AccessibilityStep::consentLaterText);
             EXPECT_EQ(t.page<AccessibilityStep>()->body()->text(), AccessibilityStep::consentBody);
             t.click(t.page<AccessibilityStep>()->allowTypingButton());
             EXPECT_EQ(t.m_probes.consentRequests, 1);
             t.advance(1.5);
             EXPECT_EQ(t.step(), Step::recordingKey);
         }},
        {"Continue before either button goes on, asking the desktop nothing on the way out",
         [](FakeOnboardingProbes& d) { d.issues = {Issue::accessibilityOff, Issue::typingNeedsConsent}; },
         [](OnboardingViewTest& t) {
             t.goTo(Step::accessibility);
             AccessibilityStep* access = t.page<AccessibilityStep>();
             EXPECT_TRUE(access->turnOnButton()->isVisible());
             EXPECT_TRUE(access->allowTypingButton()->isVisible());
             // The desktop's dialog is what the first dictation meets: the line says so.
             EXPECT_EQ(access->laterLabel()->text(), AccessibilityStep::consentLaterText);
             t.key(Qt::Key_Return);
             EXPECT_EQ(t.step(), Step::recordingKey);
             EXPECT_EQ(t.m_probes.accessibilityTurnedOn, 0);
             EXPECT_EQ(t.m_probes.consentRequests, 0);
         }},
        {"Wayland: the desktop refuses, the clipboard stands in",
         [](FakeOnboardingProbes& d) {
             d.issues = {Issue::typingNeedsConsent};
             d.consentGranted = false;
         },
         [](OnboardingViewTest& t) {
             t.goTo(Step::microphone);
             t.clickContinue();
             t.click(t.page<AccessibilityStep>()->allowTypingButton());
             EXPECT_EQ(t.page<AccessibilityStep>()->notesText(), AccessibilityStep::noTypingRouteText);
             EXPECT_EQ(t.page<AccessibilityStep>()->remedyText(),
                       AccessibilityStep::clipboardRemedy + QLatin1Char('\n') + AccessibilityStep::continueRemedy);
             EXPECT_TRUE(t.bar().continueButton()->isEnabled());
             EXPECT_FALSE(t.page<AccessibilityStep>()->laterLabel()->isVisible()) << "the remedy says it once";
             // The explanation says what Quelvox needs, not that it types, above "no program may type".
             const QString shown = shownTexts(t.page<AccessibilityStep>()).join(QLatin1Char('|'));
             EXPECT_FALSE(shown.contains(QStringLiteral("Quelvox types"))) << shown.toStdString();
         }},
        {"Custom without a recorded shortcut closes the gate and says so; a recorded one opens it",
         [](FakeOnboardingProbes&) {},
         [](OnboardingViewTest& t) {
             GlobalShortcuts& shortcuts = t.m_env.hotkeys().shortcuts();
             shortcuts.reset(ShortcutNames::toggleMiniRecorder);
             t.goTo(Step::recordingKey);
             RecordingKeyStep* keyStep = t.page<RecordingKeyStep>();
             const int custom = keyStep->picker()->findData(HotkeyOptions::rawValue(HotkeyOption::custom));
             ASSERT_GE(custom, 0);
             keyStep->picker()->setCurrentIndex(custom);
             Q_EMIT keyStep->picker()->activated(custom);
             EXPECT_FALSE(t.bar().continueButton()->isEnabled()) << "no key would start a dictation";
             EXPECT_TRUE(shownTexts(keyStep).contains(RecordingKeyStep::recordFirstText));
             // "Press your shortcut:" holds at once: the recorder listens without a click of its own, and
             // with no clear button beside it, its field ends where the menu above does.
             ShortcutRecorder* recorder = keyStep->recorder();
             EXPECT_TRUE(recorder->isRecording());
             // The label asks for the keys; the field beside it does not ask again, it listens.
             EXPECT_EQ(recorder->faceText(), RecordingKeyStep::listeningText);
             // A shortcut is several keys kept down, not "this key".
             EXPECT_EQ(keyStep->body()->text(), RecordingKeyStep::shortcutBody);
             // The keycap waits for the shortcut too, rather than repeat the step's keyboard icon.
             EXPECT_EQ(keyStep->keycap()->boundText(), RecordingKeyStep::unrecordedKeycapText);
             EXPECT_EQ(keyStep->keycap()->accessibleName(), QStringLiteral("Custom"));
             t.advance(1.0);
             const auto right = [keyStep](const QWidget* w) { return w->mapTo(keyStep, QPoint()).x() + w->width(); };
             EXPECT_EQ(right(recorder->field()), right(keyStep->picker()));
             QTest::keyClick(recorder->field(), Qt::Key_Escape);
             EXPECT_FALSE(recorder->isRecording());
             EXPECT_EQ(t.step(), Step::recordingKey) << "Escape stopped the capture, not the page";
             t.key(Qt::Key_Return);
             EXPECT_EQ(t.step(), Step::recordingKey);
             shortcuts.setShortcut(ShortcutNames::toggleMiniRecorder, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
             EXPECT_TRUE(t.bar().continueButton()->isEnabled());
             EXPECT_EQ(keyStep->keycap()->boundText(), recorder->displayedText()) << "the keys to press, as recorded";
             EXPECT_EQ(keyStep->keycap()->accessibleName(), recorder->displayedText());
             EXPECT_TRUE(shownTexts(keyStep).contains(RecordingKeyStep::changeLaterText));
             // Clearing it closes the gate again; another key from the menu opens it without one.
             shortcuts.reset(ShortcutNames::toggleMiniRecorder);
             EXPECT_FALSE(t.bar().continueButton()->isEnabled());
             keyStep->picker()->setCurrentIndex(0);
             Q_EMIT keyStep->picker()->activated(0);
             EXPECT_TRUE(t.bar().continueButton()->isEnabled());
             t.clickContinue();
             EXPECT_EQ(t.step(), Step::indicators);
         }},
        {"all indicators off closes the gate; one on opens it", [](FakeOnboardingProbes&) {},
         [](OnboardingViewTest& t) {
             t.goTo(Step::indicators);
             IndicatorsStep* indicators = t.page<IndicatorsStep>();
             t.click(indicators->floatingCard()->toggle());
             t.click(indicators->trayCard()->toggle());
             EXPECT_FALSE(t.bar().continueButton()->isEnabled());
             t.key(Qt::Key_Return);
             EXPECT_EQ(t.step(), Step::indicators);
             t.click(indicators->stripCard()->toggle());
             EXPECT_TRUE(t.bar().continueButton()->isEnabled());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_probes = FakeOnboardingProbes();
        c.desktop(m_probes);
        open();
        c.act(*this);
    }
}

// No page moves on under a click on its way: a page waits to move on by itself while the pointer is pressed
// and until it has rested a moment, and a press that comes just after a page change, or began before it,
// clicks nothing on the new page. Nothing is granted on the accessibility step, so nothing moves on from
// there by itself.
// "Waiting for permission..." is true only once a button asked the desktop: before the press the step shows
// the button alone; after it, the waiting line, until the desktop answers.
TEST_F(OnboardingViewTest, TheAccessibilityStepWaitsOnlyOnceItAsked) {
    struct Case {
        const char* name;
        Issue issue;
        std::function<QAbstractButton*(AccessibilityStep*)> button;
    };
    const Case cases[] = {
        {"accessibility off", Issue::accessibilityOff, [](AccessibilityStep* a) { return a->turnOnButton(); }},
        {"typing needs consent", Issue::typingNeedsConsent,
         [](AccessibilityStep* a) { return a->allowTypingButton(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_probes.issues = {c.issue};
        m_probes.answers = false;
        open();
        goTo(Step::accessibility);
        AccessibilityStep* access = page<AccessibilityStep>();
        EXPECT_FALSE(shownTexts(access).contains(WaitingRow::permissionText)) << "nothing asked yet";
        advance(3);
        EXPECT_FALSE(access->waitingRow()->isVisible()) << "still nothing asked";
        click(c.button(access));
        EXPECT_TRUE(access->waitingRow()->isVisible());
        EXPECT_TRUE(shownTexts(access).contains(WaitingRow::permissionText));
        // The desktop answers: the grant replaces the waiting.
        m_probes.issues.clear();
        advance(1.0);
        EXPECT_TRUE(access->badge()->isVisible());
        EXPECT_FALSE(access->waitingRow()->isVisible());
        m_view.reset();
    }
}

// Where both the service and typing are missing, turning the service on asks nothing of typing: once the
// service is on, Allow Typing stands alone, with no "Waiting for permission..." under it until it is pressed.
TEST_F(OnboardingViewTest, TurningTheServiceOnDoesNotWaitForTypingNobodyAskedFor) {
    m_probes.issues = {Issue::accessibilityOff, Issue::typingNeedsConsent};
    m_probes.answers = false;
    open();
    goTo(Step::accessibility);
    AccessibilityStep* access = page<AccessibilityStep>();
    advance(3);
    click(access->turnOnButton());
    EXPECT_TRUE(access->waitingRow()->isVisible()) << "the service was asked for";
    // The service comes on; typing is still to be allowed.
    m_probes.issues = {Issue::typingNeedsConsent};
    advance(3);
    ASSERT_TRUE(access->allowTypingButton()->isVisible());
    EXPECT_FALSE(access->waitingRow()->isVisible()) << "typing was not asked for yet";
    EXPECT_FALSE(shownTexts(access).contains(WaitingRow::permissionText));
    click(access->allowTypingButton());
    EXPECT_TRUE(access->waitingRow()->isVisible());
}

// Without a microphone the step's header does not stay the blue of a step that is fine, and the line that
// shows it keeps looking names what it looks for.
TEST_F(OnboardingViewTest, TheMicrophoneStepSaysWhatItLooksForUnderAWarningHeader) {
    struct Case {
        OnboardingProbes::Microphone mic;
        const char* name;
        QString waiting;  // empty: no waiting line
        OnboardingModel::StepHue hue;
    };
    const Case cases[] = {
        {OnboardingProbes::Microphone::noSoundServer, "no sound server", MicrophoneTrouble::serverWaitingText,
         OnboardingModel::StepHue::orange},
        {OnboardingProbes::Microphone::noMicrophone, "no microphone", MicrophoneTrouble::waitingText,
         OnboardingModel::StepHue::orange},
        {OnboardingProbes::Microphone::granted, "granted", QString(), OnboardingModel::StepHue::blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_probes.mic = c.mic;
        open();
        goTo(Step::microphone);
        MicrophoneStep* mic = page<MicrophoneStep>();
        EXPECT_EQ(mic->icon()->colour(), OnboardingColors::text(c.hue, mic->palette()));
        const QStringList texts = shownTexts(mic);
        for (const QString& line : {MicrophoneTrouble::waitingText, MicrophoneTrouble::serverWaitingText}) {
            EXPECT_EQ(texts.contains(line), line == c.waiting) << line.toStdString();
        }
        m_view.reset();
    }
}

TEST_F(OnboardingViewTest, NoPageMovesOnUnderAClickOnItsWay) {
    struct Case {
        const char* name;
        std::function<void(FakeOnboardingProbes&)> desktop;
        std::function<void(OnboardingViewTest&)> act;
    };
    const double rest = OnboardingModel::kPointerRestSeconds;
    const Case cases[] = {
        {"a held press keeps the microphone's step until the pointer has rested", [](FakeOnboardingProbes&) {},
         [rest](OnboardingViewTest& t) {
             t.goTo(Step::microphone);
             QWidget* body = t.page<MicrophoneStep>()->body();
             t.advance(1.4);
             QTest::mousePress(body, Qt::LeftButton);
             t.advance(1.0);
             EXPECT_EQ(t.step(), Step::microphone) << "the automatic move is due, the pointer is down";
             t.advance(2.0);
             EXPECT_EQ(t.step(), Step::microphone) << "however long it is held";
             QTest::mouseRelease(body, Qt::LeftButton);
             t.advance(rest - 0.1);
             EXPECT_EQ(t.step(), Step::microphone) << "released, not yet rested";
             t.advance(0.2);
             EXPECT_EQ(t.step(), Step::accessibility);
         }},
        {"a press that comes up elsewhere (a menu opened under it took the release) holds nothing",
         [](FakeOnboardingProbes&) {},
         [rest](OnboardingViewTest& t) {
             t.goTo(Step::microphone);
             QWidget elsewhere;
             elsewhere.resize(80, 40);
             elsewhere.show();
             t.advance(1.4);
             QTest::mousePress(t.page<MicrophoneStep>()->body(), Qt::LeftButton);
             QTest::mouseRelease(&elsewhere, Qt::LeftButton);
             t.advance(rest + 0.1);
             EXPECT_EQ(t.step(), Step::accessibility);
         }},
        {"a Continue pressed as the move fell due goes on once, from the page it was pressed on",
         [](FakeOnboardingProbes&) {},
         [](OnboardingViewTest& t) {
             t.goTo(Step::microphone);
             t.advance(1.4);
             QTest::mousePress(t.bar().continueButton(), Qt::LeftButton);
             t.advance(0.5);
             QTest::mouseRelease(t.bar().continueButton(), Qt::LeftButton);
             EXPECT_EQ(t.step(), Step::accessibility);
             t.advance(3.0);
             EXPECT_EQ(t.step(), Step::accessibility) << "the automatic move found its page gone";
         }},
        {"a click just after the page moved on by itself reaches nothing on the new page", [](FakeOnboardingProbes&) {},
         [](OnboardingViewTest& t) {
             t.goTo(Step::microphone);
             t.advance(OnboardingModel::kAutoAdvanceSeconds);
             ASSERT_EQ(t.step(), Step::accessibility);
             QTest::mouseClick(t.bar().continueButton(), Qt::LeftButton);
             EXPECT_EQ(t.step(), Step::accessibility) << "aimed at the page that left";
             t.advance(OnboardingView::kClickGuardSeconds);
             QTest::mouseClick(t.bar().continueButton(), Qt::LeftButton);
             EXPECT_EQ(t.step(), Step::recordingKey) << "once the page has been seen, it takes clicks";
         }},
        {"two quick clicks on Continue go on one page",
         [](FakeOnboardingProbes& d) { d.mic = OnboardingProbes::Microphone::noMicrophone; },
         [](OnboardingViewTest& t) {
             QTest::mouseClick(t.bar().continueButton(), Qt::LeftButton);
             QTest::mouseClick(t.bar().continueButton(), Qt::LeftButton);
             EXPECT_EQ(t.step(), Step::microphone);
         }},
        {"a Continue held down while Escape goes back does not click on the page before", [](FakeOnboardingProbes&) {},
         [](OnboardingViewTest& t) {
             t.goTo(Step::accessibility);
             QTest::mousePress(t.bar().continueButton(), Qt::LeftButton);
             t.key(Qt::Key_Escape);
             ASSERT_EQ(t.step(), Step::microphone);
             t.advance(1.0);
             QTest::mouseRelease(t.bar().continueButton(), Qt::LeftButton);
             EXPECT_EQ(t.step(), Step::microphone);
             EXPECT_FALSE(t.bar().continueButton()->isDown());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_probes = FakeOnboardingProbes();
        m_probes.issues = {Issue::noXTest};
        c.desktop(m_probes);
        open();
        c.act(*this);
    }
}

// The words on the wizard's buttons read at 4.5:1 and a pale capsule's edge stands out at 3:1 beside it, in
// both appearances and over the step's soft orbs, measured on the drawn pixels: Continue in each step's
// colour, the capsule action button, and Cancel and Skip, the ways to stop the model's download.
TEST_F(OnboardingViewTest, ButtonWordsAndEdgesReadInBothAppearances) {
    LoopbackHttpServer server;
    serveStallingModel(server);
    m_probes.animations = true;
    m_probes.mic = OnboardingProbes::Microphone::noMicrophone;
    m_probes.issues = {Issue::noXTest};
    const auto pixel = [](const QImage& shot, QPoint at) {
        return shot.pixelColor(imagePixels(shot, QRect(at, QSize(1, 1))).topLeft());
    };
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        OnboardingView& view = open();
        const auto area = [&view](const QWidget* widget) {
            return QRect(widget->mapTo(&view, QPoint()), widget->size());
        };
        for (const int s :
             {int(Step::welcome), int(Step::microphone), int(Step::model), int(Step::packs), int(Step::shortcuts)}) {
            goTo(s);
            advance(1.0);  // the page in place
            const QImage shot = view.grab().toImage();
            const QRect next = area(bar().continueButton());
            const QColor fill = pixel(shot, QPoint(next.left() + 8, next.top() + 8));
            const QRect words(next.left() + 20, next.top() + 6, next.width() - 40, next.height() - 16);
            EXPECT_GE(strongestContrastOn(shot, imagePixels(shot, words), fill), 4.5) << "Continue, step " << s;
            if (s == Step::microphone) {
                const QRect capsule = area(page<MicrophoneStep>()->soundSettingsButton());
                const QColor plate = pixel(shot, QPoint(capsule.left() + 8, capsule.center().y()));
                const QRect label(capsule.left() + 14, capsule.top() + 4, capsule.width() - 28, capsule.height() - 8);
                EXPECT_GE(strongestContrastOn(shot, imagePixels(shot, label), plate), 4.5) << "the capsule's words";
                const QColor beside = pixel(shot, QPoint(capsule.center().x(), capsule.top() - 3));
                const QRect edge(capsule.center().x() - 10, capsule.top(), 20, 2);
                EXPECT_GE(strongestContrastOn(shot, imagePixels(shot, edge), beside), 3.0) << "the capsule's edge";
            }
            if (s == Step::model) {
                // Cancel while the download runs; on the page a Cancel leaves, the filled Download and the
                // quiet Continue beside it, their words readable on their plates.
                ModelDownloadStep* modelStep = page<ModelDownloadStep>();
                ASSERT_EQ(modelStep->view(), ModelDownloadStep::View::progress);
                for (const bool downloading : {true, false}) {
                    if (!downloading) {
                        click(modelStep->cancelButton());
                        ASSERT_EQ(modelStep->view(), ModelDownloadStep::View::cancelled);
                    }
                    QWidget* stop = downloading ? static_cast<QWidget*>(modelStep->cancelButton())
                                                : static_cast<QWidget*>(modelStep->downloadButton());
                    SCOPED_TRACE(stop->objectName().toStdString());
                    const QImage stopShot = view.grab().toImage();
                    EXPECT_GE(stop->font().pixelSize(), modelStep->body()->font().pixelSize()) << "easy to find";
                    const QRect stopArea = area(stop);
                    const QColor window = pixel(stopShot, QPoint(stopArea.left() - 6, stopArea.center().y()));
                    if (downloading) {
                        EXPECT_GE(strongestContrastOn(stopShot, imagePixels(stopShot, stopArea), window), 4.5);
                        continue;
                    }
                    const QColor plateFill = pixel(stopShot, QPoint(stopArea.left() + 8, stopArea.center().y()));
                    EXPECT_NE(plateFill, window) << "a filled plate";
                    const QRect stopWords(stopArea.left() + 16, stopArea.top() + 6, stopArea.width() - 32,
                                          stopArea.height() - 12);
                    EXPECT_GE(strongestContrastOn(stopShot, imagePixels(stopShot, stopWords), plateFill), 4.5);
                    const QRect quiet = area(bar().continueButton());
                    const QColor plate = pixel(stopShot, QPoint(quiet.left() + 8, quiet.top() + 8));
                    const QRect quietWords(quiet.left() + 20, quiet.top() + 6, quiet.width() - 40, quiet.height() - 16);
                    EXPECT_GE(strongestContrastOn(stopShot, imagePixels(stopShot, quietWords), plate), 4.5)
                        << "the quiet Continue's words";
                }
            }
        }
        m_view.reset();
    }
    Appearance::apply(QStringLiteral("light"));
}

// Continue on a closed gate shows closed in either appearance: no filled plate (a plate as faint as the
// window), and its words not the white of a button that can be pressed, still to be read.
TEST_F(OnboardingViewTest, AClosedGateLooksClosedInBothAppearances) {
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        OnboardingView& view = open();
        goTo(Step::indicators);
        // Every indicator off: nothing would show a dictation, and the gate closes.
        for (IndicatorCard* card : {page<IndicatorsStep>()->floatingCard(), page<IndicatorsStep>()->trayCard(),
                                    page<IndicatorsStep>()->stripCard()}) {
            if (card->toggle()->isChecked()) {
                click(card->toggle());
            }
        }
        advance(1.0);
        QAbstractButton* next = bar().continueButton();
        ASSERT_FALSE(next->isEnabled());
        const QImage shot = view.grab().toImage();
        const QRect area(next->mapTo(&view, QPoint()), next->size());
        const auto pixel = [&shot](QPoint at) {
            return shot.pixelColor(imagePixels(shot, QRect(at, QSize(1, 1))).topLeft());
        };
        const QColor window = pixel(QPoint(area.left() - 6, area.center().y()));
        const QColor plate = pixel(QPoint(area.left() + 8, area.top() + 8));
        EXPECT_LT(contrastRatio(plate, window), 1.5) << "a faint plate, not a filled button";
        const QRect words =
            imagePixels(shot, QRect(area.left() + 20, area.top() + 6, area.width() - 40, area.height() - 16));
        EXPECT_GE(strongestContrastOn(shot, words, plate), 3.0) << "its words still read";
        const QHash<QRgb, int> inks = colourCounts(shot, words);
        EXPECT_TRUE(std::none_of(inks.keyBegin(), inks.keyEnd(), [](QRgb ink) {
            return QColor(ink).lightness() > 240;
        })) << "no white words";
        m_view.reset();
    }
    Appearance::apply(QStringLiteral("light"));
}

// The dictionary packs tick like check boxes, in either appearance: a box whose edge stands out from the tile
// at 3:1 along each side, and whose rounded corners are drawn too (a round mark leaves them empty).
TEST_F(OnboardingViewTest, ThePackTilesTickLikeCheckBoxes) {
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        open();
        goTo(Step::packs);
        advance(1.0);
        DictionaryPackStep* packs = page<DictionaryPackStep>();
        PackTile* tile = packs->tile(QStringLiteral("medical"));
        ASSERT_NE(tile, nullptr);
        for (const bool ticked : {false, true}) {
            SCOPED_TRACE(ticked ? "ticked" : "not ticked");
            if (ticked) {
                click(tile);
                ASSERT_TRUE(tile->isChecked());
            }
            const QImage shot = tile->grab().toImage();
            const int side = PackTile::kMarkPixels;
            const QRect box(tile->width() - PackTile::kPadding - side, tile->rect().center().y() - side / 2, side, side);
            const QColor plate =
                shot.pixelColor(imagePixels(shot, QRect(box.left() - 6, box.center().y(), 1, 1)).topLeft());
            // The middle of each side, where the edge runs straight: it reads as a control's edge.
            for (const QRect edge :
                 {QRect(box.left(), box.center().y() - 1, 2, 2), QRect(box.right() - 1, box.center().y() - 1, 2, 2),
                  QRect(box.center().x() - 1, box.top(), 2, 2), QRect(box.center().x() - 1, box.bottom() - 1, 2, 2)}) {
                EXPECT_GE(strongestContrastOn(shot, imagePixels(shot, edge), plate), 3.0)
                    << edge.x() << "," << edge.y();
            }
            // Just inside each corner the rounded edge of a box passes, softened by its curve; a circle of the
            // same size leaves the tile's own colour there.
            for (const QPoint corner :
                 {QPoint(box.left() + 1, box.top() + 1), QPoint(box.right() - 2, box.top() + 1),
                  QPoint(box.left() + 1, box.bottom() - 2), QPoint(box.right() - 2, box.bottom() - 2)}) {
                EXPECT_GE(strongestContrastOn(shot, imagePixels(shot, QRect(corner, QSize(2, 2))), plate), 1.3)
                    << corner.x() << "," << corner.y();
            }
        }
        m_view.reset();
    }
    Appearance::apply(QStringLiteral("light"));
}

// The pack grid shows whole tiles only, ending in the gap under the last row that fits (a row cut part-way
// reads as a fault), with the scroll bar saying that more follow, whatever room the window and the
// desktop's font leave it.
TEST_F(OnboardingViewTest, ThePackGridShowsOnlyWholeTiles) {
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        for (const int windowHeight : {730, 660, 600}) {
            SCOPED_TRACE(QStringLiteral("%1 px, %2 high").arg(pixels).arg(windowHeight).toStdString());
            ApplicationFont::setPixels(pixels);
            OnboardingView& view = open();
            view.resize(950, windowHeight);
            goTo(Step::packs);
            advance(1.0);
            DictionaryPackStep* packs = page<DictionaryPackStep>();
            const QWidget* viewport = packs->scrollArea()->viewport();
            EXPECT_GT(packs->scrollArea()->verticalScrollBar()->maximum(), 0) << "more tiles follow below";
            int whole = 0;
            for (const PackTile* tile : packs->tiles()) {
                const QRect shown(tile->mapTo(viewport, QPoint()), tile->size());
                if (shown.top() >= viewport->height()) {
                    continue;
                }
                EXPECT_LT(shown.bottom(), viewport->height()) << tile->pack().name.toStdString() << " is cut";
                ++whole;
            }
            EXPECT_GE(whole, 2) << "at least a row shows whole";
            m_view.reset();
        }
    }
}

// In the main window's own size at the design's text size the pack grid takes the height the window
// spares: four rows of whole tiles, not two in a strip between empty bands.
TEST_F(OnboardingViewTest, ThePackGridTakesTheHeightTheWindowSpares) {
    const ApplicationFont restore;
    ApplicationFont::setPixels(13);
    open();
    goTo(Step::packs);
    advance(1.0);
    DictionaryPackStep* packs = page<DictionaryPackStep>();
    const QWidget* viewport = packs->scrollArea()->viewport();
    int whole = 0;
    for (const PackTile* tile : packs->tiles()) {
        const QRect shown(tile->mapTo(viewport, QPoint()), tile->size());
        whole += viewport->rect().contains(shown) ? 1 : 0;
    }
    EXPECT_GE(whole, 8) << "of " << packs->tiles().size() << " in " << viewport->height() << " px";
}

// Every step's icon keeps clear of the dots above it, however much the step holds, and the recording key's
// menu and the custom shortcut's recorder line up as one form, at the design's text size and at a 16-pixel
// desktop font.
TEST_F(OnboardingViewTest, IconsKeepClearOfTheDotsAndTheKeyFormLinesUp) {
    const ApplicationFont restore;
    m_env.hotkeys().setSelectedHotkey1(HotkeyOption::custom);
    // A recorded shortcut, so that the recorder shows its clear button beside it.
    m_env.hotkeys().shortcuts().setShortcut(ShortcutNames::toggleMiniRecorder,
                                            QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        OnboardingView& view = open();
        const auto top = [&view](const QWidget* widget) { return widget->mapTo(view.frame(), QPoint()).y(); };
        const int dotsBottom = top(view.dots()) + view.dots()->height();
        for (int s = Step::microphone; s <= Step::tryItOut; ++s) {
            goTo(s);
            QCoreApplication::processEvents();
            EXPECT_GE(top(view.page()->icon()) - dotsBottom, 24) << "step " << s;
            if (s == Step::recordingKey) {
                RecordingKeyStep* keyStep = page<RecordingKeyStep>();
                const QWidget* picker = keyStep->picker();
                const QWidget* field = keyStep->recorder()->field();
                const QWidget* clear = keyStep->recorder()->clearButton();
                const auto left = [&view](const QWidget* w) { return w->mapTo(view.frame(), QPoint()).x(); };
                EXPECT_EQ(left(field), left(picker)) << "the fields start together";
                ASSERT_TRUE(clear->isVisible());
                EXPECT_NEAR(left(clear) + clear->width(), left(picker) + picker->width(), 1) << "and end together";
            }
        }
        m_view.reset();
    }
}

// The indicators step draws each indicator as it looks while a dictation records, in either appearance: the
// floating recorder's black pill, a dark panel with the tray image's coloured meter, and the top strip's
// black bar hanging from the top of a small screen; not pale shapes of the window's colour.
TEST_F(OnboardingViewTest, TheIndicatorPreviewsLookLikeTheIndicators) {
    const auto darkShare = [](const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                dark += relativeLuminance(image.pixelColor(x, y)) < 0.05 ? 1 : 0;
            }
        }
        return static_cast<double>(dark) / (image.width() * image.height());
    };
    const auto colourful = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.hsvSaturation() > 120 && pixel.value() > 120) {
                    return true;
                }
            }
        }
        return false;
    };
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        open();
        goTo(Step::indicators);
        IndicatorsStep* indicators = page<IndicatorsStep>();
        const QImage pill = indicators->floatingCard()->preview()->grab().toImage();
        EXPECT_GT(darkShare(pill), 0.3) << "the floating recorder is a black pill";
        EXPECT_TRUE(colourful(pill)) << "with its red dot";
        const QImage tray = indicators->trayCard()->preview()->grab().toImage();
        EXPECT_GT(darkShare(tray), 0.3) << "a dark panel";
        EXPECT_TRUE(colourful(tray)) << "with the tray image's live meter";
        const QImage strip = indicators->stripCard()->preview()->grab().toImage();
        const QPoint topMiddle(strip.width() / 2, static_cast<int>(2 * strip.devicePixelRatio()));
        EXPECT_LT(relativeLuminance(strip.pixelColor(topMiddle)), 0.03) << "a black bar from the top edge";
        const QPoint topCorner(static_cast<int>(4 * strip.devicePixelRatio()), topMiddle.y());
        EXPECT_NE(strip.pixelColor(topCorner), strip.pixelColor(topMiddle)) << "at the middle of the screen's top";
        // Large enough to make out as a bar across most of the small screen, not a sliver.
        QRect black;
        for (int y = 0; y < strip.height(); ++y) {
            for (int x = 0; x < strip.width(); ++x) {
                if (relativeLuminance(strip.pixelColor(x, y)) < 0.003) {
                    black |= QRect(x, y, 1, 1);
                }
            }
        }
        EXPECT_GE(black.width(), strip.width() * 3 / 4) << "across most of the screen";
        EXPECT_GE(black.height(), static_cast<int>(9 * strip.devicePixelRatio())) << "tall enough to read";
    }
    Appearance::apply(QStringLiteral("light"));
}

// The default model from the wizard's start to the model being current, over a slow loopback server: the
// corner badge on every step but the model's, the model step's own view, and the model made current.
TEST_F(OnboardingViewTest, TheDefaultModelDownloadsInTheBackgroundAndBecomesCurrent) {
    LoopbackHttpServer server;
    const LocalModel recommended = serveStallingModel(server);

    OnboardingView& view = open();
    EXPECT_FALSE(model().installer().isDownloading());
    advance(OnboardingModel::kDownloadStartSeconds);
    ASSERT_TRUE(model().installer().isDownloading());
    ASSERT_TRUE(eventually([&] { return model().installer().progress() > 0; }));
    for (int s = Step::welcome; s <= Step::tryItOut; ++s) {
        goTo(s);
        SCOPED_TRACE(s);
        EXPECT_EQ(view.downloadBadge()->isVisible(), s != Step::model);
        if (s == Step::model) {
            EXPECT_EQ(page<ModelDownloadStep>()->view(), ModelDownloadStep::View::progress);
            EXPECT_FALSE(page<ModelDownloadStep>()->ring()->numberText().isEmpty());
            // A download under way is no place for "no internet needed": the model line alone.
            EXPECT_FALSE(page<ModelDownloadStep>()->body()->text().contains(QStringLiteral("internet")));
            EXPECT_TRUE(page<ModelDownloadStep>()->body()->text().contains(recommended.displayName));
        }
    }
    EXPECT_TRUE(view.downloadBadge()->percentLabel()->text().endsWith(QLatin1Char('%')));
    EXPECT_FALSE(view.downloadBadge()->ring()->numberText().endsWith(QLatin1Char('%')));
    // The line beside the corner's ring says the percentage; the ring's middle stays empty, not a second,
    // smaller copy of it.
    DownloadRing* cornerRing = view.downloadBadge()->ring();
    const QImage ringShot = cornerRing->grab().toImage();
    const QRect middle = imagePixels(
        ringShot, QRect(cornerRing->width() / 4, cornerRing->height() / 4, cornerRing->width() / 2,
                        cornerRing->height() / 2));
    EXPECT_EQ(colourCounts(ringShot, middle).size(), 1) << "the percentage is said once";

    server.release();
    ASSERT_TRUE(eventually([&] { return model().installer().isComplete(); }));
    EXPECT_FALSE(view.downloadBadge()->isVisible());
    ASSERT_TRUE(m_env.state().currentTranscriptionModel());
    EXPECT_EQ(m_env.state().currentTranscriptionModel()->name(), recommended.name);
    EXPECT_EQ(m_env.defaults().string(QStringLiteral("SelectedTranscriptionModel")), recommended.name);
    EXPECT_FALSE(model().showConfetti()) << "no celebration away from the model step";

    // Back to the model step from the next one: ready, and it stays.
    while (step() > Step::packs) {
        model().goBack();
    }
    click(bar().backButton());
    EXPECT_EQ(page<ModelDownloadStep>()->view(), ModelDownloadStep::View::ready);
    EXPECT_TRUE(page<ModelDownloadStep>()->body()->text().startsWith(ModelDownloadStep::offlineLine))
        << "true once the model is here";
    advance(OnboardingModel::kReadyAdvanceSeconds);
    EXPECT_EQ(step(), Step::model);
}

TEST_F(OnboardingViewTest, TheModelStepCountsDownCancelsRetriesAndSkips) {
    LoopbackHttpServer server;
    serveStallingModel(server);
    m_env.defaults().setString(QString::fromLatin1(kModelDownloadBaseAddressKey),
                               server.url(QStringLiteral("/missing/")).toString());

    open();
    advance(OnboardingModel::kDownloadStartSeconds);
    ASSERT_TRUE(eventually([&] { return model().installer().error().has_value(); })) << "a 404";
    goTo(Step::model);
    ModelDownloadStep* modelStep = page<ModelDownloadStep>();
    EXPECT_EQ(modelStep->view(), ModelDownloadStep::View::failure);
    EXPECT_EQ(modelStep->errorLabel()->text(), QString::fromLatin1(DefaultModelInstaller::kFailureText));
    advance(5);
    EXPECT_EQ(modelStep->view(), ModelDownloadStep::View::failure) << "no countdown after a failure";

    // Retry against the served model: the progress view at once, then Cancel falls back to a still number.
    m_env.defaults().setString(QString::fromLatin1(kModelDownloadBaseAddressKey),
                               server.url(QStringLiteral("/models/")).toString());
    click(modelStep->retryButton());
    EXPECT_EQ(modelStep->view(), ModelDownloadStep::View::progress);
    EXPECT_TRUE(modelStep->errorLabel()->text().isEmpty());
    ASSERT_TRUE(eventually([&] { return model().installer().progress() > 0; }));
    // After a Cancel the page says what is true, and leads with the one thing it offers, the download after
    // all, filled, with Continue a quiet way on beside it and no Skip that would do the same: no number and
    // no "Auto-installing" line, for nothing counts down until the step is shown again.
    const auto expectCancelled = [&] {
        EXPECT_EQ(modelStep->view(), ModelDownloadStep::View::cancelled);
        const QStringList texts = shownTexts(modelStep);
        EXPECT_TRUE(texts.contains(QStringLiteral("Download cancelled."))) << texts.join(u'|').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("Auto-installing default model...")));
        EXPECT_FALSE(modelStep->countdownLabel()->isVisibleTo(modelStep)) << "no number that counts nothing";
        CapsuleActionButton* download = modelStep->downloadButton();
        EXPECT_TRUE(download->isVisibleTo(modelStep));
        EXPECT_TRUE(download->isEnabled());
        EXPECT_EQ(download->focusPolicy(), Qt::StrongFocus) << "a button the keyboard reaches too";
        EXPECT_TRUE(download->isFilled());
        EXPECT_FALSE(modelStep->skipButton()->isVisibleTo(modelStep)) << "Continue is the way on";
        EXPECT_TRUE(bar().continueButton()->isEnabled());
        EXPECT_TRUE(static_cast<WizardCapsuleButton*>(bar().continueButton())->isQuiet());
    };
    click(modelStep->cancelButton());
    expectCancelled();
    advance(4);
    EXPECT_FALSE(model().installer().isDownloading()) << "no countdown runs until the step is shown again";
    expectCancelled();
    ASSERT_TRUE(eventually([&] { return m_env.state().runningDownloads().isEmpty(); }));

    // Its Download button starts it again at once; a second Cancel comes back to the same page.
    click(modelStep->downloadButton());
    EXPECT_EQ(modelStep->view(), ModelDownloadStep::View::progress);
    EXPECT_TRUE(model().installer().isDownloading());
    EXPECT_FALSE(static_cast<WizardCapsuleButton*>(bar().continueButton())->isQuiet()) << "nothing else to press";
    ASSERT_TRUE(eventually([&] { return model().installer().progress() > 0; }));
    click(modelStep->cancelButton());
    expectCancelled();
    ASSERT_TRUE(eventually([&] { return m_env.state().runningDownloads().isEmpty(); }));
    server.release();
    serveModel(server);

    // Shown again: 3, 2, 1, and the download starts.
    click(bar().backButton());
    clickContinue();
    modelStep = page<ModelDownloadStep>();
    EXPECT_EQ(modelStep->countdownLabel()->text(), QStringLiteral("3"));
    advance(1);
    EXPECT_EQ(modelStep->countdownLabel()->text(), QStringLiteral("2"));
    advance(1);
    EXPECT_EQ(modelStep->countdownLabel()->text(), QStringLiteral("1"));
    advance(1);
    EXPECT_EQ(modelStep->view(), ModelDownloadStep::View::progress);

    // Arriving on the model step while it completes: confetti for 3 s, then the next step 0.5 s later.
    ASSERT_TRUE(eventually([&] { return model().installer().isComplete(); }));
    EXPECT_EQ(modelStep->view(), ModelDownloadStep::View::ready);
    // The header turns from the download's arrow to the page's one check, and nothing below repeats it.
    EXPECT_EQ(modelStep->icon()->symbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(modelStep->icon()->colour(),
              OnboardingColors::text(OnboardingModel::StepHue::green, modelStep->palette()));
    const QList<SymbolView*> symbols = modelStep->findChildren<SymbolView*>();
    EXPECT_TRUE(std::none_of(symbols.begin(), symbols.end(), [modelStep](const SymbolView* symbol) {
        return symbol->isVisibleTo(modelStep) && symbol->name().startsWith(QStringLiteral("checkmark"));
    })) << "one check mark, not two";
    EXPECT_TRUE(modelStep->readyLabel()->isVisibleTo(modelStep));
    EXPECT_TRUE(model().showConfetti());
    ConfettiView* confetti = m_view->confetti();
    ASSERT_NE(confetti, nullptr);
    EXPECT_TRUE(confetti->isVisible());
    EXPECT_EQ(confetti->geometry(), m_view->frame()->rect()) << "over the whole frame";
    EXPECT_TRUE(confetti->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks reach the page under it";
    advance(OnboardingModel::kConfettiSeconds);
    EXPECT_FALSE(model().showConfetti());
    EXPECT_EQ(m_view->confetti(), nullptr);
    advance(OnboardingModel::kAfterConfettiSeconds);
    EXPECT_EQ(step(), Step::packs);
}

TEST_F(OnboardingViewTest, SkipOnTheCountdownOrContinueAfterACancelMovesOnWithoutADownload) {
    {
        SCOPED_TRACE("countdown");
        open();
        // Nothing was started: a model step reached before the start delay counts down.
        goTo(Step::model);
        ModelDownloadStep* modelStep = page<ModelDownloadStep>();
        EXPECT_EQ(modelStep->view(), ModelDownloadStep::View::countdown);
        EXPECT_TRUE(shownTexts(modelStep).contains(QStringLiteral("Auto-installing default model...")))
            << "true while it counts";
        EXPECT_FALSE(modelStep->downloadButton()->isVisibleTo(modelStep)) << "the countdown starts it";
        // Pressed at once: a click of the mouse waits out the moment after the page change, by which time the
        // wizard's own start has begun the download.
        modelStep->skipButton()->click();
        EXPECT_EQ(step(), Step::packs);
        EXPECT_TRUE(m_env.state().downloads.isEmpty());
        EXPECT_FALSE(m_view->downloadBadge()->isVisible());
        m_view.reset();
    }
    {
        SCOPED_TRACE("after a cancel");
        LoopbackHttpServer server;
        serveStallingModel(server);
        open();
        advance(OnboardingModel::kDownloadStartSeconds);
        ASSERT_TRUE(eventually([&] { return model().installer().progress() > 0; }));
        goTo(Step::model);
        click(page<ModelDownloadStep>()->cancelButton());
        ASSERT_EQ(page<ModelDownloadStep>()->view(), ModelDownloadStep::View::cancelled);
        clickContinue();
        EXPECT_EQ(step(), Step::packs);
        EXPECT_FALSE(model().installer().isDownloading());
        EXPECT_FALSE(m_view->downloadBadge()->isVisible());
        server.release();
    }
}

TEST_F(OnboardingViewTest, EachClickStoresItsChoiceAtOnce) {
    open();
    goTo(Step::recordingKey);
    RecordingKeyStep* keyStep = page<RecordingKeyStep>();
    QStringList rows;
    for (int i = 0; i < keyStep->picker()->count(); ++i) {
        rows << keyStep->picker()->itemText(i);
    }
    EXPECT_EQ(rows,
              (QStringList{"Right Control", "Right Alt", "Right Super", "Right Shift", "Left Control", "Custom"}));
    EXPECT_EQ(Keycap::legend(keyStep->keycap()->option()).key, QStringLiteral("Control"));
    keyStep->picker()->setCurrentIndex(1);
    Q_EMIT keyStep->picker()->activated(1);
    EXPECT_EQ(m_env.defaults().string(QStringLiteral("selectedHotkey1")), QStringLiteral("rightOption"));
    EXPECT_EQ(Keycap::legend(keyStep->keycap()->option()).key, QStringLiteral("Alt"));
    EXPECT_FALSE(keyStep->recorder()->isVisible());
    keyStep->picker()->setCurrentIndex(5);
    Q_EMIT keyStep->picker()->activated(5);
    EXPECT_TRUE(keyStep->recorder()->isVisible());
    m_env.hotkeys().shortcuts().setShortcut(ShortcutNames::toggleMiniRecorder,
                                            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    EXPECT_EQ(model().shortcutDisplayName(), QStringLiteral("Ctrl+Alt+K"));

    clickContinue();
    IndicatorsStep* indicators = page<IndicatorsStep>();
    EXPECT_TRUE(indicators->floatingCard()->showsDefaultBadge());
    EXPECT_TRUE(indicators->trayCard()->showsDefaultBadge());
    EXPECT_FALSE(indicators->stripCard()->showsDefaultBadge());
    click(indicators->floatingCard()->toggle());
    click(indicators->stripCard()->toggle());
    EXPECT_FALSE(m_env.defaults().boolValue(QStringLiteral("FloatingRecorderEnabled"), true));
    EXPECT_TRUE(m_env.defaults().boolValue(QStringLiteral("NotchRecorderEnabled"), false));

    // A wizard made anew (a restart, or Re-run) starts at step 0 and shows what was stored.
    open();
    EXPECT_EQ(step(), Step::welcome);
    goTo(Step::recordingKey);
    EXPECT_EQ(page<RecordingKeyStep>()->keycap()->option(), HotkeyOption::custom);
    goTo(Step::indicators);
    EXPECT_FALSE(page<IndicatorsStep>()->floatingCard()->toggle()->isChecked());
    EXPECT_TRUE(page<IndicatorsStep>()->trayCard()->toggle()->isChecked());
    EXPECT_TRUE(page<IndicatorsStep>()->stripCard()->toggle()->isChecked());
}

TEST_F(OnboardingViewTest, PacksInstallOnceOnContinue) {
    open();
    goTo(Step::packs);
    DictionaryPackStep* packs = page<DictionaryPackStep>();
    ASSERT_EQ(packs->tiles().size(), DictionaryPackService::availablePacks().size());
    click(packs->tile(QStringLiteral("music")));
    EXPECT_EQ(packs->countLabel()->text(), QStringLiteral("1 pack selected"));
    click(packs->tile(QStringLiteral("legal")));
    EXPECT_EQ(packs->countLabel()->text(), QStringLiteral("2 packs selected"));
    click(packs->tile(QStringLiteral("legal")));
    click(packs->tile(QStringLiteral("legal")));

    clickContinue();
    EXPECT_TRUE(model().packsInstalled());
    const qsizetype installed = storedRules().size();
    EXPECT_GT(installed, 0);
    click(bar().backButton());
    packs = page<DictionaryPackStep>();
    EXPECT_TRUE(packs->badge()->isVisible());
    EXPECT_FALSE(packs->countLabel()->isVisible());
    click(packs->tile(QStringLiteral("medical")));
    clickContinue();
    EXPECT_EQ(storedRules().size(), installed) << "installed once per wizard, even with a new choice";
}

TEST_F(OnboardingViewTest, PacksWhoseRulesAreAllStoredLeaveTheStepReadyToTryAgain) {
    open();
    goTo(Step::packs);
    click(page<DictionaryPackStep>()->tile(QStringLiteral("music")));
    clickContinue();
    const qsizetype installed = storedRules().size();
    // A second wizard with the same pack finds every rule stored: nothing added, no badge.
    open();
    goTo(Step::packs);
    click(page<DictionaryPackStep>()->tile(QStringLiteral("music")));
    clickContinue();
    EXPECT_FALSE(model().packsInstalled());
    EXPECT_EQ(storedRules().size(), installed);
    click(bar().backButton());
    EXPECT_TRUE(page<DictionaryPackStep>()->countLabel()->isVisible());
}

TEST_F(OnboardingViewTest, VoiceShortcutsKeepOneRulePerTriggerTrimmedAndSkipBlanks) {
    open();
    goTo(Step::shortcuts);
    VoiceShortcutsStep* shortcuts = page<VoiceShortcutsStep>();
    QTest::keyClicks(shortcuts->field(0), QStringLiteral("  me@example.org  "));
    QTest::keyClicks(shortcuts->field(1), QStringLiteral("   "));
    QTest::keyClicks(shortcuts->field(2), QStringLiteral("1 Long Road"));
    clickContinue();
    const QStringList first = {QStringLiteral("insert my address|1 Long Road|shortcut"),
                               QStringLiteral("insert my email|me@example.org|shortcut")};
    EXPECT_EQ(storedRules(), first);

    // Back and Continue again: unchanged, nothing added; a changed text updates its rule.
    click(bar().backButton());
    shortcuts = page<VoiceShortcutsStep>();
    EXPECT_TRUE(shortcuts->badge()->isVisible());
    EXPECT_EQ(shortcuts->field(0)->text(), QStringLiteral("  me@example.org  ")) << "fields are kept";
    clickContinue();
    EXPECT_EQ(storedRules(), first);
    click(bar().backButton());
    shortcuts = page<VoiceShortcutsStep>();
    shortcuts->field(2)->selectAll();
    QTest::keyClicks(shortcuts->field(2), QStringLiteral("2 Short Lane"));
    clickContinue();
    EXPECT_EQ(storedRules(), (QStringList{QStringLiteral("insert my address|2 Short Lane|shortcut"),
                                          QStringLiteral("insert my email|me@example.org|shortcut")}));
}

// The three triggers stand side by side: one size for all of them, each whole in its column, each on a
// faint chip that sets the spoken words apart from the sentences around them; the explanation above them
// is in our typographic punctuation.
TEST_F(OnboardingViewTest, VoiceShortcutTriggersShareOneSizeAndShowWhole) {
    open();
    goTo(Step::shortcuts);
    QList<TextLabel*> triggers;
    for (TextLabel* label : page<VoiceShortcutsStep>()->findChildren<TextLabel*>()) {
        const bool trigger = std::any_of(
            OnboardingModel::shortcutTriggers.begin(), OnboardingModel::shortcutTriggers.end(),
            [&](const QString& keyword) { return label->text() == QStringLiteral("Say \"%1\"").arg(keyword); });
        if (trigger) {
            triggers << label;
        }
    }
    ASSERT_EQ(triggers.size(), 3);
    for (const TextLabel* label : triggers) {
        EXPECT_EQ(label->font().pixelSize(), triggers.front()->font().pixelSize()) << label->text().toStdString();
        EXPECT_FALSE(label->isElided()) << label->text().toStdString();
    }
    VoiceShortcutsStep* step = page<VoiceShortcutsStep>();
    advance(2.0);  // the rows faded in
    const QImage shot = step->grab().toImage();
    const auto pixel = [&](const TextLabel* label, QPoint at) {
        return shot.pixelColor(imagePixels(shot, QRect(label->mapTo(step, at), QSize(1, 1))).topLeft());
    };
    for (const TextLabel* label : triggers) {
        const int middle = label->height() / 2;
        EXPECT_NE(pixel(label, QPoint(2, middle)), pixel(label, QPoint(-6, middle)))
            << label->text().toStdString() << " on no chip";
    }
    EXPECT_FALSE(step->body()->text().contains(u'\'')) << step->body()->text().toStdString();
}

// Every step's small print (its words at the caption's size or smaller, on the window, the step's orbs or a
// plate of their own) holds 4.5:1 in its strokes on a real picture, in either appearance: the voice shortcuts'
// triggers on their green chips, the corner badge's percentage while the model downloads, the notes under what
// a step waits for. Each is named by its words where it falls short.
TEST_F(OnboardingViewTest, EveryStepsSmallPrintReadsInEitherAppearance) {
    const int small = TextStyles::pixelSize(TextStyle::caption);
    const auto smallPrintReads = [&] {
        for (const char* look : {"light", "dark"}) {
            SCOPED_TRACE(testing::Message() << "step " << step() << ", " << look);
            Appearance::apply(QString::fromLatin1(look));
            advance(2.0);  // the page and its rows in place
            const QImage shot = m_view->grab().toImage();
            for (const TextLabel* label : m_view->findChildren<TextLabel*>()) {
                if (label->isVisibleTo(m_view.get()) && label->isEnabled() && !label->text().trimmed().isEmpty() &&
                    label->font().pixelSize() <= small) {
                    const QRect area(label->mapTo(m_view.get(), QPoint()), label->size());
                    EXPECT_GE(strokeContrast(shot, imagePixels(shot, area)), 4.5) << label->text().toStdString();
                }
            }
        }
    };
    // What the microphone step waits for.
    m_probes.mic = OnboardingProbes::Microphone::noMicrophone;
    open();
    goTo(Step::microphone);
    smallPrintReads();

    m_probes.mic = OnboardingProbes::Microphone::granted;
    LoopbackHttpServer server;
    openWhileTheModelDownloads(server, m_probes);
    ASSERT_TRUE(m_view->downloadBadge()->percentLabel()->text().endsWith(QLatin1Char('%')));
    for (int s = Step::welcome; s <= Step::tryItOut; ++s) {
        goTo(s);
        smallPrintReads();
    }
    Appearance::apply(QStringLiteral("light"));
}

// The wizard's shortcuts pass the check every other writer of rules does: a text past the replacement
// limit is refused and said, as a blank one is skipped.
TEST_F(OnboardingViewTest, AShortcutTextPastTheReplacementLimitIsRefusedAndSaid) {
    open();
    goTo(Step::shortcuts);
    QTest::keyClicks(page<VoiceShortcutsStep>()->field(1),
                     QString(RuleFields::kMaximumReplacementCharacters + 1, u'w'));
    clickContinue();
    EXPECT_TRUE(storedRules().isEmpty());
    click(bar().backButton());
    VoiceShortcutsStep* shortcuts = page<VoiceShortcutsStep>();
    EXPECT_TRUE(shortcuts->errorLabel()->isVisible());
    EXPECT_TRUE(shortcuts->errorLabel()->text().contains(QStringLiteral("longer than")))
        << shortcuts->errorLabel()->text().toStdString();
}

TEST_F(OnboardingViewTest, AFailedShortcutSaveShowsWhyAndKeepsTheFields) {
    open();
    goTo(Step::shortcuts);
    QTest::keyClicks(page<VoiceShortcutsStep>()->field(1), QStringLiteral("555 0100"));
    SqliteProbe probe(storePath());
    ASSERT_TRUE(
        probe.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON WordReplacement BEGIN "
                                     "SELECT RAISE(ABORT, 'the dictionary is read-only'); END")));
    clickContinue();
    EXPECT_TRUE(storedRules().isEmpty());
    click(bar().backButton());
    VoiceShortcutsStep* shortcuts = page<VoiceShortcutsStep>();
    EXPECT_FALSE(shortcuts->badge()->isVisible());
    EXPECT_TRUE(shortcuts->errorLabel()->isVisible());
    EXPECT_TRUE(shortcuts->errorLabel()->text().contains(QStringLiteral("read-only")));
    EXPECT_EQ(shortcuts->field(1)->text(), QStringLiteral("555 0100"));

    // Once the store takes writes again, leaving the step saves the same rule once.
    ASSERT_TRUE(probe.execute(QStringLiteral("DROP TRIGGER refuse")));
    clickContinue();
    EXPECT_EQ(storedRules(), QStringList{QStringLiteral("insert my phone|555 0100|shortcut")});
}

TEST_F(OnboardingViewTest, TryItOutFocusesTheEditorAndConfirmsTheFirstWords) {
    useModelOnDisk();
    open();
    goTo(Step::tryItOut);
    TryItOutStep* tryIt = page<TryItOutStep>();
    EXPECT_EQ(tryIt->keyLabel()->text(), QStringLiteral("Right Control"));
    EXPECT_TRUE(tryIt->skipButton()->isVisible());
    // Skip and Get Started both finish, tested or not: nothing on the page says Get Started waits for a test.
    EXPECT_TRUE(bar().getStartedButton()->isVisible());
    EXPECT_TRUE(bar().getStartedButton()->isEnabled());
    for (const QString& text : shownTexts(tryIt)) {
        EXPECT_FALSE(text.contains(QStringLiteral("Get Started"))) << text.toStdString();
    }
    EXPECT_EQ(tryIt->skipButton()->toolTip(), TryItOutStep::skipTooltip);
    // Skip reads as a control: its words are in the accent colour of the app's text buttons, not grey.
    {
        const QImage skip = tryIt->skipButton()->grab().toImage();
        const QColor accent = QVColors::accentForeground(tryIt->skipButton()->palette());
        int nearest = 3 * 255;
        for (int y = 0; y < skip.height(); ++y) {
            for (int x = 0; x < skip.width(); ++x) {
                nearest = std::min(nearest, colourDistance(skip.pixelColor(x, y), accent));
            }
        }
        EXPECT_LE(nearest, 40) << "no letter of Skip in " << accent.name().toStdString();
    }
    m_view->activateWindow();
    advance(OnboardingModel::kEditorFocusSeconds);
    ASSERT_TRUE(eventually([&] { return tryIt->editor()->hasFocus(); }));
    // The caret blinks before the placeholder's first letter, not across it.
    EXPECT_TRUE(tryIt->placeholder()->isVisible());
    EXPECT_EQ(tryIt->placeholder()->text(), TryItOutStep::placeholderText);
    EXPECT_GT(tryIt->placeholder()->geometry().left(), tryIt->editor()->cursorRect().right());
    EXPECT_NEAR(tryIt->placeholder()->geometry().center().y(), tryIt->editor()->cursorRect().center().y(), 2)
        << "on the caret's line";
    QTest::keyClicks(tryIt->editor(), QStringLiteral("  "));
    EXPECT_FALSE(tryIt->placeholder()->isVisible()) << "gone once anything is typed";
    QTest::keyClick(tryIt->editor(), Qt::Key_Return);
    QTest::keyClicks(tryIt->editor(), QStringLiteral(" "));
    EXPECT_TRUE(tryIt->skipButton()->isVisible()) << "white space is no dictation";
    QTest::keyClicks(tryIt->editor(), QStringLiteral("hello"));
    EXPECT_TRUE(tryIt->badge()->isVisible());
    EXPECT_FALSE(tryIt->skipButton()->isVisible()) << "tested: Get Started is the one way on";
    tryIt->editor()->clear();
    EXPECT_TRUE(tryIt->badge()->isVisible()) << "once confirmed, it stays";
    EXPECT_TRUE(tryIt->placeholder()->isVisible()) << "back in the empty editor";
}

// The empty editor's placeholder reads as text on its card in either appearance (the card is lighter than a
// field in the dark, where the field's own placeholder grey falls short).
TEST_F(OnboardingViewTest, TheTryItPlaceholderReadsOnItsCard) {
    useModelOnDisk();
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        open();
        goTo(Step::tryItOut);
        advance(1.0);
        TryItOutStep* tryIt = page<TryItOutStep>();
        ASSERT_TRUE(tryIt->placeholder()->isVisible());
        const QImage shot = tryIt->grab().toImage();
        const QRect words(tryIt->placeholder()->mapTo(tryIt, QPoint()), tryIt->placeholder()->size());
        const QColor card = shot.pixelColor(imagePixels(shot, QRect(words.left(), words.bottom() + 4, 1, 1)).topLeft());
        EXPECT_GE(strongestContrastOn(shot, imagePixels(shot, words), card), 4.5);
        m_view.reset();
    }
    Appearance::apply(QStringLiteral("light"));
}

// The try-it step names the key as the key step shows it and says how it is pressed on this desktop; while
// no model can run (the download still under way) it asks for no dictation, and says when the key works.
TEST_F(OnboardingViewTest, TheTryItInstructionFollowsTheKeyAndTheModel) {
    // No model yet, its download under way: the key is named, nothing is asked, the download shows its share.
    LoopbackHttpServer server;
    openWhileTheModelDownloads(server, m_probes);
    goTo(Step::tryItOut);
    TryItOutStep* tryIt = page<TryItOutStep>();
    EXPECT_EQ(tryIt->instructionText(),
              QStringLiteral("Once a speech model is ready, Right Control starts a dictation."));
    EXPECT_FALSE(tryIt->missingModelNotice()->isVisible()) << "the model is on its way";
    EXPECT_TRUE(m_view->downloadBadge()->isShown());
    server.release();
    ASSERT_TRUE(eventually([&] { return m_env.state().hasUsableModel(); }));
    EXPECT_EQ(tryIt->instructionText(),
              QStringLiteral("Go ahead! Press Right Control and speak. Let go when you’re finished talking."));

    // With the model there, the key as this desktop binds it and presses it.
    DesktopRoutes& routes = DesktopRoutes::shared();
    const InputRoute before = routes.keyRoute();
    const ScopedEnvironmentVariable desktop("XDG_CURRENT_DESKTOP");
    InputRoute combination = InputRoute::desktopShortcut(QStringLiteral("Plasma"));
    combination.triggers = {{QStringLiteral("dictate"), QStringLiteral("Ctrl+Alt+D")}};
    combination.note = QStringLiteral("Plasma cannot bind a modifier key alone: Quelvox asked it for Ctrl+Alt+D.");
    struct Case {
        const char* name;
        InputRoute route;
        const char* desktop;
        const char* instruction;
    };
    const Case cases[] = {
        {"X11: the key, held", InputRoute::x11(), "GNOME",
         "Go ahead! Press Right Control and speak. Let go when you’re finished talking."},
        {"Plasma's combination: pressed again to stop", combination, "KDE",
         "Go ahead! Press Ctrl+Alt+D and speak. Press it again when you’re finished talking."},
        {"GNOME's own shortcut for the toggle: named as such", InputRoute::command(), "GNOME",
         "Go ahead! Press your shortcut and speak. Press it again when you’re finished talking."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        routes.setKeyRoute(c.route);
        desktop.set(c.desktop);
        open();
        goTo(Step::tryItOut);
        TryItOutStep* shown = page<TryItOutStep>();
        EXPECT_EQ(shown->instructionText(), QString::fromUtf8(c.instruction));
        EXPECT_EQ(shown->keyLabel()->isVisible(), !shown->keyLabel()->text().isEmpty());
        if (!shown->keyLabel()->isVisible()) {
            // No key stands between the words: one label, with no gap wider than a space in the sentence.
            EXPECT_EQ(shown->wordsBeforeKey()->text(), QString::fromUtf8(c.instruction));
        }
    }
    routes.setKeyRoute(before);
}

// Finishing stores the flag, and the main window shows its content; the next start shows it at once.
// With the model there but nothing for it to hear, the try-it step offers no test: it says what is wrong with
// the microphone and how to fix it, looks again by itself, and turns into the test once one answers.
TEST_F(OnboardingViewTest, TheTryItStepWithoutAMicrophoneSaysWhatToFixAndWaitsForIt) {
    struct Case {
        const char* name;
        OnboardingProbes::Microphone mic;
        QString cause;
        bool soundSettings;
        QString waiting;
    };
    const Case cases[] = {
        {"no microphone", OnboardingProbes::Microphone::noMicrophone, MicrophoneTrouble::noMicrophoneText, true,
         MicrophoneTrouble::waitingText},
        {"no sound server", OnboardingProbes::Microphone::noSoundServer, MicrophoneTrouble::noServerText, false,
         MicrophoneTrouble::serverWaitingText},
    };
    useModelOnDisk();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_probes.mic = c.mic;
        open();
        goTo(Step::tryItOut);
        TryItOutStep* tryIt = page<TryItOutStep>();
        EXPECT_EQ(tryIt->headline()->text(), TryItOutStep::untestableHeadline);
        EXPECT_EQ(tryIt->instructionText(),
                  QStringLiteral("Once a microphone is ready, Right Control starts a dictation."));
        EXPECT_FALSE(tryIt->instructionText().contains(QStringLiteral("Go ahead")));
        EXPECT_FALSE(tryIt->editorCard()->isVisible()) << "a box that cannot fill";
        ASSERT_TRUE(tryIt->microphoneTrouble()->isVisible());
        EXPECT_EQ(tryIt->microphoneTrouble()->causeNote()->causeLabel()->text(), c.cause);
        EXPECT_FALSE(tryIt->microphoneTrouble()->causeNote()->remedyLabel()->text().isEmpty()) << "how to fix it";
        EXPECT_EQ(tryIt->microphoneTrouble()->soundSettingsButton()->isVisible(), c.soundSettings);
        // As on the microphone step, the page says it keeps looking, so a microphone plugged in now is noticed.
        EXPECT_TRUE(shownTexts(tryIt).contains(c.waiting));
        EXPECT_FALSE(tryIt->missingModelNotice()->isVisible()) << "the model is there";
        EXPECT_FALSE(tryIt->skipButton()->isVisible()) << "Get Started is the one way on";
        EXPECT_TRUE(bar().getStartedButton()->isVisible());
        m_view->activateWindow();
        advance(OnboardingModel::kEditorFocusSeconds);
        EXPECT_FALSE(tryIt->editor()->hasFocus());

        // Fixed while the step is open: it looks again by itself and becomes the test, its editor ready for
        // the first dictation without a click.
        m_probes.mic = OnboardingProbes::Microphone::granted;
        advance(1.0);
        EXPECT_TRUE(eventually([&] { return tryIt->editor()->hasFocus(); })) << "the editor takes the focus";
        EXPECT_FALSE(tryIt->microphoneTrouble()->isVisible());
        EXPECT_EQ(tryIt->headline()->text(), QStringLiteral("Let's Test Your Setup!"));
        EXPECT_TRUE(tryIt->editorCard()->isVisible());
        EXPECT_TRUE(tryIt->skipButton()->isVisible());
        EXPECT_EQ(tryIt->instructionText(),
                  QStringLiteral("Go ahead! Press Right Control and speak. Let go when you’re finished talking."));
        m_view.reset();
    }
}

TEST_F(OnboardingViewTest, GetStartedAndSkipFinishTheWizard) {
    // A test to take, so that the step offers its Skip beside Get Started.
    useModelOnDisk();
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skip" : "get started");
        m_env.defaults().setBool(SettingsKeys::hasCompletedOnboarding, false);
        ViewEnvironment environment = m_env.view();
        environment.onboardingProbes = &m_probes;
        MainWindow window(environment);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        OnboardingView* wizard = window.onboardingView();
        ASSERT_NE(wizard, nullptr);
        wizard->model().goForward();
        while (wizard->model().currentStep() < Step::tryItOut) {
            wizard->model().goForward();
        }
        auto* tryIt = qobject_cast<TryItOutStep*>(wizard->page());
        ASSERT_NE(tryIt, nullptr);
        click(skip ? static_cast<QWidget*>(tryIt->skipButton()) : wizard->navigationBar()->getStartedButton());
        EXPECT_TRUE(m_env.defaults().boolValue(SettingsKeys::hasCompletedOnboarding));
        EXPECT_NE(window.contentView(), nullptr);
    }
    UserDefaults reread(m_home.filePath(QStringLiteral("defaults.json")));
    EXPECT_TRUE(reread.boolValue(SettingsKeys::hasCompletedOnboarding));
}

// A sentence that wraps on the steps breaks into lines of even length, at the design's text size and at a
// 16-pixel desktop font: no last line of one word ("needed.", "account.", "records.").
TEST_F(OnboardingViewTest, WrappedSentencesLeaveNoWordAlone) {
    const ApplicationFont restore;
    struct Shown {
        QFont font;
        QString text;
        int width;
        bool rich;
    };
    const auto label = [](const TextLabel* l) {
        return Shown{l->font(), l->text(), l->contentsRect().width(), l->textFormat() == Qt::RichText};
    };
    struct Case {
        const char* name;
        std::function<void(OnboardingViewTest&)> open;
        std::function<QList<Shown>(OnboardingViewTest&)> shown;
    };
    const Case cases[] = {
        {"the ready model's explanation",
         [](OnboardingViewTest& t) {
             t.putModelOnDisk();
             t.open();
             t.goTo(Step::model);
         },
         [&](OnboardingViewTest& t) { return QList<Shown>{label(t.page<ModelDownloadStep>()->body())}; }},
        {"the tips under the ring",
         [](OnboardingViewTest& t) {
             t.open();
             t.goTo(Step::model);
         },
         [](OnboardingViewTest& t) {
             FadingText* tip = t.page<ModelDownloadStep>()->tipLabel();
             QList<Shown> tips;
             for (const QString& text : OnboardingModel::educationTips) {
                 tips.append(Shown{tip->font(), text, tip->linesRect(text).width(), false});
             }
             return tips;
         }},
        {"a missing microphone",
         [](OnboardingViewTest& t) {
             t.m_probes.mic = OnboardingProbes::Microphone::noMicrophone;
             t.open();
             t.goTo(Step::microphone);
         },
         [&](OnboardingViewTest& t) {
             MicrophoneStep* mic = t.page<MicrophoneStep>();
             return QList<Shown>{label(mic->continueLabel()), label(mic->causeNote()->remedyLabel()),
                                 label(mic->body())};
         }},
        {"the accessibility step's way on before its button",
         [](OnboardingViewTest& t) {
             t.m_probes.issues = {Issue::accessibilityOff};
             t.open();
             t.goTo(Step::accessibility);
         },
         [&](OnboardingViewTest& t) { return QList<Shown>{label(t.page<AccessibilityStep>()->laterLabel())}; }},
        {"the packs' and the voice shortcuts' explanations",
         [](OnboardingViewTest& t) {
             t.open();
             t.goTo(Step::shortcuts);
         },
         [&](OnboardingViewTest& t) {
             QList<Shown> shown{label(t.page<VoiceShortcutsStep>()->body())};
             for (const TextLabel* text : t.page<VoiceShortcutsStep>()->findChildren<TextLabel*>()) {
                 if (text->isVisible() && text->wordWrap() && text != t.page<VoiceShortcutsStep>()->body()) {
                     shown.append(label(text));  // the caption under the fields
                 }
             }
             t.click(t.bar().backButton());
             t.advance(1.0);
             shown.append(label(t.page<DictionaryPackStep>()->body()));
             return shown;
         }},
    };
    for (const int pixels : {13, 16}) {
        ApplicationFont::setPixels(pixels);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << pixels << " px");
            c.open(*this);
            advance(1.0);  // the page in place
            QCoreApplication::processEvents();
            for (const Shown& shown : c.shown(*this)) {
                ASSERT_GT(shown.width, 0);
                for (const QStringList& lines : paragraphLines(shown.font, shown.text, shown.width, shown.rich)) {
                    if (lines.size() < 2) {
                        continue;
                    }
                    EXPECT_GE(lines.last().split(u' ', Qt::SkipEmptyParts).size(), 2) << lines.join(u'|').toStdString();
                }
            }
            m_view.reset();
        }
    }
}

// Without a microphone the way on breaks into lines a reader takes in at a glance, at the design's text size
// and at a 16-pixel desktop font, not one line across the whole window.
TEST_F(OnboardingViewTest, TheMicrophoneStepsWayOnKeepsToAReadableMeasure) {
    const ApplicationFont restore;
    constexpr int kWidestEms = 36;
    for (const int pixels : {13, 16}) {
        ApplicationFont::setPixels(pixels);
        for (const auto trouble : {OnboardingProbes::Microphone::noMicrophone,
                                   OnboardingProbes::Microphone::noSoundServer}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(trouble) << " at " << pixels << " px");
            m_probes.mic = trouble;
            open();
            goTo(Step::microphone);
            advance(1.0);
            QCoreApplication::processEvents();
            const TextLabel* way = page<MicrophoneStep>()->continueLabel();
            ASSERT_TRUE(way->isVisible());
            const QFontMetrics metrics(way->font());
            for (const QStringList& lines :
                 paragraphLines(way->font(), way->text(), way->contentsRect().width(), false)) {
                for (const QString& line : lines) {
                    EXPECT_LE(metrics.horizontalAdvance(line), kWidestEms * QFontInfo(way->font()).pixelSize())
                        << line.toStdString();
                }
            }
            m_view.reset();
        }
    }
}

TEST_F(OnboardingViewTest, AModelAlreadyOnDiskIsNotDownloadedAgain) {
    putModelOnDisk();

    open();
    advance(10);
    EXPECT_TRUE(m_env.state().downloads.isEmpty());
    EXPECT_TRUE(model().installer().isComplete());
    goTo(Step::model);
    EXPECT_EQ(page<ModelDownloadStep>()->view(), ModelDownloadStep::View::ready);
    advance(OnboardingModel::kReadyAdvanceSeconds);
    EXPECT_EQ(step(), Step::packs) << "arriving forward on a ready model moves on";
}

// A part of the backdrop repainted alone, as for the icon's breathing glow every frame, shows the orbs
// where the last whole painting put them: drawn where they have drifted since, it stands out as a square
// around the icon.
TEST_F(OnboardingViewTest, APartOfTheBackdropRepaintedAloneMatchesTheRest) {
    m_probes.animations = true;
    OnboardingView& view = open();
    advance(2.0);
    const auto backdrop = [&view](const QRegion& region) {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, region.boundingRect().topLeft(), region, QWidget::DrawWindowBackground);
        return image;
    };
    // The screen shows this whole painting while the orbs drift on, not yet far enough to paint it again.
    view.setUpdatesEnabled(false);
    const QImage whole = backdrop(QRegion(view.rect()));
    const double painted = view.backgroundPhase();
    advance(1.0);
    ASSERT_GT(std::abs(view.backgroundPhase() - painted), 0.01) << "the orbs drifted";
    const QRect part(view.rect().center() - QPoint(40, 120), QSize(80, 80));
    const QImage repainted = backdrop(QRegion(part));
    int differing = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            differing += repainted.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of the part unlike the whole painting around it";
    view.setUpdatesEnabled(true);
}

QStringList g_paintWarnings;
void recordPaintWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.contains(QStringLiteral("paint"), Qt::CaseInsensitive)) {
        g_paintWarnings.append(message);
    }
}

// A page that slides in while it arrives in stages, and the ready model's line that springs in as its page
// slides, draw frame by frame without a painter fighting another over the same picture: one effect acts at
// a time.
TEST_F(OnboardingViewTest, PagesSlideInWithoutTwoPaintersAtOnce) {
    m_probes.animations = true;
    putModelOnDisk();
    OnboardingView& view = open();
    advance(2.0);
    g_paintWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordPaintWarning);
    const auto drawFrames = [&] {
        for (int frame = 0; frame < 20; ++frame) {
            advance(1.0 / 20);
            view.repaint();  // through the window's own painting, as on screen
        }
    };
    // Step by step, each page in place before the next; then several steps at once, each page leaving
    // while it still arrives; then back.
    for (int s = Step::welcome; s < Step::indicators; ++s) {
        clickContinue();
        drawFrames();
    }
    for (int s = Step::indicators; s < Step::tryItOut; ++s) {
        model().goForward();
        view.repaint();
    }
    drawFrames();
    for (int s = Step::tryItOut; s > Step::model; --s) {
        click(bar().backButton());
        drawFrames();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_paintWarnings.isEmpty()) << g_paintWarnings.join(u'|').toStdString();
}

TEST_F(OnboardingViewTest, PagesArriveInStagesAndTheBackdropMovesOnlyWhileShown) {
    m_probes.animations = true;
    OnboardingView& view = open();
    OnboardingView::Entrance now = view.entrance();
    EXPECT_DOUBLE_EQ(now.iconScale, 0.5);
    EXPECT_EQ(now.iconOpacity, 0.0);
    EXPECT_EQ(now.headline, 0.0);

    // Between the headline's moment and the explanation's: the icon and headline move, the rest waits.
    advance((OnboardingView::kHeadlineDelaySeconds + OnboardingView::kBodyDelaySeconds) / 2);
    now = view.entrance();
    EXPECT_GT(now.iconScale, 0.5);
    EXPECT_GT(now.headline, 0.0);
    EXPECT_EQ(now.body, 0.0);
    EXPECT_EQ(now.action, 0.0);
    advance(2.0);
    now = view.entrance();
    for (const double value : {now.iconScale, now.iconOpacity, now.headline, now.body, now.action}) {
        EXPECT_NEAR(value, 1.0, 1e-3);
    }
    const double glow = view.glowPulse();
    const double phase = view.backgroundPhase();
    advance(0.5);
    EXPECT_NE(view.glowPulse(), glow) << "the icon's glow breathes";
    EXPECT_NE(view.backgroundPhase(), phase) << "the orbs drift";

    // Every new page arrives the same way, Back as much as Continue.
    clickContinue();
    EXPECT_DOUBLE_EQ(view.entrance().iconScale, 0.5);
    advance(2.0);
    click(bar().backButton());
    EXPECT_EQ(view.entrance().headline, 0.0);

    view.hide();
    EXPECT_FALSE(view.isAnimating()) << "nothing moves behind a hidden wizard";

    // The desktop's animations off: every page at rest at once, and nothing moves.
    m_probes.animations = false;
    OnboardingView& still = open();
    clickContinue();
    now = still.entrance();
    for (const double value : {now.iconScale, now.iconOpacity, now.headline, now.body, now.action}) {
        EXPECT_EQ(value, 1.0);
    }
    EXPECT_FALSE(still.isAnimating());
}

// On a Wayland desktop the key step follows the route the keys take: a desktop that binds the key says
// what it bound; a desktop told through Quelvox's commands gets the lines for its key bindings, and the
// test area turns green once the bound key's press and release arrive.
TEST_F(OnboardingViewTest, TheKeyStepFollowsTheDesktopsKeyRoute) {
    DesktopRoutes& routes = DesktopRoutes::shared();
    const InputRoute before = routes.keyRoute();
    const ScopedEnvironmentVariable desktop("XDG_CURRENT_DESKTOP");
    const auto press = [this](DictationCommand command) {
        m_env.globalInput().handleCommand(command, GlobalInput::steadyNow());
    };
    const auto choose = [](RecordingKeyStep* keyStep, int row) {
        keyStep->picker()->setCurrentIndex(row);
        Q_EMIT keyStep->picker()->activated(row);
    };

    struct Case {
        const char* name;
        InputRoute route;
        const char* desktop;
        std::function<void(OnboardingViewTest&, RecordingKeyStep*)> check;
    };
    InputRoute bound = InputRoute::desktopShortcut(QStringLiteral("Plasma"));
    bound.triggers = {{QStringLiteral("dictate"), QStringLiteral("Right Ctrl")}};
    InputRoute proposed = InputRoute::desktopShortcut(QStringLiteral("Plasma"));
    proposed.triggers = {{QStringLiteral("dictate"), QStringLiteral("Ctrl+Alt+D")}};
    proposed.note = QStringLiteral("Plasma cannot bind a modifier key alone: Quelvox asked it for Ctrl+Alt+D.");
    InputRoute unbound = InputRoute::command();
    unbound.note = QStringLiteral("Plasma did not bind Quelvox’s dictation shortcut.");
    const Case cases[] = {
        {"X11: the keycap alone", InputRoute::x11(), "GNOME",
         [](OnboardingViewTest&, RecordingKeyStep* keyStep) {
             EXPECT_FALSE(keyStep->routePanel()->isVisible());
             EXPECT_TRUE(keyStep->keycap()->isVisible());
             EXPECT_TRUE(shownTexts(keyStep).contains(RecordingKeyStep::changeLaterText)) << "Quelvox holds the key";
         }},
        {"the desktop binds: asked, then what it bound", InputRoute::desktopShortcut(QStringLiteral("Plasma")), "KDE",
         [&](OnboardingViewTest&, RecordingKeyStep* keyStep) {
             KeyRoutePanel* panel = keyStep->routePanel();
             EXPECT_TRUE(keyStep->keycap()->isVisible());
             EXPECT_EQ(panel->boundLabel()->text(), KeyRoutePanel::kUnboundText);
             EXPECT_FALSE(panel->linesLabel()->isVisible());
             // The desktop's own words for the key ("Right Ctrl") are not a second name for it.
             routes.setKeyRoute(bound);
             // What the desktop did and where it changes, one note in one size: no second line under it.
             EXPECT_EQ(panel->boundLabel()->text(),
                       KeyRoutePanel::kBoundText + QLatin1Char(' ') + KeyRoutePanel::changeText(QStringLiteral("KDE"), true));
             EXPECT_TRUE(panel->boundLabel()->text().replace(QChar(0xa0), QLatin1Char(' ')).contains(
                 QStringLiteral("here or in System Settings › Shortcuts.")));
             EXPECT_EQ(Keycap::legend(keyStep->keycap()->option()).side, QStringLiteral("Right"));
             EXPECT_EQ(Keycap::legend(keyStep->keycap()->option()).key, QStringLiteral("Control"));
             EXPECT_TRUE(keyStep->keycap()->boundText().isEmpty());
             EXPECT_EQ(keyStep->picker()->currentText(), QStringLiteral("Right Control"));
             EXPECT_FALSE(shownTexts(keyStep).join(QLatin1Char('|')).contains(QStringLiteral("Ctrl")))
                 << shownTexts(keyStep).join(QLatin1Char('|')).toStdString();
             EXPECT_EQ(keyStep->body()->text(), RecordingKeyStep::holdBody) << "one key, held";
             // The desktop holds the binding: Settings is not the only place it changes, and no line in
             // another size says it again.
             EXPECT_FALSE(shownTexts(keyStep).contains(RecordingKeyStep::changeLaterText));
             for (const TextLabel* label : keyStep->findChildren<TextLabel*>()) {
                 if (label->isVisible() && label->text().contains(QStringLiteral("change"))) {
                     EXPECT_EQ(label, panel->boundLabel()) << label->text().toStdString();
                 }
             }
         }},
        {"a desktop that cannot bind the key alone: the keycap shows the key it bound instead, and why", proposed,
         "KDE",
         [&](OnboardingViewTest&, RecordingKeyStep* keyStep) {
             KeyRoutePanel* panel = keyStep->routePanel();
             EXPECT_TRUE(keyStep->keycap()->isVisible());
             EXPECT_EQ(keyStep->keycap()->boundText(), QStringLiteral("Ctrl+Alt+D")) << "not the chosen key's Ctrl";
             EXPECT_EQ(keyStep->keycap()->accessibleName(), QStringLiteral("Ctrl+Alt+D"));
             EXPECT_GE(keyStep->keycap()->width(),
                       QFontMetrics(keyStep->keycap()->font()).horizontalAdvance(QStringLiteral("Ctrl+Alt+D")));
             EXPECT_TRUE(panel->boundLabel()->isVisible());
             EXPECT_EQ(panel->boundLabel()->text(),
                       proposed.note + QLatin1Char(' ') + KeyRoutePanel::changeText(QStringLiteral("KDE"), false));
             // The way to Plasma's shortcuts, as where it bound nothing.
             EXPECT_TRUE(panel->boundLabel()->text().replace(QChar(0xa0), QLatin1Char(' ')).endsWith(
                 QStringLiteral("You can change it in System Settings › Shortcuts.")));
             // The key chosen in Quelvox is not the key to press: no menu names it under the combination.
             EXPECT_FALSE(keyStep->picker()->isVisible());
             const QString shown = shownTexts(keyStep).join(QLatin1Char('|'));
             EXPECT_FALSE(shown.contains(QStringLiteral("Right Control"))) << shown.toStdString();
             // A combination is pressed to start and again to stop (a quick tap starts hands-free), not held.
             EXPECT_EQ(keyStep->body()->text(), RecordingKeyStep::toggleBody);
             EXPECT_FALSE(shown.contains(QStringLiteral("hold"), Qt::CaseInsensitive)) << shown.toStdString();
             // Where a quick tap starts nothing, the combination is kept down, and still not "held".
             m_env.defaults().setBool(SettingsKeys::quickTapStartsHandsFree, false);
             EXPECT_EQ(keyStep->body()->text(), RecordingKeyStep::shortcutBody);
             EXPECT_FALSE(
                 shownTexts(keyStep).join(QLatin1Char('|')).contains(QStringLiteral("hold"), Qt::CaseInsensitive));
             m_env.defaults().setBool(SettingsKeys::quickTapStartsHandsFree, true);
             // Once the desktop takes the choice, the keycap and the menu show the choice again.
             routes.setKeyRoute(bound);
             EXPECT_TRUE(keyStep->keycap()->boundText().isEmpty());
             EXPECT_TRUE(keyStep->picker()->isVisible());
             EXPECT_EQ(keyStep->body()->text(), RecordingKeyStep::holdBody);
         }},
        {"Plasma that bound nothing: why, and where its own shortcut goes", unbound, "KDE",
         [&](OnboardingViewTest&, RecordingKeyStep* keyStep) {
             KeyRoutePanel* panel = keyStep->routePanel();
             EXPECT_TRUE(panel->boundLabel()->isVisible());
             EXPECT_EQ(panel->boundLabel()->text(), unbound.note);
             EXPECT_TRUE(panel->linesLabel()->isVisible());
             EXPECT_EQ(panel->linesLabel()->text(), QStringLiteral("quelvox --dictate toggle"));
             // No shortcut exists yet: the body does not tell the user to press one as if it did.
             EXPECT_EQ(keyStep->body()->text(), RecordingKeyStep::bindFirstBody) << "a toggle, once bound";
             EXPECT_FALSE(keyStep->picker()->isVisible()) << "the key is chosen in Plasma's settings";
             EXPECT_EQ(panel->testLabel()->text(), KeyRoutePanel::kToggleTestText);
             const auto labels = panel->findChildren<TextLabel*>();
             EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](TextLabel* label) {
                 const QString text = label->text().replace(QChar(0xa0), QLatin1Char(' '));
                 return label->isVisible() && text.contains(QStringLiteral("System Settings › Shortcuts")) &&
                        text.contains(QStringLiteral("Command or Script"));
             })) << "the way to Plasma's shortcut settings, in its own words";
             // Through the menus one item at a time: "Add New" and "Command or Script" read as one way.
             expectWaysUnbroken(panel->whereLabel(), {QStringLiteral("System Settings › Shortcuts"),
                                                      QStringLiteral("Add New › Command or Script")});
             // Listening already, but only once there is a shortcut does pressing it test anything.
             EXPECT_TRUE(panel->listening()->isVisible());
             EXPECT_TRUE(panel->testLabel()->text().startsWith(QStringLiteral("Once it is set")));
             const QString shown = shownTexts(keyStep).join(QLatin1Char('|'));
             EXPECT_FALSE(shown.contains(QStringLiteral("kcm_"))) << "no program names a user cannot act on";
             // The long way there breaks into even lines, not a full line and a few words left over.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
             const TextLabel* where = panel->whereLabel();
             const QList<QStringList> paragraphs =
                 paragraphLines(where->font(), where->text(), where->contentsRect().width(), false);
             ASSERT_EQ(paragraphs.size(), 1);
             ASSERT_GE(paragraphs.front().size(), 2);
             QList<int> widths;
             for (const QString& line : paragraphs.front()) {
                 widths.append(QFontMetrics(where->font()).horizontalAdvance(line));
             }
             EXPECT_GE(*std::min_element(widths.begin(), widths.end()) * 2,
                       *std::max_element(widths.begin(), widths.end()));
         }},
        {"sway through commands: its config lines for the chosen key, and the test", InputRoute::command(), "sway",
         [&](OnboardingViewTest&, RecordingKeyStep* keyStep) {
             KeyRoutePanel* panel = keyStep->routePanel();
             EXPECT_FALSE(keyStep->keycap()->isVisible()) << "the lines name the key";
             EXPECT_FALSE(panel->boundLabel()->isVisible());
             EXPECT_EQ(keyStep->body()->text(), RecordingKeyStep::holdBody) << "sway runs the release too";
             // The key lives in sway's config: a choice in Settings alone would change nothing.
             EXPECT_TRUE(shownTexts(keyStep).contains(RecordingKeyStep::changeInLinesText));
             EXPECT_FALSE(shownTexts(keyStep).contains(RecordingKeyStep::changeLaterText));
             EXPECT_TRUE(keyStep->picker()->isVisible()) << "the lines follow the chosen key";
             EXPECT_EQ(panel->linesLabel()->text(),
                       QStringLiteral("bindsym --no-repeat Control_R exec quelvox --dictate press\n"
                                      "bindsym --release Control_R exec quelvox --dictate release"));
             // Two lines in a box with room around them, and the test's status a line apart from the box.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
             const int line = QFontMetrics(panel->linesLabel()->font()).height();
             const QRect box = panel->linesLabel()->geometry();
             EXPECT_GE(box.height() - 2 * line, line * 3 / 4) << "the lines run to the box's edges";
             const int gap = panel->testLabel()->mapTo(panel, QPoint(0, 0)).y() -
                             panel->linesLabel()->mapTo(panel, QPoint(0, box.height())).y();
             EXPECT_GE(gap, QFontMetrics(panel->testLabel()->font()).height() * 3 / 4)
                 << "the test row sticks to the box";
             // The box stands centred under the centred words, its Copy inside it, clear of the lines.
             const QRect boxOnPage(panel->linesLabel()->mapTo(keyStep, QPoint()), box.size());
             const int pageMiddle = keyStep->body()->mapTo(keyStep, keyStep->body()->rect().center()).x();
             EXPECT_NEAR(boxOnPage.center().x(), pageMiddle, 1);
             const QRect copy = panel->copyButton()->geometry();
             EXPECT_TRUE(panel->linesLabel()->rect().contains(copy)) << "Copy inside the box";
             const int textRight =
                 QFontMetrics(panel->linesLabel()->font())
                     .boundingRect(QRect(), Qt::AlignLeft, panel->linesLabel()->text())
                     .width() +
                 panel->linesLabel()->contentsMargins().left();
             EXPECT_GT(copy.left(), textRight) << "clear of the lines";
             choose(keyStep, 1);
             EXPECT_TRUE(panel->linesLabel()->text().contains(QStringLiteral("--release Alt_R exec")));

             EXPECT_EQ(panel->testLabel()->text(), KeyRoutePanel::kTestText);
             EXPECT_TRUE(panel->listening()->isVisible()) << "the test listens, and shows it";
             press(DictationCommand::release);
             press(DictationCommand::press);
             EXPECT_FALSE(panel->testPassed()) << "a release before any press proves nothing";
             press(DictationCommand::release);
             EXPECT_TRUE(panel->testPassed());
             EXPECT_EQ(panel->testLabel()->text(), KeyRoutePanel::kTestPassedText);
         }},
        {"a desktop that runs a binding on the press only: the toggle", InputRoute::command(), "ubuntu:GNOME",
         [&](OnboardingViewTest&, RecordingKeyStep* keyStep) {
             EXPECT_EQ(keyStep->routePanel()->linesLabel()->text(), QStringLiteral("quelvox --dictate toggle"));
             EXPECT_EQ(keyStep->body()->text(), RecordingKeyStep::bindFirstBody) << "the shortcut is the user's to add";
             // The way to GNOME's custom shortcuts, step by step, as Plasma's is.
             EXPECT_TRUE(keyStep->routePanel()->whereLabel()->text().replace(QChar(0xa0), QLatin1Char(' ')).startsWith(
                 QStringLiteral("In Settings › Keyboard › View and Customize Shortcuts › Custom Shortcuts")));
             expectWaysUnbroken(keyStep->routePanel()->whereLabel(),
                                {QStringLiteral("Settings › Keyboard › View and Customize Shortcuts › Custom Shortcuts")});
             EXPECT_EQ(keyStep->routePanel()->testLabel()->text(), KeyRoutePanel::kToggleTestText);
             press(DictationCommand::toggle);
             EXPECT_TRUE(keyStep->routePanel()->testPassed());
             EXPECT_FALSE(keyStep->routePanel()->listening()->isVisible()) << "heard: nothing is awaited any more";
         }},
        {"Hyprland with a custom shortcut: a key of its own for the toggle", InputRoute::command(), "Hyprland",
         [&](OnboardingViewTest&, RecordingKeyStep* keyStep) {
             choose(keyStep, 5);
             EXPECT_EQ(keyStep->routePanel()->linesLabel()->text(),
                       QStringLiteral("bind = SUPER, D, exec, quelvox --dictate toggle"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        routes.setKeyRoute(c.route);
        desktop.set(c.desktop);
        m_env.hotkeys().setSelectedHotkey1(HotkeyOption::rightControl);
        open();
        goTo(Step::recordingKey);
        c.check(*this, page<RecordingKeyStep>());
    }
    routes.setKeyRoute(before);
}

// A compositor started by hand from a console names no desktop in XDG_CURRENT_DESKTOP: the key step
// still gives the config lines of the compositor whose socket the session carries. A desktop the
// session does name wins.
TEST_F(OnboardingViewTest, TheKeyStepKnowsACompositorStartedWithoutADesktopName) {
    DesktopRoutes& routes = DesktopRoutes::shared();
    const InputRoute before = routes.keyRoute();
    // None of them names a desktop until a case says so.
    const ScopedEnvironmentVariable desktop("XDG_CURRENT_DESKTOP", std::nullopt);
    const ScopedEnvironmentVariable sway("SWAYSOCK", std::nullopt);
    const ScopedEnvironmentVariable hyprland("HYPRLAND_INSTANCE_SIGNATURE", std::nullopt);
    struct Case {
        const char* name;
        const char* desktop;
        const char* socketVariable;
        QString lines;
    };
    const Case cases[] = {
        {"sway from a console", "", "SWAYSOCK",
         QStringLiteral("bindsym --no-repeat Control_R exec quelvox --dictate press\n"
                        "bindsym --release Control_R exec quelvox --dictate release")},
        {"Hyprland from a console", "", "HYPRLAND_INSTANCE_SIGNATURE",
         QStringLiteral("bind = , Control_R, exec, quelvox --dictate press\n"
                        "bindr = , Control_R, exec, quelvox --dictate release")},
        {"a named desktop wins", "GNOME", "SWAYSOCK", QStringLiteral("quelvox --dictate toggle")},
        {"nothing names a desktop", "", nullptr, QStringLiteral("quelvox --dictate toggle")},
    };
    routes.setKeyRoute(InputRoute::command());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.set(*c.desktop != 0 ? std::optional<QByteArray>(c.desktop) : std::nullopt);
        for (const ScopedEnvironmentVariable* socket : {&sway, &hyprland}) {
            socket->set(std::nullopt);
        }
        if (c.socketVariable != nullptr) {
            qputenv(c.socketVariable, "/run/user/1000/compositor.sock");
        }
        m_env.hotkeys().setSelectedHotkey1(HotkeyOption::rightControl);
        open();
        goTo(Step::recordingKey);
        EXPECT_EQ(page<RecordingKeyStep>()->routePanel()->linesLabel()->text(), c.lines);
    }
    routes.setKeyRoute(before);
}

// A step change slides the new page in from the side it stands on while the old one slides out the
// other way; the old page is only drawn, and goes once the new one is in place.
TEST_F(OnboardingViewTest, PagesSlideInFromTheSideOfTheirStep) {
    m_probes.animations = true;
    // No microphone at first: the microphone step waits, and moves by itself once one is found. Nothing to
    // grant on the step after it, so nothing moves on from there by itself.
    m_probes.mic = OnboardingProbes::Microphone::noMicrophone;
    m_probes.issues = {Issue::noXTest};
    OnboardingView& view = open();
    advance(2.0);
    const double width = view.page()->width();
    const auto slide = [](QWidget* page) { return qobject_cast<ScaleFadeEffect*>(page->graphicsEffect()); };

    struct Case {
        const char* name;
        std::function<void(OnboardingViewTest&)> before;
        std::function<void(OnboardingViewTest&)> change;
        double side;  // where the new page comes from: +1 the right, -1 the left
    };
    const Case cases[] = {
        {"Continue: in from the right", [](OnboardingViewTest&) {}, [](OnboardingViewTest& t) { t.clickContinue(); },
         1.0},
        {"Back: in from the left", [](OnboardingViewTest&) {},
         [](OnboardingViewTest& t) { t.click(t.bar().backButton()); }, -1.0},
        {"an automatic move goes forward",
         [](OnboardingViewTest& t) {
             t.clickContinue();
             t.advance(2.0);
             t.m_probes.mic = OnboardingProbes::Microphone::granted;
             t.advance(OnboardingModel::kRecheckSeconds);
         },
         [](OnboardingViewTest& t) { t.advance(OnboardingModel::kAutoAdvanceSeconds); }, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before(*this);
        StepPage* old = view.page();
        c.change(*this);
        ASSERT_NE(view.page(), old);
        ASSERT_EQ(view.leavingPage(), old);
        EXPECT_TRUE(old->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks belong to the new page";
        ASSERT_NE(slide(view.page()), nullptr);
        EXPECT_DOUBLE_EQ(slide(view.page())->offset(), c.side * width);
        EXPECT_EQ(slide(view.page())->opacity(), 0.0);

        advance(0.1);
        const double coming = slide(view.page())->offset();
        const double going = slide(old)->offset();
        EXPECT_GT(coming * c.side, 0.0);
        EXPECT_LT(coming * c.side, width);
        EXPECT_LT(going * c.side, 0.0) << "the old page leaves the other way";
        EXPECT_GT(slide(view.page())->opacity(), 0.0);
        EXPECT_LT(slide(old)->opacity(), 1.0);

        advance(2.0);
        EXPECT_EQ(view.leavingPage(), nullptr);
        EXPECT_EQ(view.page()->graphicsEffect(), nullptr) << "at rest the page is drawn as it is";
        EXPECT_FALSE(view.isArriving());
    }

    // A change while a page is still going out: that one goes at once.
    clickContinue();
    StepPage* first = view.leavingPage();
    ASSERT_NE(first, nullptr);
    const QPointer<StepPage> going(first);
    advance(0.05);
    click(bar().backButton());
    EXPECT_TRUE(going.isNull());
    EXPECT_NE(view.leavingPage(), nullptr);

    view.hide();
    EXPECT_EQ(view.leavingPage(), nullptr) << "a hidden wizard ends the slide";
    EXPECT_FALSE(view.isAnimating());

    m_probes.animations = false;
    open();
    clickContinue();
    EXPECT_EQ(m_view->leavingPage(), nullptr) << "without animations the new page replaces the old at once";
    EXPECT_EQ(m_view->page()->graphicsEffect(), nullptr);
}

// The page's own motions: the keycap's cross-fade when the key changes and the ready badge's bounce,
// each only while shown and with the desktop's animations on.
TEST_F(OnboardingViewTest, TheKeycapCrossFadesAndTheReadyBadgeBounces) {
    const LocalModel recommended = *DefaultModelInstaller::recommendedModel();
    QFile file(QDir(m_env.state().modelsDirectory()).filePath(recommended.name + QStringLiteral(".bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a model");
    file.close();
    m_env.state().loadAvailableModels();

    for (const bool animations : {true, false}) {
        SCOPED_TRACE(animations ? "animations on" : "animations off");
        m_probes.animations = animations;
        OnboardingView& view = open();
        goTo(Step::recordingKey);
        advance(2.0);
        RecordingKeyStep* keyStep = page<RecordingKeyStep>();
        Keycap* cap = keyStep->keycap();
        keyStep->picker()->setCurrentIndex(1);
        Q_EMIT keyStep->picker()->activated(1);
        EXPECT_EQ(cap->option(), HotkeyOption::rightOption) << "the key changes at once";
        if (animations) {
            EXPECT_EQ(cap->crossFade(), 0.0);
            EXPECT_TRUE(view.isArriving());
            advance(Keycap::kCrossFadeSeconds / 2);
            EXPECT_GT(cap->crossFade(), 0.0);
            EXPECT_LT(cap->crossFade(), 1.0);
            advance(Keycap::kCrossFadeSeconds);
        }
        EXPECT_EQ(cap->crossFade(), 1.0);
        EXPECT_FALSE(cap->isFading());

        goTo(Step::model);
        ModelDownloadStep* modelStep = page<ModelDownloadStep>();
        ASSERT_EQ(modelStep->view(), ModelDownloadStep::View::ready);
        if (animations) {
            EXPECT_EQ(modelStep->completionScale(), 0.0) << "the line grows from nothing";
            EXPECT_FALSE(modelStep->readyLabel()->isVisible()) << "and waits, out of sight, for the page to arrive";
            // Frame by frame until the bounce is over, before the ready step moves on by itself.
            double largest = 0.0;
            for (int frame = 0; frame < 140 && (largest == 0.0 || modelStep->completionScale() != 1.0); ++frame) {
                advance(1.0 / 60);
                largest = std::max(largest, modelStep->completionScale());
                if (modelStep->completionScale() > 0.0) {
                    EXPECT_EQ(modelStep->graphicsEffect(), nullptr) << "it grows once the page has slid in";
                }
            }
            EXPECT_GT(largest, 1.0) << "a bounce overshoots";
            ASSERT_EQ(step(), Step::model);
        }
        EXPECT_DOUBLE_EQ(modelStep->completionScale(), 1.0);
        EXPECT_FALSE(modelStep->isMoving());
        // At rest the page is drawn directly: it slides out through an effect of its own, and an effect
        // inside that one would draw nothing.
        EXPECT_EQ(modelStep->findChildren<QGraphicsEffect*>().size(), 0) << "effects left on the ready step";

        // Each arrival bounces again; hiding the wizard part-way ends the bounce where it would have.
        model().goForward();
        advance(OnboardingModel::kReadyAdvanceSeconds);  // past the first arrival's move on
        model().goBack();
        modelStep = page<ModelDownloadStep>();
        for (int frame = 0; frame < 120 && view.isArriving() && !modelStep->isMoving(); ++frame) {
            advance(1.0 / 60);
        }
        EXPECT_EQ(modelStep->isMoving(), animations);
        view.hide();
        EXPECT_DOUBLE_EQ(modelStep->completionScale(), 1.0);
        EXPECT_FALSE(view.isAnimating());
    }
}

TEST_F(OnboardingViewTest, TheDemoRunsOnlyWhileShownAndAnimationsAreOn) {
    m_probes.animations = true;
    open();
    DemoLoop* demo = page<WelcomeStep>()->demo();
    EXPECT_TRUE(demo->isRunning());
    advance(DemoLoop::kPressAt + 0.1);
    EXPECT_TRUE(demo->keyHeld());
    EXPECT_TRUE(demo->shownText().isEmpty());
    advance(DemoLoop::kWordsDoneAt - DemoLoop::kPressAt);
    EXPECT_EQ(demo->shownText(), DemoLoop::kSpokenText);
    m_view->hide();
    EXPECT_FALSE(demo->isRunning()) << "nothing ticks while hidden";

    m_probes.animations = false;
    open();
    demo = page<WelcomeStep>()->demo();
    EXPECT_FALSE(demo->isRunning());
    EXPECT_EQ(demo->shownText(), DemoLoop::kSpokenText) << "a still of the finished scene";
}

// A minimized window stays "visible" to Qt: only its hide and show events stop and start the motion.
// For a user who set a larger font on the desktop, what the wizard draws itself grows with its words: the
// demo's key round its word, the corner ring round its number, the key menu round its row, the indicators'
// small screens, and no word drawn smaller than the captions beside it.
TEST_F(OnboardingViewTest, WhatTheWizardDrawsGrowsWithTheFont) {
    const ApplicationFont restore;
    // One download, stalled, for both wizards: the corner shows its ring throughout.
    LoopbackHttpServer server;
    QHash<int, QList<int>> previewHeights;
    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        if (pixels == 13) {
            openWhileTheModelDownloads(server, m_probes);
        } else {
            open();
        }
        const int smallest = TextStyles::pixelSize(TextStyle::caption);

        DemoLoop* demo = page<WelcomeStep>()->demo();
        const QFontMetricsF keyWord(DemoLoop::keyFont());
        ASSERT_EQ(demo->keyWords().size(), 2);
        EXPECT_GE(demo->keyBox().width(), keyWord.horizontalAdvance(demo->keyWords().last()) * 1.2)
            << "the word keeps the key's margins";
        EXPECT_GE(demo->keyBox().height(), keyWord.height() * 2);

        BackgroundDownloadBadge* badge = m_view->downloadBadge();
        ASSERT_TRUE(badge->isVisible());
        DownloadRing* ring = badge->ring();
        EXPECT_GE(ring->numberFont().pixelSize(), smallest);
        EXPECT_GE(badge->percentLabel()->font().pixelSize(), smallest);
        EXPECT_GT(ring->width() - 2 * TextStyles::scaled(3),
                  QFontMetrics(ring->numberFont()).horizontalAdvance(QStringLiteral("100")))
            << "the whole number inside the ring";

        goTo(Step::recordingKey);
        QComboBox* picker = page<RecordingKeyStep>()->picker();
        EXPECT_GE(picker->height(), picker->fontMetrics().height() + TextStyles::scaled(8)) << "room round its row";

        goTo(Step::indicators);
        QWidget* defaultBadge = page<IndicatorsStep>()->floatingCard()->defaultBadge();
        ASSERT_NE(defaultBadge, nullptr);
        EXPECT_GE(defaultBadge->font().pixelSize(), smallest);
        EXPECT_GE(defaultBadge->height(), QFontMetrics(defaultBadge->font()).height());
        // The indicators' small screens grow with the cards' words, not left behind at the design's size.
        for (const IndicatorCard* card : {page<IndicatorsStep>()->floatingCard(), page<IndicatorsStep>()->trayCard(),
                                          page<IndicatorsStep>()->stripCard()}) {
            previewHeights[pixels].append(card->preview()->height());
        }

        // The model step's ring, its caption, the tip and Cancel keep their spacing: none is pressed against
        // the next.
        goTo(Step::model);
        // Each tip on one line under the ring, not a narrow column of two under the wider model line.
        FadingText* tip = page<ModelDownloadStep>()->tipLabel();
        for (const QString& text : OnboardingModel::educationTips) {
            EXPECT_LT(tip->linesRect(text).height(), 2 * QFontMetrics(tip->font()).lineSpacing())
                << text.toStdString();
        }
        QLayout* progress = page<ModelDownloadStep>()->ring()->parentWidget()->layout();
        for (int i = 1; i < progress->count(); ++i) {
            EXPECT_GE(progress->itemAt(i)->geometry().top() - progress->itemAt(i - 1)->geometry().bottom() - 1,
                      progress->spacing())
                << "between items " << i - 1 << " and " << i;
        }
        m_view.reset();
    }
    ASSERT_EQ(previewHeights[16].size(), previewHeights[13].size());
    for (qsizetype i = 0; i < previewHeights[13].size(); ++i) {
        EXPECT_GE(previewHeights[16][i] * 13, previewHeights[13][i] * 16 - 13) << "preview " << i;
    }
}

// The welcome's demo presses the key the key step shows, in its words, side over key; a key that is no
// single key there (a custom shortcut) is drawn as a keyboard, not as some other key.
TEST_F(OnboardingViewTest, TheWelcomeDemoPressesTheKeyTheKeyStepShows) {
    struct Case {
        HotkeyOption option;
        QStringList words;
    };
    const Case cases[] = {
        {HotkeyOption::rightControl, {QStringLiteral("Right"), QStringLiteral("Control")}},
        {HotkeyOption::leftOption, {QStringLiteral("Left"), QStringLiteral("Alt")}},
        {HotkeyOption::rightShift, {QStringLiteral("Right"), QStringLiteral("Shift")}},
        {HotkeyOption::custom, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(HotkeyOptions::displayName(c.option).toStdString());
        m_env.hotkeys().setSelectedHotkey1(c.option);
        open();
        EXPECT_EQ(page<WelcomeStep>()->demo()->keyWords(), c.words);
        // The key step's keycap says the same words.
        const Keycap::Legend legend = Keycap::legend(c.option);
        if (!c.words.isEmpty()) {
            EXPECT_EQ(QStringList({legend.side, legend.key}), c.words) << "the key step's words";
        }
        m_view.reset();
    }
    // A key chosen on the key step is the one the welcome shows on the way back.
    open();
    goTo(Step::recordingKey);
    m_env.hotkeys().setSelectedHotkey1(HotkeyOption::rightShift);
    while (step() > Step::welcome) {
        model().goBack();
    }
    EXPECT_EQ(page<WelcomeStep>()->demo()->keyWords(), QStringList({QStringLiteral("Right"), QStringLiteral("Shift")}));
}

TEST_F(OnboardingViewTest, NothingTicksWhileTheWizardIsMinimized) {
    m_probes.animations = true;
    OnboardingView& view = open();
    DemoLoop* demo = page<WelcomeStep>()->demo();
    advance(0.5);
    ASSERT_TRUE(view.isAnimating());
    m_view->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(demo->isRunning());
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(m_env.clock().pendingCount(), 0U);
    m_view->showNormal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(demo->isRunning()) << "restored, it moves again";
    EXPECT_TRUE(view.isAnimating());
}

// Escape on an open drop-down closes the drop-down and nothing more; the next Escape goes back.
TEST_F(OnboardingViewTest, EscapeOnAnOpenDropDownOnlyClosesIt) {
    open();
    goTo(Step::recordingKey);
    QComboBox* picker = page<RecordingKeyStep>()->picker();
    ASSERT_NE(picker, nullptr);
    picker->showPopup();
    ASSERT_TRUE(eventually([] { return QApplication::activePopupWidget() != nullptr; }));
    QWidget* list = QApplication::focusWidget();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->window(), QApplication::activePopupWidget()) << "the keys go to the open list";

    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(eventually([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(step(), Step::recordingKey);

    key(Qt::Key_Escape);
    EXPECT_EQ(step(), Step::accessibility) << "with the drop-down closed, Escape goes back";
}

}  // namespace

namespace {

// The graphics effect a widget is drawn through now, of that kind, or null.
template <typename Effect>
Effect* drawnThrough(QWidget* widget) {
    return qobject_cast<Effect*>(widget->graphicsEffect());
}

// The frame's own motions with the desktop's animations on: the dots spring to a new step, the corner
// badge grows in from its corner and shrinks away; each ends where it was going, at once when the wizard
// is hidden, and leaves nothing drawn through an effect.
TEST_F(OnboardingViewTest, TheDotsSpringAndTheCornerBadgeComesAndGoes) {
    LoopbackHttpServer server;
    serveStallingModel(server);
    m_probes.animations = true;
    OnboardingView& view = open();
    ProgressDots* dots = view.dots();
    BackgroundDownloadBadge* badge = view.downloadBadge();
    EXPECT_FALSE(badge->isVisible());

    advance(OnboardingModel::kDownloadStartSeconds);
    ASSERT_TRUE(model().installer().isDownloading());
    EXPECT_TRUE(badge->isShown());
    EXPECT_TRUE(badge->isVisible());
    EXPECT_TRUE(badge->transition()->isMoving()) << "it grows in";
    advance(0.05);
    auto* growing = drawnThrough<ScaleFadeEffect>(badge);
    ASSERT_NE(growing, nullptr);
    EXPECT_GT(growing->scale(), 0.8);
    EXPECT_LT(growing->scale(), 1.0);
    EXPECT_GT(growing->opacity(), 0.0);
    EXPECT_LT(growing->opacity(), 1.0);
    advance(1.0);
    EXPECT_FALSE(badge->transition()->isMoving());
    EXPECT_EQ(badge->graphicsEffect(), nullptr);

    clickContinue();
    EXPECT_TRUE(dots->isMoving());
    advance(0.1);
    EXPECT_GT(dots->position(), 0.0);
    EXPECT_LT(dots->position(), 1.0);
    EXPECT_GT(dots->dotRect(1).width(), ProgressDots::kDot);
    EXPECT_LT(dots->dotRect(1).width(), ProgressDots::kCurrentWidth);
    // At rest before the granted microphone moves the wizard on by itself.
    advance(OnboardingModel::kAutoAdvanceSeconds - 0.3);
    EXPECT_FALSE(dots->isMoving());
    EXPECT_EQ(dots->dotRect(1).width(), ProgressDots::kCurrentWidth);
    EXPECT_EQ(dots->dotRect(0).width(), ProgressDots::kDot);

    // On the model step the page shows the download itself: the badge shrinks away, and comes back after.
    goTo(Step::model);
    EXPECT_FALSE(badge->isShown());
    EXPECT_TRUE(badge->isVisible()) << "still shrinking";
    advance(1.0);
    EXPECT_FALSE(badge->isVisible());
    clickContinue();
    EXPECT_TRUE(badge->isVisible());
    advance(1.0);

    // Hidden part-way, everything ends where it was going, and nothing ticks.
    model().goBack();
    EXPECT_TRUE(dots->isMoving());
    view.hide();
    EXPECT_FALSE(dots->isMoving());
    EXPECT_EQ(dots->position(), Step::model);
    EXPECT_FALSE(badge->isMoving());
    EXPECT_FALSE(view.isAnimating());
    server.release();
}

// A success badge grows in from nothing with a bounce as its task is done, its check mark bouncing once; a
// page that opens with its task done shows it at once; with the desktop's animations off it simply shows.
TEST_F(OnboardingViewTest, SuccessBadgesGrowInWithABounce) {
    for (const bool animations : {true, false}) {
        SCOPED_TRACE(animations ? "animations on" : "animations off");
        m_probes.animations = animations;
        OnboardingView& view = open();
        goTo(Step::tryItOut);
        advance(2.0);
        SuccessBadge* badge = page<TryItOutStep>()->badge();
        EXPECT_FALSE(badge->isVisible());

        QTest::keyClicks(page<TryItOutStep>()->editor(), QStringLiteral("hello"));
        EXPECT_TRUE(badge->isVisible());
        if (animations) {
            EXPECT_TRUE(badge->isMoving());
            double largest = 0;
            double symbol = 1;
            for (int frame = 0; frame < 60; ++frame) {
                advance(1.0 / 60);
                largest = std::max(largest, badge->transition()->progress());
                symbol = std::max(symbol, badge->symbolScale());
            }
            EXPECT_GT(largest, 1.0) << "it passes full size: a bounce";
            EXPECT_GT(symbol, 1.0) << "the check mark bounces";
            advance(2.0);
        }
        EXPECT_FALSE(badge->isMoving());
        EXPECT_EQ(badge->graphicsEffect(), nullptr);
        EXPECT_EQ(badge->symbolScale(), 1.0);
        EXPECT_EQ(badge->scale(), 1.0);
        EXPECT_EQ(badge->opacity(), 1.0);

        // Back on the step later, the badge is simply there.
        model().goBack();
        advance(2.0);
        model().goForward();
        EXPECT_TRUE(page<TryItOutStep>()->badge()->isVisible());
        EXPECT_FALSE(page<TryItOutStep>()->badge()->isMoving());
        view.hide();
    }
}

// The welcome has no step icon: its title block arrives as a headline does, the demo as an explanation
// and the promises as the action area.
TEST_F(OnboardingViewTest, TheWelcomeArrivesInStages) {
    m_probes.animations = true;
    open();
    WelcomeStep* welcome = page<WelcomeStep>();
    const auto opacity = [](QWidget* widget) {
        auto* effect = drawnThrough<QGraphicsOpacityEffect>(widget);
        return effect != nullptr ? effect->opacity() : 1.0;
    };
    EXPECT_EQ(opacity(welcome->titleBlock()), 0.0);
    EXPECT_EQ(opacity(welcome->demo()), 0.0);
    EXPECT_EQ(opacity(welcome->pillRow()), 0.0);
    advance((OnboardingView::kBodyDelaySeconds + OnboardingView::kActionDelaySeconds) / 2);
    EXPECT_GT(opacity(welcome->titleBlock()), 0.0);
    EXPECT_GT(opacity(welcome->demo()), 0.0);
    EXPECT_EQ(opacity(welcome->pillRow()), 0.0);
    EXPECT_GT(opacity(welcome->titleBlock()), opacity(welcome->demo())) << "the title first";
    advance(2.0);
    for (QWidget* part : {welcome->titleBlock(), static_cast<QWidget*>(welcome->demo()), welcome->pillRow()}) {
        EXPECT_EQ(part->graphicsEffect(), nullptr) << "at rest each part is drawn as it is";
    }
}

// The model step's tip under the ring cross-fades to the next one while the download runs.
TEST_F(OnboardingViewTest, TheModelStepsTipsCrossFade) {
    LoopbackHttpServer server;
    serveStallingModel(server);
    m_probes.animations = true;
    OnboardingView& view = open();
    advance(OnboardingModel::kDownloadStartSeconds);
    ASSERT_TRUE(eventually([&] { return model().installer().progress() > 0; }));
    goTo(Step::model);
    advance(2.0);
    ModelDownloadStep* modelStep = page<ModelDownloadStep>();
    ASSERT_EQ(modelStep->view(), ModelDownloadStep::View::progress);
    FadingText* tip = modelStep->tipLabel();
    const QString first = tip->text();
    // The next tip comes five seconds after the page: a moment after it, it is coming in.
    advance(OnboardingModel::kTipSeconds - 2.0 + 0.05);
    EXPECT_NE(tip->text(), first);
    EXPECT_TRUE(tip->isFading());
    EXPECT_TRUE(modelStep->isMoving());
    advance(1.0);
    EXPECT_FALSE(tip->isFading());
    EXPECT_EQ(tip->crossFade(), 1.0);
    view.hide();
    server.release();
}

// The countdown's number rolls when it changes while seen; the ring sweeps to a new share and counts to its
// percentage; both end where they were going and then rest.
TEST_F(OnboardingViewTest, TheCountdownRollsAndTheRingCounts) {
    QWidget window;
    window.resize(300, 300);
    auto* countdown = new CountdownNumber(m_env.clock(), true, &window);
    auto* ring = new DownloadRing(DownloadRing::Look{}, m_env.clock(), true, &window);
    ring->move(0, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    countdown->setText(QStringLiteral("3"));
    EXPECT_FALSE(countdown->isRolling()) << "the first number is simply there";
    // Blue at the top, cyan at the bottom: both read as large type on the window in either appearance.
    for (const char* mode : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(mode));
        const QColor behind = countdown->palette().color(QPalette::Window);
        EXPECT_GE(contrastRatio(countdown->topColour(), behind), 3.0) << mode;
        EXPECT_GE(contrastRatio(countdown->bottomColour(), behind), 3.0) << mode;
        EXPECT_NE(countdown->topColour(), countdown->bottomColour());
    }
    Appearance::apply(QStringLiteral("light"));
    countdown->setText(QStringLiteral("2"));
    EXPECT_TRUE(countdown->isRolling());
    advance(0.1);
    EXPECT_GT(countdown->roll(), 0.0);
    EXPECT_LT(countdown->roll(), 1.0);
    advance(2.0);
    EXPECT_FALSE(countdown->isRolling());
    EXPECT_EQ(countdown->roll(), 1.0);

    ring->setProgress(0.1);
    EXPECT_EQ(ring->numberText(), QStringLiteral("10%")) << "the first share is simply there";
    ring->setProgress(0.5);
    EXPECT_TRUE(ring->isMoving());
    advance(DownloadRing::kCountSeconds / 2);
    const int counted = ring->numberText().chopped(1).toInt();
    EXPECT_GT(counted, 10);
    EXPECT_LT(counted, 50);
    EXPECT_GT(ring->shownProgress(), 0.1);
    EXPECT_LT(ring->shownProgress(), 0.5);
    advance(1.0);
    EXPECT_EQ(ring->numberText(), QStringLiteral("50%"));
    EXPECT_EQ(ring->shownProgress(), 0.5);
    EXPECT_FALSE(ring->isMoving());

    // Hidden part-way: the end at once.
    ring->setProgress(0.9);
    countdown->setText(QStringLiteral("1"));
    window.hide();
    EXPECT_EQ(ring->numberText(), QStringLiteral("90%"));
    EXPECT_EQ(ring->shownProgress(), 0.9);
    EXPECT_FALSE(countdown->isRolling());
    EXPECT_EQ(m_env.clock().pendingCount(), 0U);
}

// The key step: "Custom" brings the shortcut's recorder in with a scale-and-fade and takes it away the same
// way; a stored key the menu does not offer shows on the keycap and as the closed menu's text, with no
// row of its own, and any row chosen replaces it.
TEST_F(OnboardingViewTest, TheRecorderComesAndGoesAndAKeyTheMenuDoesNotOfferShowsWithoutARow) {
    m_env.hotkeys().setSelectedHotkey1(HotkeyOption::leftOption);
    m_probes.animations = true;
    open();
    goTo(Step::recordingKey);
    advance(2.0);
    RecordingKeyStep* keyStep = page<RecordingKeyStep>();
    QComboBox* picker = keyStep->picker();
    EXPECT_EQ(keyStep->keycap()->option(), HotkeyOption::leftOption);
    EXPECT_EQ(picker->count(), RecordingKeyStep::offeredKeys().size()) << "no row of its own";
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(picker->placeholderText(), HotkeyOptions::displayName(HotkeyOption::leftOption));
    EXPECT_FALSE(keyStep->recorder()->isVisible());

    const int custom = static_cast<int>(RecordingKeyStep::offeredKeys().indexOf(HotkeyOption::custom));
    picker->setCurrentIndex(custom);
    Q_EMIT picker->activated(custom);
    EXPECT_EQ(m_env.hotkeys().selectedHotkey1(), HotkeyOption::custom);
    EXPECT_TRUE(picker->placeholderText().isEmpty());
    EXPECT_TRUE(keyStep->recorder()->isVisible());
    EXPECT_TRUE(keyStep->recorderTransition()->isMoving());
    advance(Keycap::kCrossFadeSeconds / 2);
    auto* effect = drawnThrough<ScaleFadeEffect>(keyStep->recorderRow());
    ASSERT_NE(effect, nullptr);
    EXPECT_GT(effect->scale(), 0.95);
    EXPECT_LT(effect->scale(), 1.0);
    advance(1.0);
    EXPECT_EQ(keyStep->recorderRow()->graphicsEffect(), nullptr);

    picker->setCurrentIndex(1);
    Q_EMIT picker->activated(1);
    EXPECT_EQ(m_env.hotkeys().selectedHotkey1(), HotkeyOption::rightOption);
    EXPECT_EQ(picker->count(), RecordingKeyStep::offeredKeys().size());
    EXPECT_TRUE(keyStep->recorder()->isVisible()) << "still going";
    advance(1.0);
    EXPECT_FALSE(keyStep->recorder()->isVisible());
    EXPECT_FALSE(m_view->isAnimating() && keyStep->isMoving());
}

}  // namespace
