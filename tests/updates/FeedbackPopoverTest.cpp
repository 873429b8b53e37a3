#include "core/NotificationManager.h"
#include "platform/base/BundleInfo.h"
#include "support/ContrastRatio.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/OpenedUrls.h"
#include "support/RecordingToasts.h"
#include "ui/ApplicationFont.h"
#include "ui/common/ActivityIndicator.h"
#include "ui/common/Appearance.h"
#include "ui/common/QuelvoxStyle.h"
#include "ui/common/TextLabel.h"
#include "updates/FeedbackMessageEditor.h"
#include "updates/FeedbackPopover.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

// The feedback form as a user fills it in: when Send can be pressed, what a send in progress shows,
// what a refused send leaves and says, and what an accepted one shows and for how long; and the form's
// look in the dark appearance.

namespace {

bool shows(const FeedbackPopover& form, const QString& text) {
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        // What a reader sees of a label with a link: its words.
        const QString words = label->textFormat() == Qt::RichText
                                  ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                  : label->text();
        if (words == text && label->isVisible()) {
            return true;
        }
    }
    return false;
}

// A send that waits until the test lets it answer.
struct HeldSend {
    std::optional<bool> answer;
    std::optional<std::pair<QString, QString>> sent;

    FeedbackPopover::Submitter submitter() {
        return [this](QString email, QString message) -> QCoro::Task<bool> {
            sent = {email, message};
            while (!answer) {
                co_await m_clock->sleep(std::chrono::milliseconds(10));
            }
            co_return *answer;
        };
    }
    FakeClock* m_clock = nullptr;
};

class FeedbackPopoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ToastPresenter::install(m_toasts);
        m_held.m_clock = &m_clock;
        FeedbackPopover::installSubmitter(m_held.submitter());
        m_form.emplace(nullptr, m_clock);
        m_form->show();
    }
    void TearDown() override {
        // A send the test left held is answered, so that nothing still waits on the clock once it goes.
        if (m_held.sent && !m_held.answer) {
            answer(true);
        }
        m_form.reset();
        FeedbackPopover::installSubmitter({});
        ToastPresenter::install(ToastPresenter::none());
    }

    void answer(bool accepted) {
        m_held.answer = accepted;
        m_clock.advance(std::chrono::milliseconds(10));
    }

    FakeClock m_clock;
    RecordingToasts m_toasts;
    HeldSend m_held;
    std::optional<FeedbackPopover> m_form;
};

TEST_F(FeedbackPopoverTest, SendNeedsAMessageThatIsMoreThanSpace) {
    const struct {
        const char* message;
        bool sendable;
        bool placeholder;
    } cases[] = {
        {"", false, true},         {" ", false, false},
        {"  \n\t ", false, false}, {"The history search misses accented words.", true, false},
        {" x ", true, false},
    };
    for (const auto& c : cases) {
        m_form->messageEditor()->setPlainText(QString::fromUtf8(c.message));
        EXPECT_EQ(m_form->sendButton()->isEnabled(), c.sendable) << '"' << c.message << '"';
        EXPECT_EQ(m_form->messageEditor()->placeholder()->isVisible(), c.placeholder) << '"' << c.message << '"';
    }
}

TEST_F(FeedbackPopoverTest, WhileSendingTheButtonSpinsTheFieldsRestAndCancelStillCloses) {
    int closing = 0;
    QObject::connect(&*m_form, &FeedbackPopover::closeRequested, [&] { ++closing; });
    m_form->emailField()->setText(QStringLiteral("  me@example.org "));
    m_form->messageEditor()->setPlainText(QStringLiteral("\n Please add a shortcut for retry.\nThanks! \n"));
    m_form->sendButton()->click();

    ASSERT_TRUE(m_held.sent.has_value());
    EXPECT_EQ(m_held.sent->first, QStringLiteral("me@example.org"));
    EXPECT_EQ(m_held.sent->second, QStringLiteral("Please add a shortcut for retry.\nThanks!"));
    EXPECT_TRUE(m_form->isSubmitting());
    EXPECT_FALSE(m_form->sendButton()->isEnabled());
    EXPECT_TRUE(m_form->sendButton()->findChild<ActivityIndicator*>()->isVisible());
    EXPECT_TRUE(shows(*m_form, QStringLiteral("Sending…"))) << "a spinner alone does not say what it waits for";
    // What is on its way cannot be changed any more.
    EXPECT_FALSE(m_form->emailField()->isEnabled());
    EXPECT_FALSE(m_form->messageEditor()->isEnabled());
    m_form->sendButton()->click();
    EXPECT_TRUE(m_form->cancelButton()->isEnabled());
    m_form->cancelButton()->click();
    EXPECT_EQ(closing, 1);
}

// The spinner that stands in for "Send" grows with the desktop's font as the word does (it stayed 12 px
// beside 15 px text).
TEST_F(FeedbackPopoverTest, TheSendSpinnerGrowsWithTheFont) {
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        FeedbackPopover form(nullptr, m_clock);
        auto* spinner = form.sendButton()->findChild<ActivityIndicator*>();
        ASSERT_NE(spinner, nullptr);
        const int letters = form.sendButton()->font().pixelSize();
        EXPECT_GE(spinner->sizeHint().height(), letters - 1) << "beside " << letters << " px text";
        EXPECT_GE(form.sendButton()->minimumWidth(), spinner->sizeHint().width() + 14);
    }
}

TEST_F(FeedbackPopoverTest, ARefusedSendKeepsWhatWasWrittenAndSaysSo) {
    const QString message = QStringLiteral("Dark mode toasts are hard to read.");
    m_form->emailField()->setText(QStringLiteral("me@example.org"));
    m_form->messageEditor()->setPlainText(message);
    EXPECT_FALSE(m_form->failureLabel()->isVisible());
    m_form->sendButton()->click();
    answer(false);

    EXPECT_FALSE(m_form->isSubmitted());
    EXPECT_FALSE(m_form->isSubmitting());
    EXPECT_EQ(m_form->messageEditor()->toPlainText(), message);
    EXPECT_EQ(m_form->emailField()->text(), QStringLiteral("me@example.org"));
    EXPECT_TRUE(m_form->sendButton()->isEnabled());
    EXPECT_TRUE(m_form->emailField()->isEnabled()) << "ready to change and send again";
    EXPECT_TRUE(m_form->messageEditor()->isEnabled());
    EXPECT_EQ(m_form->sendButton()->text(), QStringLiteral("Send"));
    EXPECT_FALSE(m_form->sendingLabel()->isVisible());
    EXPECT_FALSE(shows(*m_form, QStringLiteral("Thanks for your feedback!")));
    // Said in the form, which stays: no window of its own comes up over it.
    EXPECT_TRUE(shows(*m_form, QStringLiteral("Could not send feedback. Please try again.")));
    EXPECT_TRUE(m_toasts.shown.empty());
    EXPECT_EQ(NotificationManager::shared().currentTitle(), FeedbackPopover::kFailureNote);
    EXPECT_EQ(NotificationManager::shared().currentType(), NotificationType::error);

    // Sending again clears the old failure until the new answer.
    m_held.answer.reset();
    m_form->sendButton()->click();
    EXPECT_FALSE(m_form->failureLabel()->isVisible());
    answer(true);
    EXPECT_TRUE(m_form->isSubmitted());
}

// A refused send names the other way to reach us, the support address, where the build has one; a new
// try puts it away with the failure.
TEST_F(FeedbackPopoverTest, ARefusedSendOffersTheSupportAddressWhereThereIsOne) {
    for (const QString& support : {QStringLiteral("help@quelvox.example"), QString()}) {
        SCOPED_TRACE(support.isEmpty() ? "without an address" : "with an address");
        BundleInfo bundle;
        bundle.supportEmail = support;
        BundleInfo::replaceMain(bundle);
        FeedbackPopover form(nullptr, m_clock);
        form.show();
        form.messageEditor()->setPlainText(QStringLiteral("The tray icon vanished."));
        m_held.answer.reset();
        form.sendButton()->click();
        answer(false);
        EXPECT_EQ(form.otherRouteLabel()->isVisible(), !support.isEmpty());
        if (!support.isEmpty()) {
            EXPECT_TRUE(shows(form, QStringLiteral("You can also write to us at help@quelvox.example.")));
            // A link that writes to the address, not words to copy by hand.
            EXPECT_TRUE(form.otherRouteLabel()->text().contains(
                QStringLiteral("<a href=\"mailto:help@quelvox.example\">help@quelvox.example</a>")));
            // Opened as every link of the app is, which tells the user when nothing opens it.
            OpenedUrls opened;
            Q_EMIT form.otherRouteLabel()->linkActivated(QStringLiteral("mailto:help@quelvox.example"));
            EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("mailto:help@quelvox.example"))});
        }
        m_held.answer.reset();
        form.sendButton()->click();
        EXPECT_FALSE(form.otherRouteLabel()->isVisible());
        answer(true);
    }
    BundleInfo::restoreMain();
}

// The form as the sidebar and the About pane open it: a popup, which a refused send must leave open.
TEST_F(FeedbackPopoverTest, ARefusedSendLeavesThePopupOpen) {
    QWidget anchor;
    anchor.resize(40, 20);
    anchor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor));
    QPointer<FeedbackPopover> popup =
        FeedbackPopover::popUp(&anchor, FeedbackPopover::Placement::besideCentre, m_clock);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.data()));
    popup->messageEditor()->setPlainText(QStringLiteral("The wizard's Retry does nothing offline."));
    popup->sendButton()->click();
    answer(false);
    ASSERT_TRUE(eventually([&] { return !popup || !popup->isSubmitting(); })) << "the refused send never ended";
    // A popup closed for good goes by a deferred delete, which runs here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->failureLabel()->isVisible());
    EXPECT_EQ(popup->messageEditor()->toPlainText(), QStringLiteral("The wizard's Retry does nothing offline."));
    popup->close();
}

TEST_F(FeedbackPopoverTest, AFailureAfterTheFormClosedIsStillReported) {
    m_form->messageEditor()->setPlainText(QStringLiteral("Crash on start"));
    m_form->sendButton()->click();
    m_form.reset();
    answer(false);
    EXPECT_EQ(m_toasts.shown.size(), 1u);
}

TEST_F(FeedbackPopoverTest, AnAcceptedSendThanksAndClosesTwoSecondsLater) {
    int closing = 0;
    QObject::connect(&*m_form, &FeedbackPopover::closeRequested, [&] { ++closing; });
    m_form->messageEditor()->setPlainText(QStringLiteral("Please add a shortcut for retry."));
    m_form->sendButton()->click();
    answer(true);

    EXPECT_TRUE(m_form->isSubmitted());
    EXPECT_TRUE(shows(*m_form, QStringLiteral("Thanks for your feedback!")));
    EXPECT_TRUE(shows(*m_form, QStringLiteral("We'll review it shortly.")));
    EXPECT_FALSE(m_form->messageEditor()->isVisible());
    EXPECT_TRUE(m_toasts.shown.empty());

    m_clock.advance(std::chrono::milliseconds(FeedbackPopover::kThankYouMilliseconds - 100));
    EXPECT_EQ(closing, 0);
    m_clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(closing, 1);
}

// The thanks once offered nothing to press: a form that only waits reads as stuck.
TEST_F(FeedbackPopoverTest, TheThanksOfferDoneWhichClosesAtOnce) {
    int closing = 0;
    QObject::connect(&*m_form, &FeedbackPopover::closeRequested, [&] { ++closing; });
    EXPECT_FALSE(m_form->doneButton()->isVisible());
    m_form->messageEditor()->setPlainText(QStringLiteral("Please add a shortcut for retry."));
    m_form->sendButton()->click();
    answer(true);

    ASSERT_TRUE(m_form->doneButton()->isVisible());
    EXPECT_EQ(m_form->doneButton()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(m_form->doneButton()->isEnabled());
    m_form->doneButton()->click();
    EXPECT_EQ(closing, 1);
}

// The message box's edge once went to 1.4:1 (and vanished in the dark), it showed no ring while it had the
// focus, Cancel sat off the fields' line (and as bare words beside a framed Send read as no button) and the
// caret covered the placeholder's first letter.
TEST_F(FeedbackPopoverTest, TheMessageBoxShowsItsEdgeAndFocusCancelLinesUpAndTheCaretStandsClear) {
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        FeedbackPopover form(nullptr, m_clock);
        form.show();
        form.activateWindow();
        form.emailField()->setFocus();
        QCoreApplication::processEvents();
        FeedbackMessageEditor* editor = form.messageEditor();

        const QColor around = form.palette().color(QPalette::Window);
        const QColor field = form.palette().color(QPalette::Base);
        QImage picture = editor->grab().toImage();
        const int middle = picture.height() / 2;
        const QColor edge = picture.pixelColor(0, middle);
        EXPECT_GE(contrastRatio(edge, around), 3.0) << "the edge against the window";
        EXPECT_GE(contrastRatio(edge, field), 3.0) << "the edge against the field";

        editor->setFocus();
        QCoreApplication::processEvents();
        picture = editor->grab().toImage();
        const QColor ring = QuelvoxStyle::focusRingColor(form.palette());
        EXPECT_EQ(picture.pixelColor(1, middle), ring) << "a ring two pixels wide while it has the focus";
        EXPECT_GE(contrastRatio(ring, around), 3.0);

        const int fieldsLeft = form.emailField()->mapTo(&form, QPoint(0, 0)).x();
        EXPECT_EQ(editor->mapTo(&form, QPoint(0, 0)).x(), fieldsLeft);
        EXPECT_EQ(form.cancelButton()->mapTo(&form, QPoint(0, 0)).x(), fieldsLeft);
        const QImage cancel = form.cancelButton()->grab().toImage();
        EXPECT_GE(contrastRatio(cancel.pixelColor(0, cancel.height() / 2), around), 3.0)
            << "Cancel's frame, its edge where the fields' edge is";

        const QRect caret = editor->cursorRect().translated(editor->viewport()->pos());
        EXPECT_GT(editor->placeholder()->geometry().left(), caret.right());
        EXPECT_EQ(editor->placeholder()->geometry().top(), caret.top()) << "the placeholder sits on the first line";
    }
    Appearance::apply(QStringLiteral("light"));
}

// Send reads as what it is in both appearances: filled with the accent only while a press would send,
// otherwise as plain as any button that cannot be pressed (a faded accent still read as pressable on
// the dark window).
TEST_F(FeedbackPopoverTest, SendLooksPressableOnlyWhileItIs) {
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        FeedbackPopover form(nullptr, m_clock);
        form.show();
        QCoreApplication::processEvents();
        const auto plate = [&] {
            const QImage picture = form.sendButton()->grab().toImage();
            return picture.pixelColor(3, picture.height() / 2);
        };
        ASSERT_FALSE(form.sendButton()->isEnabled());
        const QColor idle = plate();
        EXPECT_LT(idle.saturation(), 40) << idle.name().toStdString();
        form.messageEditor()->setPlainText(QStringLiteral("The export drops accents."));
        ASSERT_TRUE(form.sendButton()->isEnabled());
        const QColor ready = plate();
        EXPECT_GT(ready.saturation(), 100) << ready.name().toStdString();
        EXPECT_GE(contrastRatio(ready, idle), 1.5) << "the two states differ at a glance";
    }
    Appearance::apply(QStringLiteral("light"));
}

}  // namespace
