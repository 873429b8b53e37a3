#include "platform/base/BundleInfo.h"
#include "support/ContrastRatio.h"
#include "support/FakeClock.h"
#include "support/OpenedUrls.h"
#include "ui/common/Appearance.h"
#include "ui/common/Divider.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "updates/AboutLinkRow.h"
#include "updates/AboutView.h"
#include "updates/FeedbackMessageEditor.h"
#include "updates/FeedbackPopover.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

// The About pane as a user reads and clicks it: the version, the links the build has addresses for
// and where they lead, and the feedback form beside its row.

namespace {

const AboutView::Links kAllLinks{QStringLiteral("https://quelvox.example"), QStringLiteral("help@quelvox.example")};

QStringList shownTexts(const QWidget& root) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}

// Shown as a popup that leaves the row it belongs to in sight.
// Kept out of line: inlined into a test body, GCC 12 warns of a null widget that cannot be.
[[gnu::noinline]] void expectBeside(const FeedbackPopover& form, const QWidget& row) {
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::Popup));
    const QRect rowOnScreen(row.mapToGlobal(QPoint(0, 0)), row.size());
    EXPECT_FALSE(form.geometry().intersects(rowOnScreen)) << "beside the row, not over it";
}

class AboutViewTest : public ::testing::Test {
protected:
    void TearDown() override {
        BundleInfo::restoreMain();
        FeedbackPopover::installSubmitter({});
    }

    FakeClock m_clock;
    OpenedUrls m_opened;
};

TEST_F(AboutViewTest, TheVersionLineNamesWhatTheBundleHasAndUnknownForTheRest) {
    const struct {
        std::optional<QString> version;
        std::optional<QString> build;
        QString line;
    } cases[] = {
        {QStringLiteral("2.1"), QStringLiteral("57"), QStringLiteral("Version 2.1 (Build 57)")},
        {std::nullopt, std::nullopt, QStringLiteral("Version Unknown (Build Unknown)")},
    };
    for (const auto& c : cases) {
        BundleInfo bundle;
        bundle.shortVersion = c.version;
        bundle.buildNumber = c.build;
        BundleInfo::replaceMain(bundle);
        AboutView about(kAllLinks, m_clock);
        EXPECT_TRUE(shownTexts(about).contains(c.line)) << shownTexts(about).join(u'|').toStdString();
        // Under the name it reads as a line of its own, not as the pane's small print: larger than the
        // links' captions.
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            if (label->text() == c.line) {
                EXPECT_GT(QFontInfo(label->font()).pixelSize(),
                          QFontInfo(TextStyles::font(TextStyle::caption)).pixelSize());
            }
        }
    }
}

TEST_F(AboutViewTest, SaysWhatQuelvoxIsAndWhatItIsBuiltWith) {
    AboutView about(kAllLinks, m_clock);
    const QStringList texts = shownTexts(about);
    for (const char* text :
         {"Quelvox", "Local-only voice transcription for Linux.\nYour voice never leaves your device.", "Links",
          "Acknowledgments", "Built with:", "whisper.cpp", "Local speech recognition engine", "Xlib and XInput 2",
          "Global hotkey handling", "XDG Autostart", "Open at Login", "OpenSSL", "Automatic software updates"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }
    // Each name and its description are set apart by a dash, not a hyphen.
    EXPECT_EQ(texts.count(QStringLiteral("—")), 4);
    EXPECT_FALSE(texts.contains(QStringLiteral("-")));
}

// The dash between a name and what it does is a word of its line, and reads as one on the card in either
// appearance: a single thin stroke, which in the tertiary tone came to 4.1:1.
TEST_F(AboutViewTest, TheDashesBetweenNamesAndWhatTheyDoRead) {
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        AboutView about(kAllLinks, m_clock);
        about.resize(640, 900);
        about.show();  // a card paints its plate only while it shows
        QCoreApplication::processEvents();
        const QImage shot = about.grab().toImage();
        int dashes = 0;
        for (const TextLabel* label : about.findChildren<TextLabel*>()) {
            if (label->text() == QStringLiteral("—")) {
                ++dashes;
                const QRect area(label->mapTo(&about, QPoint()), label->size());
                EXPECT_GE(strongestContrast(shot, imagePixels(shot, area)), 4.5);
            }
        }
        EXPECT_EQ(dashes, 4);
    }
    Appearance::apply(QStringLiteral("light"));
}

// Updates are credited only where this copy can check for them (one made without an update feed cannot).
TEST_F(AboutViewTest, CreditsUpdatesOnlyWhereThisCopyCanCheckForThem) {
    for (const bool updates : {true, false}) {
        SCOPED_TRACE(updates ? "with an update feed" : "without one");
        AboutView::Links links = kAllLinks;
        links.updates = updates;
        AboutView about(links, m_clock);
        const QStringList texts = shownTexts(about);
        EXPECT_EQ(texts.contains(QStringLiteral("Automatic software updates")), updates);
        EXPECT_EQ(texts.contains(QStringLiteral("OpenSSL")), updates);
        EXPECT_EQ(texts.count(QStringLiteral("—")), updates ? 4 : 3) << "no dash left without its row";
        EXPECT_TRUE(texts.contains(QStringLiteral("Local speech recognition engine")));
    }
}

TEST_F(AboutViewTest, EachLinkOpensItsAddress) {
    AboutView about(kAllLinks, m_clock);
    about.show();
    const QList<AboutLinkRow*> rows = about.linkRows();
    ASSERT_EQ(rows.size(), 4);
    const struct {
        QString title;
        QString subtitle;
        QString url;
    } expected[] = {
        {QStringLiteral("Website"), QStringLiteral("quelvox.example"), QStringLiteral("https://quelvox.example")},
        {QStringLiteral("Support"), QStringLiteral("Opens help@quelvox.example in your mail app"),
         QStringLiteral("mailto:help@quelvox.example?subject=Support%20Request")},
        {QStringLiteral("Privacy Policy"), QStringLiteral("How we handle your data (we don't)"),
         QStringLiteral("https://quelvox.example/privacy")},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].title.toStdString());
        EXPECT_EQ(rows[i]->title(), expected[i].title);
        EXPECT_EQ(rows[i]->subtitle(), expected[i].subtitle);
        m_opened.urls.clear();
        rows[i]->click();
        ASSERT_EQ(m_opened.urls.size(), 1);
        EXPECT_EQ(m_opened.urls[0].toString(QUrl::FullyEncoded), expected[i].url);
    }
    EXPECT_EQ(rows[3]->title(), QStringLiteral("Send Feedback"));
    EXPECT_EQ(rows[3]->subtitle(), QStringLiteral("Report bugs, request features, or share your experience"));
    // Each row ends with where it goes: an arrow out of the app, a chevron for the form inside it.
    const char* ends[] = {"arrow.up.right", "arrow.up.right", "arrow.up.right", "chevron.right"};
    for (int i = 0; i < 4; ++i) {
        const auto* end = rows[i]->findChild<SymbolView*>(QStringLiteral("rowEnd"));
        ASSERT_NE(end, nullptr) << rows[i]->title().toStdString();
        EXPECT_TRUE(end->isVisible());
        EXPECT_EQ(end->name(), QString::fromLatin1(ends[i])) << rows[i]->title().toStdString();
    }
}

TEST_F(AboutViewTest, ARowWithoutAnAddressIsLeftOutWithItsDivider) {
    const struct {
        const char* name;
        AboutView::Links links;
        QStringList titles;
    } cases[] = {
        {"both",
         kAllLinks,
         {QStringLiteral("Website"), QStringLiteral("Support"), QStringLiteral("Privacy Policy"),
          QStringLiteral("Send Feedback")}},
        {"no mail address",
         {kAllLinks.website, {}},
         {QStringLiteral("Website"), QStringLiteral("Privacy Policy"), QStringLiteral("Send Feedback")}},
        {"no website", {{}, kAllLinks.supportEmail}, {QStringLiteral("Support"), QStringLiteral("Send Feedback")}},
        {"neither", {}, {QStringLiteral("Send Feedback")}},
        {"no feedback address",
         {kAllLinks.website, kAllLinks.supportEmail, false},
         {QStringLiteral("Website"), QStringLiteral("Support"), QStringLiteral("Privacy Policy")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AboutView about(c.links, m_clock);
        QStringList titles;
        for (const AboutLinkRow* row : about.linkRows()) {
            titles << row->title();
        }
        ASSERT_EQ(titles, c.titles);
        const QWidget* card = about.linkRows().front()->parentWidget();
        EXPECT_EQ(card->findChildren<Divider*>(Qt::FindDirectChildrenOnly).size(), c.titles.size() - 1);
    }
}

TEST_F(AboutViewTest, TheFeedbackRowOpensAFreshFormBesideItThatClosesAfterTheThanks) {
    FeedbackPopover::installSubmitter([](QString, QString) -> QCoro::Task<bool> { co_return true; });
    AboutView about(kAllLinks, m_clock);
    about.show();
    ASSERT_FALSE(about.linkRows().isEmpty()) << "the About pane shows no links";
    AboutLinkRow* row = about.linkRows().back();
    row->click();
    ASSERT_TRUE(about.showFeedback());
    QPointer<FeedbackPopover> form = about.feedbackPopover();
    ASSERT_TRUE(form);
    expectBeside(*form, *row);
    form->messageEditor()->setPlainText(QStringLiteral("Love it"));
    form->sendButton()->click();
    m_clock.advanceSeconds(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    EXPECT_FALSE(about.showFeedback());

    row->click();
    FeedbackPopover* fresh = about.feedbackPopover();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->messageEditor()->toPlainText().isEmpty());
    row->click();
    EXPECT_FALSE(about.showFeedback()) << "the row closes the form it opened";

    // Opened again before the closed form is gone: that one going closes nothing.
    row->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.showFeedback());
    ASSERT_NE(about.feedbackPopover(), nullptr);
    EXPECT_TRUE(about.feedbackPopover()->isVisible());
}

}  // namespace
