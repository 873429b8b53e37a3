// The Dashboard page on the test session's X server, over a store in a temporary folder, private
// settings and the fake clock: what a user sees, and what each click stores or starts.
#include "../TestViewEnvironment.h"
#include "../UiTestHelpers.h"
#include "core/AppNotifications.h"
#include "core/Transcription.h"
#include "platform/base/NotificationCenter.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/ModelStore.h"
#include "platform/store/SqliteDatabase.h"
#include "support/ContrastRatio.h"
#include "support/Eventually.h"
#include "support/SqliteProbe.h"
#include "support/StoreSizeLimit.h"
#include "ui/ApplicationFont.h"
#include "ui/common/Appearance.h"
#include "ui/common/CountingFigure.h"
#include "ui/common/LinkButton.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/dashboard/ActivityChart.h"
#include "ui/dashboard/ActivityChartCard.h"
#include "ui/dashboard/ClampedText.h"
#include "ui/dashboard/DashboardCard.h"
#include "ui/dashboard/InputLevelCard.h"
#include "ui/dashboard/KeystrokesCard.h"
#include "ui/dashboard/LastTranscriptionCard.h"
#include "ui/dashboard/LegendDot.h"
#include "ui/dashboard/MathRow.h"
#include "ui/dashboard/MetricsView.h"
#include "ui/dashboard/RoundSymbolButton.h"
#include "ui/dashboard/SetupBanner.h"
#include "ui/dashboard/StatCard.h"
#include "ui/dashboard/StoryCard.h"
#include "ui/dashboard/VUMeterView.h"
#include "ui/dashboard/stats/CumulativeStats.h"
#include "ui/dashboard/stats/DashboardFormat.h"
#include "ui/onboarding/ConfettiView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QProcess>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Keys = CumulativeStats::Keys;

QDateTime now() {
    return QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);  // the fake clock's start
}

class MetricsViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = ModelStore::open(m_dir.filePath(QStringLiteral("default.store")),
                                       ModelSchema(QVersionNumber(1, 0, 0), {Transcription::schema()}));
        ASSERT_TRUE(opened) << opened.error().description.toStdString();
        m_store = std::move(opened.value());
        m_env.clock().setWallNow(now());
    }

    void TearDown() override { m_page.reset(); }

    ModelContext& context() { return m_store->mainContext(); }
    CumulativeStats stats() { return CumulativeStats(m_env.defaults(), m_env.clock(), QTimeZone::utc()); }

    Transcription* add(const QString& text, double seconds, const QDateTime& stamp,
                       TranscriptionStatus status = TranscriptionStatus::complete) {
        auto* entry = context().insert(std::make_unique<Transcription>(text, seconds, std::nullopt, status));
        entry->setTimestamp(stamp);
        EXPECT_TRUE(context().save());
        settle();
        return entry;
    }

    MetricsView& page() {
        if (!m_page) {
            MetricsView::Services services{
                .transcriptionState = m_env.state(),
                .context = context(),
                .defaults = m_env.defaults(),
                .clock = m_env.clock(),
                .notifications = NotificationCenter::defaultCenter(),
                .zone = QTimeZone::utc(),
                .missingPermissions = [this] { return QtFuture::makeReadyFuture(m_missing); },
                .confirm =
                    [this](QWidget*, const Confirmation& question) {
                        m_asked.push_back(question);
                        return m_answer;
                    },
                .animates = m_animates,
            };
            MetricsView::Navigation navigation{[this] { m_went << QStringLiteral("audio"); },
                                               [this] { m_went << QStringLiteral("permissions"); },
                                               [this] { m_went << QStringLiteral("history"); }};
            m_page = std::make_unique<MetricsView>(services, navigation);
            m_page->resize(950, 900);
            m_page->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
            settle();
        }
        return *m_page;
    }

    void settle() {
        FakeClock::flushQueuedWork();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void advance(double seconds) {
        m_env.clock().advanceSeconds(seconds);
        settle();
    }
    QStringList statValues() {
        QStringList values;
        for (const StatCard* card : page().statCards()) {
            values << card->value();
        }
        return values;
    }
    // The system's speech engine, which needs no model file, or no usable model at all (the model banner).
    void chooseModel(bool systemSpeech) {
        if (systemSpeech) {
            m_env.defaults().setString(QStringLiteral("SelectedTranscriptionModel"), QStringLiteral("apple-speech"));
        } else {
            m_env.defaults().remove(QStringLiteral("SelectedTranscriptionModel"));
        }
        m_env.state().loadCurrentTranscriptionModel();
        settle();
    }
    void postCreated() {
        NotificationCenter::defaultCenter().post(AppNotifications::transcriptionCreated);
        settle();
    }

    TestViewEnvironment m_env;
    QTemporaryDir m_dir;
    std::unique_ptr<ModelStore> m_store;
    std::unique_ptr<MetricsView> m_page;
    MetricsView::MissingPermissions m_missing;
    // The desktop's animations switch as the page is built.
    bool m_animates = false;
    bool m_answer = true;
    std::vector<Confirmation> m_asked;
    QStringList m_went;
};

}  // namespace

TEST_F(MetricsViewTest, AFreshInstallationInvitesAFirstDictation) {
    // Stale words and seconds without a counted dictation show as nothing.
    m_env.defaults().setValues({{Keys::totalWords, qint64{500}}, {Keys::totalRecordingTime, 80.0}});
    chooseModel(true);  // set up to dictate: nothing a banner would ask for first
    MetricsView& view = page();
    EXPECT_FALSE(view.storyCard()->showsNarrative());
    EXPECT_EQ(view.storyCard()->emptyStateTexts(),
              (QStringList{QStringLiteral("Press your hotkey to start your first transcription"),
                           QStringLiteral("Your time savings will appear here")}));
    // Averages of no dictation are not measurements of 0: a dash until there is one.
    EXPECT_EQ(statValues(), (QStringList{QStringLiteral("0"), QStringLiteral("\u2014"), QStringLiteral("\u2014")}));
    EXPECT_EQ(view.keystrokesCard()->value(), QStringLiteral("0"));
    EXPECT_EQ(view.keystrokesCard()->daysLine(), QStringLiteral("over 1 day"));
    EXPECT_FALSE(view.keystrokesCard()->resetButton()->isEnabled()) << "nothing counted to reset";
    EXPECT_FALSE(view.chartCard()->showsPlot());
    EXPECT_TRUE(view.chartCard()->placeholder()->isVisible());
    EXPECT_FALSE(view.chartCard()->showsLegend()) << "no key to lines that are not drawn";
    EXPECT_EQ(view.chartCard()->rangeText(), QStringLiteral("Last 7 days"));
    LastTranscriptionCard* last = view.lastTranscriptionCard();
    EXPECT_TRUE(last->showsPlaceholder());
    EXPECT_EQ(last->placeholderText(), QStringLiteral("Your transcriptions will appear here"));
    EXPECT_TRUE(last->timeText().isEmpty());
    EXPECT_TRUE(last->wordCountText().isEmpty());
    EXPECT_FALSE(last->copyButton()->isVisible());
}

TEST_F(MetricsViewTest, ASeededHistoryTellsItsStory) {
    // Tracked since the day before yesterday; 700 words spoken in 5 minutes over 2 dictations.
    m_env.defaults().setValues(
        {{Keys::totalTranscriptions, qint64{1234}},
         {Keys::totalWords, qint64{700}},
         {Keys::totalRecordingTime, 300.0},
         {Keys::trackingStartDate, static_cast<double>(now().addDays(-2).toMSecsSinceEpoch()) / 1000.0}});
    add(QStringLiteral("Forty seconds of words"), 40.0, now().addDays(-1));
    add(QStringLiteral("Ship the release notes  before lunch\n"), 12.0, now().addSecs(-2 * 3600));
    add(QStringLiteral("a failure text that counts nowhere"), 600.0, now().addSecs(-3600), TranscriptionStatus::failed);
    add(QString(), 0.0, now().addSecs(-60), TranscriptionStatus::pending);

    MetricsView& view = page();
    StoryCard* story = view.storyCard();
    ASSERT_TRUE(story->showsNarrative());
    EXPECT_EQ(story->wordsLine(), QStringLiteral("You've dictated 700 words"));
    EXPECT_EQ(story->typingRow()->text(), QStringLiteral("Typing would have taken you 20m 0s"));
    EXPECT_EQ(story->dictatedRow()->text(), QStringLiteral("\u2212 but instead you dictated for 5m 0s"));
    EXPECT_EQ(story->savedText(), QStringLiteral("So you saved 15m 0s"));
    EXPECT_EQ(story->factorText(), QStringLiteral("4.0\u00d7 faster than typing"));
    EXPECT_EQ(statValues(), (QStringList{QStringLiteral("1,234"), QStringLiteral("140"), QStringLiteral("0s")}));
    EXPECT_EQ(view.keystrokesCard()->value(), QStringLiteral("4,200"));
    EXPECT_EQ(view.keystrokesCard()->daysLine(), QStringLiteral("over 3 days"));
    EXPECT_TRUE(view.keystrokesCard()->resetButton()->isEnabled());

    // The chart plots the week in the series' colours, under its range and its key.
    ASSERT_TRUE(view.chartCard()->showsPlot());
    EXPECT_TRUE(view.chartCard()->showsLegend());
    EXPECT_EQ(view.chartCard()->rangeText(), QStringLiteral("Last 7 days"));
    const QImage chart = view.chartCard()->chart()->grab().toImage();
    const QColor voice = ActivityChart::voiceColour(view.palette());
    bool seen = false;
    for (int y = 0; y < chart.height() && !seen; ++y) {
        for (int x = 0; x < chart.width() && !seen; ++x) {
            const QColor pixel = chart.pixelColor(x, y);
            seen = std::abs(pixel.hue() - voice.hue()) <= 6 && pixel.saturation() > 60;
        }
    }
    EXPECT_TRUE(seen) << "the voice series is drawn in the accent colour";

    // The newest entry is the pending one: its empty text shows the placeholder.
    EXPECT_TRUE(view.lastTranscriptionCard()->showsPlaceholder());
}

TEST_F(MetricsViewTest, TheStorysFiguresGrowIntoPlaceAfterItAppears) {
    stats().record(3, 10.0);
    m_animates = true;
    MetricsView& view = page();
    StoryCard* story = view.storyCard();
    EXPECT_EQ(story->savedText(), QStringLiteral("So you saved 0s"));
    EXPECT_TRUE(story->factorText().isEmpty()) << "a factor of 0.51 is no news";
    EXPECT_FALSE(view.achievementVisible());
    EXPECT_EQ(story->revealProgress(), 0.0);
    advance(0.3);
    EXPECT_TRUE(view.achievementVisible());
    advance(1.5);
    EXPECT_DOUBLE_EQ(story->revealProgress(), 1.0);
    EXPECT_EQ(m_env.clock().pendingCount(), 0U) << "at rest the page schedules nothing";

    // With the desktop's animations off the figures are there as the page shows.
    m_page.reset();
    m_animates = false;
    EXPECT_DOUBLE_EQ(page().storyCard()->revealProgress(), 1.0);
    EXPECT_EQ(m_env.clock().pendingCount(), 0U);
}

// A figure that changes while the page is on screen counts to its new value; hidden, or with the
// desktop's animations off, it takes it at once; at rest nothing ticks.
TEST_F(MetricsViewTest, FiguresCountToTheirNewValuesOnlyWhileSeen) {
    const auto number = [](const QString& text) { return QString(text).remove(QLatin1Char(',')).toLongLong(); };
    struct Figure {
        const char* name;
        std::function<CountingFigure*(MetricsView&)> figure;
        std::function<QString(MetricsView&)> shown;
    };
    const Figure figures[] = {
        {"total", [](MetricsView& v) { return v.statCards()[0]->figure(); },
         [](MetricsView& v) { return v.statCards()[0]->value(); }},
        {"speed", [](MetricsView& v) { return v.statCards()[1]->figure(); },
         [](MetricsView& v) { return v.statCards()[1]->value(); }},
        {"keystrokes", [](MetricsView& v) { return v.keystrokesCard()->figure(); },
         [](MetricsView& v) { return v.keystrokesCard()->value(); }},
        {"words", [](MetricsView& v) { return v.storyCard()->wordFigure(); },
         [](MetricsView& v) { return v.storyCard()->wordCount(); }},
    };
    stats().record(100, 60.0);
    m_animates = true;
    MetricsView& view = page();
    advance(2.0);
    const QStringList before = {QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("600"),
                                QStringLiteral("100")};
    const QStringList after = {QStringLiteral("2"), QStringLiteral("200"), QStringLiteral("2,400"),
                               QStringLiteral("400")};
    for (std::size_t i = 0; i < std::size(figures); ++i) {
        EXPECT_EQ(figures[i].shown(view), before[static_cast<qsizetype>(i)]) << figures[i].name;
    }

    stats().record(300, 60.0);
    settle();
    advance(CountingFigure::kSeconds / 2);
    for (std::size_t i = 0; i < std::size(figures); ++i) {
        SCOPED_TRACE(figures[i].name);
        EXPECT_TRUE(figures[i].figure(view)->isCounting());
        const qint64 from = number(before[static_cast<qsizetype>(i)]);
        const qint64 to = number(after[static_cast<qsizetype>(i)]);
        const qint64 halfway = number(figures[i].shown(view));
        EXPECT_GE(halfway, from);
        EXPECT_LE(halfway, to);
        if (to - from > 2) {
            EXPECT_GT(halfway, from) << "on its way";
            EXPECT_LT(halfway, to);
        }
    }
    EXPECT_EQ(view.statCards()[2]->value(), QStringLiteral("1m 0s")) << "an unchanged figure stays";
    advance(CountingFigure::kSeconds);
    for (std::size_t i = 0; i < std::size(figures); ++i) {
        EXPECT_EQ(figures[i].shown(view), after[static_cast<qsizetype>(i)]) << figures[i].name;
        EXPECT_FALSE(figures[i].figure(view)->isCounting()) << figures[i].name;
    }
    advance(2.0);
    EXPECT_EQ(m_env.clock().pendingCount(), 0U) << "at rest nothing ticks";

    // Hidden part-way (the window minimized, another page chosen): the figures end at once.
    stats().record(100, 60.0);
    settle();
    view.hide();
    settle();
    EXPECT_EQ(view.storyCard()->wordCount(), QStringLiteral("500"));
    EXPECT_EQ(view.keystrokesCard()->value(), QStringLiteral("3,000"));
    EXPECT_EQ(m_env.clock().pendingCount(), 0U);

    // The desktop's animations off: the new values at once.
    m_page.reset();
    m_animates = false;
    MetricsView& still = page();
    stats().record(100, 60.0);
    settle();
    EXPECT_EQ(still.storyCard()->wordCount(), QStringLiteral("600"));
    EXPECT_EQ(still.statCards()[0]->value(), QStringLiteral("4"));
    EXPECT_EQ(m_env.clock().pendingCount(), 0U);
}

// The story's large figures in orange, blue and green stay readable (3:1, large type) on their box, in
// either appearance, and its words read at 4.5:1: the words line, and the quieter words of the box
// ("Typing would have taken you", "faster than typing"), measured on the drawn pixels.
TEST_F(MetricsViewTest, TheStorysFiguresAndWordsReadInBothAppearances) {
    stats().record(700, 300.0);
    for (const char* mode : {"light", "dark"}) {
        SCOPED_TRACE(mode);
        Appearance::apply(QString::fromLatin1(mode));
        m_page.reset();
        MetricsView& view = page();
        advance(2.0);
        const QImage shot = view.grab().toImage();
        StoryCard* story = view.storyCard();
        int measured = 0;
        const auto backgroundBeside = [&](QWidget* label) {
            // Just left of the figure, in the gap of its row: the box as drawn.
            const QPoint point = label->mapTo(&view, QPoint(-6, label->height() / 2));
            return shot.pixelColor(point * shot.devicePixelRatio());
        };
        for (MathRow* row : {story->typingRow(), story->dictatedRow()}) {
            auto* figure = row->findChildren<TextLabel*>().last();
            ASSERT_EQ(figure->text(), row->value());
            EXPECT_GE(contrastRatio(figure->textColour(), backgroundBeside(figure)), 3.0) << row->text().toStdString();
        }
        for (TextLabel* label : story->findChildren<TextLabel*>()) {
            if (label->text() == QStringLiteral("15m 0s")) {
                EXPECT_GE(contrastRatio(label->textColour(), backgroundBeside(label)), 3.0) << "saved";
            }
            if (label->text() == QStringLiteral("You've dictated ")) {
                const QPoint inside = label->mapTo(&view, QPoint(2, 2)) * shot.devicePixelRatio();
                EXPECT_GE(contrastRatio(label->textColour(), shot.pixelColor(inside)), 4.5) << "words line";
            }
            const QStringList quieter = {QStringLiteral("Typing would have taken you"),
                                         QStringLiteral("but instead you dictated for"), QStringLiteral("So you saved"),
                                         QStringLiteral(" faster than typing")};
            if (quieter.contains(label->text())) {
                ++measured;
                const QRect area(label->mapTo(&view, QPoint(0, 0)), label->size());
                EXPECT_GE(strongestContrastOnSurroundings(shot, imagePixels(shot, area)), 4.5)
                    << label->text().toStdString();
            }
        }
        EXPECT_EQ(measured, 4) << "every quieter line of the box was found";
    }
    Appearance::apply(QStringLiteral("light"));
}

TEST_F(MetricsViewTest, TheNewestEntryCanBeCopiedOpenedInTheHistoryAndExpanded) {
    const QString text = QStringLiteral(
        "Remind me to water the tomatoes before the heat comes back on Saturday, and "
        "to call the garage about the winter tyres, and to book the small room for "
        "Friday's review of the sidebar that feels crowded on small screens.");
    Transcription* entry = add(text, 9.0, now().addSecs(-12));
    LastTranscriptionCard* last = page().lastTranscriptionCard();
    EXPECT_EQ(last->timeText(), QStringLiteral("12 sec. ago"));
    EXPECT_EQ(last->wordCountText(), QStringLiteral("40 words"));
    EXPECT_FALSE(last->isNew()) << "the entry there when the card appears is no news";

    // A long text shows two lines; a click shows all of it, another click two lines again.
    ClampedText* shown = last->textView();
    last->resize(500, last->height());
    settle();
    EXPECT_EQ(shown->shownText().count(QLatin1Char('\n')), 1);
    QTest::mouseClick(shown, Qt::LeftButton);
    EXPECT_TRUE(last->isExpanded());
    EXPECT_GT(shown->shownText().count(QLatin1Char('\n')), 1);
    QTest::mouseClick(shown, Qt::LeftButton);
    EXPECT_FALSE(last->isExpanded());

    // View in History: the page switches first, the entry is selected a tenth of a second later.
    QVariant selected;
    NotificationCenter::defaultCenter().addObserver(AppNotifications::selectTranscriptionInHistory, last,
                                                    [&](const Notification& note) { selected = note.object; });
    QTest::mouseClick(last->viewInHistoryButton(), Qt::LeftButton);
    EXPECT_EQ(m_went, QStringList{QStringLiteral("history")});
    EXPECT_FALSE(selected.isValid());
    advance(0.1);
    EXPECT_EQ(selected.value<QUuid>(), entry->id());
}

// The age of the newest entry moves on while the card is seen, each time its words change (every second,
// then every minute), and not at all while it is hidden: the first look after it is shown again is right.
TEST_F(MetricsViewTest, TheNewestEntrysAgeMovesOnOnlyWhileSeen) {
    add(QStringLiteral("Call the garage"), 3.0, now().addSecs(-12));
    LastTranscriptionCard* last = page().lastTranscriptionCard();
    EXPECT_EQ(last->timeText(), QStringLiteral("12 sec. ago"));
    EXPECT_TRUE(last->isTimeScheduled());
    advance(1);
    EXPECT_EQ(last->timeText(), QStringLiteral("13 sec. ago"));
    advance(47);
    EXPECT_EQ(last->timeText(), QStringLiteral("1 min. ago"));
    advance(59);
    EXPECT_EQ(last->timeText(), QStringLiteral("1 min. ago")) << "a minute's words last a minute";
    advance(1);
    EXPECT_EQ(last->timeText(), QStringLiteral("2 min. ago"));

    m_page->hide();
    settle();
    EXPECT_FALSE(last->isTimeScheduled()) << "nothing waits while the page is hidden";
    advance(3600);
    m_page->show();
    settle();
    EXPECT_EQ(last->timeText(), QStringLiteral("1 hr. ago"));
    EXPECT_TRUE(last->isTimeScheduled());
}

// A failed entry holds the reason it failed: the card shows it, but counts no words of it and offers no Copy
// of it; while a retry transcribes its recording again, the card says so in its place. The retry's words are
// the entry's words again.
TEST_F(MetricsViewTest, AFailedNewestEntryShowsItsMessageButNoWordsToCountOrCopy) {
    const QString failure = QStringLiteral("Transcription Failed: The audio file could not be read.");
    Transcription* entry = add(failure, 2.9, now().addSecs(-30), TranscriptionStatus::failed);
    LastTranscriptionCard* last = page().lastTranscriptionCard();
    const struct {
        const char* name;
        TranscriptionStatus status;
        QString text;
        const char* placeholder;  // null: the text shows
        const char* words;        // null: no count
    } states[] = {
        {"failed", TranscriptionStatus::failed, failure, nullptr, nullptr},
        {"being retried", TranscriptionStatus::pending, failure, "Transcribing again…", nullptr},
        {"retried", TranscriptionStatus::complete, QStringLiteral("Add oat milk"), nullptr, "3 words"},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        entry->setText(state.text);
        entry->setTranscriptionStatus(state.status);
        ASSERT_TRUE(context().save());
        settle();
        EXPECT_EQ(last->showsPlaceholder(), state.placeholder != nullptr);
        if (state.placeholder != nullptr) {
            EXPECT_EQ(last->placeholderText(), QString::fromUtf8(state.placeholder));
        } else {
            EXPECT_EQ(last->textView()->text(), state.text);
            EXPECT_EQ(last->timeText(), QStringLiteral("30 sec. ago"));
        }
        EXPECT_EQ(last->wordCountText(), state.words != nullptr ? QString::fromUtf8(state.words) : QString());
        const bool words = state.words != nullptr;
        EXPECT_EQ(last->copyButton()->isVisibleTo(last), words);
        QGuiApplication::clipboard()->setText(QStringLiteral("the user's own"));
        last->copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), words ? state.text : QStringLiteral("the user's own"));
    }
}

// The newest entry still being transcribed has no text yet: the card says so, not that there are no
// transcriptions, and shows the text once it comes.
TEST_F(MetricsViewTest, TheNewestEntryBeingTranscribedSaysSo) {
    add(QStringLiteral("Call the garage"), 3.0, now().addSecs(-60));
    Transcription* pending = add(QString(), 4.0, now().addSecs(-2), TranscriptionStatus::pending);
    LastTranscriptionCard* last = page().lastTranscriptionCard();
    EXPECT_TRUE(last->showsPlaceholder());
    EXPECT_EQ(last->placeholderText(), QStringLiteral("Transcribing…"));

    pending->setText(QStringLiteral("Book two seats"));
    pending->setTranscriptionStatus(TranscriptionStatus::complete);
    ASSERT_TRUE(context().save());
    settle();
    EXPECT_FALSE(last->showsPlaceholder());
    EXPECT_EQ(last->wordCountText(), QStringLiteral("3 words"));
}

// The disk is full from the dictation's first save on, so the store never has its entry: the card shows
// it all the same, from its pending state to its text, marked as not saved yet until the store takes it.
TEST_F(MetricsViewTest, TheNewestEntryTheStoreNeverTookShowsMarkedUntilStored) {
    add(QStringLiteral("Call the garage"), 3.0, now().addSecs(-60));
    LastTranscriptionCard* last = page().lastTranscriptionCard();
    SqliteDatabase& database = m_store->database();
    // Even a pending entry without text needs more room than is left.
    // The padding's table takes a page of its own: made before the store is held at its size.
    ASSERT_TRUE(database.execute(QStringLiteral("CREATE TABLE padding(b BLOB)")));
    ASSERT_TRUE(database.execute(QStringLiteral(
        "CREATE TRIGGER pad AFTER INSERT ON Transcription BEGIN INSERT INTO padding VALUES (zeroblob(400000)); END")));
    ASSERT_TRUE(holdStoreAtItsSize(database));
    auto* kept = context().insert(
        std::make_unique<Transcription>(QString(), 4.0, std::nullopt, TranscriptionStatus::pending, m_env.clock()));
    kept->setTimestamp(now().addSecs(-2));
    ASSERT_FALSE(context().save().ok());
    settle();
    EXPECT_EQ(last->newestId(), kept->id());
    EXPECT_EQ(last->placeholderText(), QStringLiteral("Transcribing…"));
    EXPECT_EQ(last->timeText(), QStringLiteral("2 sec. ago · Not Saved Yet")) << "also without a text yet";

    const QString text = QStringLiteral("Book two seats for the concert on Friday. ").repeated(200).trimmed();
    kept->setText(text);
    kept->setTranscriptionStatus(TranscriptionStatus::complete);
    ASSERT_FALSE(context().save().ok());
    settle();
    EXPECT_FALSE(last->showsPlaceholder());
    EXPECT_EQ(last->textView()->text(), text);
    EXPECT_EQ(last->timeText(), QStringLiteral("2 sec. ago · Not Saved Yet"));
    EXPECT_EQ(last->wordCountText(), QStringLiteral("1600 words"));

    ASSERT_TRUE(database.execute(QStringLiteral("DROP TRIGGER pad")));
    ASSERT_TRUE(liftStoreSizeLimit(database));
    ASSERT_TRUE(context().save());
    settle();
    EXPECT_EQ(last->newestId(), kept->id());
    EXPECT_EQ(last->timeText(), QStringLiteral("2 sec. ago"));
}

// With the desktop's animations on, the newest entry unfolds and folds over a fifth of a second, and
// "Copy" and "Copied!" fade into each other; each ends where it was going, and then nothing ticks.
TEST_F(MetricsViewTest, TheNewestEntryUnfoldsAndCopiedFadesIn) {
    add(QStringLiteral("Remind me to water the tomatoes before the heat comes back on Saturday, and to call the "
                       "garage about the winter tyres, and to book the small room for the review on Friday. Then "
                       "write to the school about the trip in May, order the birthday cake for Sunday, ask the "
                       "neighbours to take in the parcel, and check the train times for the conference next "
                       "month, the early one if it still runs on weekdays.")
            .repeated(2),
        9.0, now().addSecs(-12));
    m_animates = true;
    LastTranscriptionCard* last = page().lastTranscriptionCard();
    advance(2.0);
    last->resize(420, last->height());
    settle();
    ClampedText* text = last->textView();
    const int folded = text->height();

    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_TRUE(last->isExpanded());
    EXPECT_TRUE(text->isUnfolding());
    advance(ClampedText::kUnfoldSeconds / 2);
    EXPECT_GT(text->unfolded(), 0.0);
    EXPECT_LT(text->unfolded(), 1.0);
    advance(ClampedText::kUnfoldSeconds);
    EXPECT_EQ(text->unfolded(), 1.0);
    EXPECT_GT(text->height(), folded) << "the whole text takes its room";
    QTest::mouseClick(text, Qt::LeftButton);
    advance(ClampedText::kUnfoldSeconds * 1.5);
    EXPECT_EQ(text->unfolded(), 0.0);
    EXPECT_EQ(text->height(), folded);

    QTest::mouseClick(last->copyButton(), Qt::LeftButton);
    EXPECT_EQ(last->copyButton()->text(), QStringLiteral("Copied!"));
    EXPECT_EQ(last->copyButton()->crossFade(), 0.0) << "\"Copy\" still shows as \"Copied!\" comes in";
    advance(LastTranscriptionCard::kCopiedSwapSeconds / 2);
    EXPECT_GT(last->copyButton()->crossFade(), 0.0);
    EXPECT_LT(last->copyButton()->crossFade(), 1.0);
    advance(LastTranscriptionCard::kCopiedSeconds);
    EXPECT_EQ(last->copyButton()->text(), QStringLiteral("Copy"));
    advance(LastTranscriptionCard::kCopiedSwapSeconds);
    EXPECT_EQ(last->copyButton()->crossFade(), 1.0);
    EXPECT_FALSE(last->isMoving());
    EXPECT_TRUE(last->isTimeScheduled());
    EXPECT_EQ(m_env.clock().pendingCount(), 1U) << "only the age shown waits for its words to change";

    // Hidden while unfolding: it ends unfolded at once.
    QTest::mouseClick(text, Qt::LeftButton);
    page().hide();
    EXPECT_EQ(text->unfolded(), 1.0);
    EXPECT_FALSE(last->isMoving());
}

TEST_F(MetricsViewTest, CopyPutsTheTextOnTheClipboard) {
    add(QStringLiteral("Add oat milk and lemons to the list"), 4.0, now().addSecs(-3 * 60));
    LastTranscriptionCard* last = page().lastTranscriptionCard();
    EXPECT_EQ(last->timeText(), QStringLiteral("3 min. ago"));
    QTest::mouseClick(last->copyButton(), Qt::LeftButton);
    EXPECT_EQ(last->copyButton()->text(), QStringLiteral("Copied!"));
    // Another program pastes: xclip asks us for the text through the X server while our loop runs.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    ASSERT_TRUE(waitUntil([&] { return xclip.state() == QProcess::NotRunning; }));
    EXPECT_EQ(QString::fromUtf8(xclip.readAllStandardOutput()), QStringLiteral("Add oat milk and lemons to the list"));

    // A second press within the 1.5 s: the first press's wait still ends it.
    advance(1.0);
    QTest::mouseClick(last->copyButton(), Qt::LeftButton);
    advance(0.5);
    EXPECT_EQ(last->copyButton()->text(), QStringLiteral("Copy"));
    EXPECT_FALSE(last->showsCopied());
}

TEST_F(MetricsViewTest, ANewEntryIsMarkedForTwoSeconds) {
    add(QStringLiteral("first"), 1.0, now().addSecs(-60));
    LastTranscriptionCard* last = page().lastTranscriptionCard();
    QTest::mouseClick(last->textView(), Qt::LeftButton);
    ASSERT_TRUE(last->isExpanded());

    // A dictation stores its entry pending first: that is the new one, shown as the placeholder.
    Transcription* pending = add(QString(), 0.0, now(), TranscriptionStatus::pending);
    EXPECT_TRUE(last->isNew());
    EXPECT_FALSE(last->isExpanded());
    EXPECT_TRUE(last->showsPlaceholder());
    advance(1.0);
    // Completing it changes no id: no second highlight, and the first one ends on time.
    pending->setText(QStringLiteral("second one"));
    pending->setTranscriptionStatus(TranscriptionStatus::complete);
    ASSERT_TRUE(context().save());
    settle();
    EXPECT_EQ(last->textView()->text(), QStringLiteral("second one"));
    advance(1.0);
    EXPECT_FALSE(last->isNew());
    advance(2.1);
    EXPECT_EQ(last->borderOpacity(), 0.0);
}

// The permission banner's title counts what its explanation lists: both missing, or the one that is.
TEST_F(MetricsViewTest, BannersShowWhatSetupLacks) {
    struct Case {
        bool microphone;
        bool accessibility;
        const char* title;
        const char* explanation;
    };
    const Case cases[] = {
        {false, false, "", ""},
        {true, false, "Permission Missing", "Transcription won’t work without microphone access. Click to fix."},
        // Without accessibility the words are still transcribed: what stops is typing them into apps.
        {false, true, "Permission Missing",
         "Quelvox can’t type into other apps without accessibility access. Click to fix."},
        {true, true, "Permissions Required",
         "Transcription won't work without microphone and accessibility access. Click to fix."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.explanation);
        m_missing = {c.microphone, c.accessibility};
        m_page.reset();
        MetricsView& view = page();
        const bool banner = c.microphone || c.accessibility;
        EXPECT_EQ(view.permissionBanner()->isVisible(), banner);
        if (banner) {
            EXPECT_EQ(view.permissionBanner()->title(), QString::fromUtf8(c.title));
            EXPECT_EQ(view.permissionBanner()->subtitle(), QString::fromUtf8(c.explanation));
            EXPECT_EQ(view.permissionBanner()->accessibleDescription(), QString::fromUtf8(c.explanation));
        }
    }
    // White words on the plates, at 4.5:1 from one end of the gradient to the other.
    const QImage banner = page().permissionBanner()->grab().toImage();
    const double ratio = banner.devicePixelRatio();
    for (const int x : {6, page().permissionBanner()->width() - 6}) {
        const QColor plate = banner.pixelColor(QPoint(x, page().permissionBanner()->height() - 4) * ratio);
        EXPECT_GE(contrastRatio(Qt::white, plate), 4.5) << x;
    }

    // Granted in the system's settings meanwhile: the next appearance reads it again.
    m_missing = {};
    page().hide();
    page().show();
    settle();
    EXPECT_FALSE(page().permissionBanner()->isVisible());

    m_missing = {.microphone = false, .accessibility = true};
    page().hide();
    page().show();
    settle();
    QTest::mouseClick(page().permissionBanner(), Qt::LeftButton);
    EXPECT_EQ(m_went, QStringList{QStringLiteral("permissions")});
}

// While a banner says dictation cannot work yet, the story does not invite the user to press the hotkey:
// it points at the banners, and the invitation comes back once nothing is missing.
TEST_F(MetricsViewTest, TheInvitationToDictateWaitsForTheSetupTheBannersAskFor) {
    const QString invitation = QStringLiteral("Press your hotkey to start your first transcription");
    const QString setupFirst = QStringLiteral("Finish the steps above, then press your hotkey");
    struct Case {
        const char* name;
        bool model;
        MetricsView::MissingPermissions missing;
        const QString& expected;
    };
    const Case cases[] = {
        {"all set", true, {}, invitation},
        {"no model", false, {}, setupFirst},
        {"no microphone", true, {.microphone = true, .accessibility = false}, setupFirst},
        {"no accessibility", true, {.microphone = false, .accessibility = true}, setupFirst},
        {"nothing", false, {.microphone = true, .accessibility = true}, setupFirst},
    };
    ASSERT_TRUE(m_env.state().availableModels().isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooseModel(c.model);
        m_missing = c.missing;
        m_page.reset();
        MetricsView& view = page();
        ASSERT_EQ(view.modelBanner()->isVisible() || view.permissionBanner()->isVisible(), &c.expected == &setupFirst);
        EXPECT_EQ(view.storyCard()->emptyStateTexts().value(0), c.expected);
    }

    // The model arrives while the page is shown: the invitation stands again.
    chooseModel(true);
    settle();
    EXPECT_EQ(page().storyCard()->emptyStateTexts().value(0), setupFirst) << "permissions still missing";
    m_missing = {};
    page().hide();
    page().show();
    settle();
    ASSERT_FALSE(page().permissionBanner()->isVisible());
    EXPECT_EQ(page().storyCard()->emptyStateTexts().value(0), invitation);

    // After a reset the story says when it was, banners or not.
    stats().record(2, 2.0);
    settle();
    page().performAnimatedReset();
    advance(1.0);
    chooseModel(false);
    settle();
    ASSERT_TRUE(page().modelBanner()->isVisible());
    EXPECT_EQ(page().storyCard()->emptyStateTexts().value(0), QStringLiteral("Statistics were reset today"));
}

TEST_F(MetricsViewTest, TheModelBannerLeadsToTheModelsAndItsDownload) {
    // The test controller has no model file and the system speech engine: no banner.
    ASSERT_TRUE(m_env.state().availableModels().isEmpty());
    m_env.defaults().setString(QStringLiteral("SelectedTranscriptionModel"), QStringLiteral("apple-speech"));
    m_env.state().loadCurrentTranscriptionModel();
    EXPECT_FALSE(page().modelBanner()->isVisible());

    m_env.defaults().remove(QStringLiteral("SelectedTranscriptionModel"));
    m_env.state().loadCurrentTranscriptionModel();
    settle();
    ASSERT_TRUE(page().modelBanner()->isVisible());
    EXPECT_EQ(page().modelBanner()->title(), QStringLiteral("No AI Model Downloaded"));
    QStringList posted;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (const QString& name : {AppNotifications::navigateToDestination, AppNotifications::downloadDefaultModel}) {
        center.addObserver(name, &page(), [&posted, name](const Notification& note) {
            posted << name + QLatin1Char(':') + note.object.toString();
        });
    }
    QTest::mouseClick(page().modelBanner(), Qt::LeftButton);
    EXPECT_EQ(posted,
              (QStringList{QStringLiteral("navigateToDestination:models"), QStringLiteral("downloadDefaultModel:")}));
}

// The quieter words and symbols of the page still read, measured on the drawn pixels against what is
// really behind them in both appearances: the banners' white title, softer explanation and fainter
// chevron on the gradients (the model banner's lighter top too), the chart's dates and legend and the
// meter's scale numbers on their cards. Text at 4.5:1, the chevron as a control at 3:1.
TEST_F(MetricsViewTest, TheQuieterWordsAndSymbolsReadOnWhatIsBehindThem) {
    m_missing = {.microphone = true, .accessibility = true};
    m_env.defaults().remove(QStringLiteral("SelectedTranscriptionModel"));
    m_env.state().loadCurrentTranscriptionModel();
    add(QStringLiteral("Forty seconds of words"), 40.0, now().addDays(-1));
    add(QStringLiteral("Ship the release notes"), 12.0, now().addSecs(-2 * 3600));

    // Where each case is drawn, in the page's coordinates.
    const auto onPage = [](MetricsView& view, const QWidget* widget, const QRect& rect) {
        return QRect(widget->mapTo(&view, rect.topLeft()), rect.size());
    };
    const auto chevron = [&](MetricsView& view, const SetupBanner* banner) {
        // The chevron's box at the plate's trailing end, centred on its height.
        constexpr int kBox = 14;
        const int right = banner->width() - SetupBanner::kPadding;
        return onPage(view, banner, QRect(right - kBox, (banner->height() - kBox) / 2, kBox, kBox));
    };
    const auto legendName = [&](MetricsView& view, int index) {
        const QList<LegendDot*> legend = view.chartCard()->findChildren<LegendDot*>();
        if (legend.size() <= index) {
            return QRect();
        }
        const LegendDot* dot = legend.at(index);
        const int left = static_cast<int>(LegendDot::kDotSize) + LegendDot::kSpacing;
        return onPage(view, dot, QRect(left, 0, dot->width() - left, dot->height()));
    };
    const auto meterLabel = [&](MetricsView& view, std::size_t index) {
        const VUMeterView* meter = view.inputLevelCard()->meter();
        return onPage(view, meter, meter->labelRect(index).toAlignedRect());
    };
    struct Case {
        const char* what;
        std::function<QRect(MetricsView&)> area;
        double minimum;
    };
    const Case cases[] = {
        {"model banner's title",
         [&](MetricsView& v) { return onPage(v, v.modelBanner(), v.modelBanner()->titleRect()); }, 4.5},
        {"model banner's explanation",
         [&](MetricsView& v) { return onPage(v, v.modelBanner(), v.modelBanner()->subtitleRect()); }, 4.5},
        {"model banner's chevron", [&](MetricsView& v) { return chevron(v, v.modelBanner()); }, 3.0},
        {"permission banner's title",
         [&](MetricsView& v) { return onPage(v, v.permissionBanner(), v.permissionBanner()->titleRect()); }, 4.5},
        {"permission banner's explanation",
         [&](MetricsView& v) { return onPage(v, v.permissionBanner(), v.permissionBanner()->subtitleRect()); }, 4.5},
        {"permission banner's chevron", [&](MetricsView& v) { return chevron(v, v.permissionBanner()); }, 3.0},
        {"chart's dates",
         [&](MetricsView& v) {
             // The line under the plot holds the dates alone.
             const ActivityChart* chart = v.chartCard()->chart();
             const int line = QFontMetrics(TextStyles::systemFont(ActivityChart::kLabelPixels, QFont::Medium)).height();
             return onPage(v, chart, QRect(0, chart->height() - line, chart->width(), line));
         },
         4.5},
        {"legend's first name", [&](MetricsView& v) { return legendName(v, 0); }, 4.5},
        {"legend's second name", [&](MetricsView& v) { return legendName(v, 1); }, 4.5},
        // The numbers at the top of the dial and in its red zone, clear of ticks and needle on either side.
        {"meter's -3", [&](MetricsView& v) { return meterLabel(v, 4); }, 4.5},
        {"meter's red 0", [&](MetricsView& v) { return meterLabel(v, 5); }, 4.5},
    };
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        m_page.reset();
        MetricsView& view = page();
        ASSERT_TRUE(view.modelBanner()->isVisible() && view.permissionBanner()->isVisible());
        ASSERT_TRUE(view.chartCard()->showsPlot());
        const QImage shot = view.grab().toImage();
        for (const Case& c : cases) {
            const QRect area = c.area(view);
            ASSERT_TRUE(!area.isEmpty() && view.rect().contains(area)) << c.what << " is on the page";
            EXPECT_GE(strongestContrastOnSurroundings(shot, imagePixels(shot, area)), c.minimum)
                << c.what << " in " << look;
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// The chart's legend is no smaller than the smallest text style, and it and the statistics' reset button
// grow with the desktop font, as the words around them do.
TEST(DashboardSmallParts, GrowWithTheDesktopFont) {
    const ApplicationFont restore;
    QSize designLegend;
    QSize designButton;
    for (const int pixels : {13, 16}) {
        ApplicationFont::setPixels(pixels);
        const LegendDot legend([](const QPalette& palette) { return palette.color(QPalette::Highlight); },
                               QStringLiteral("Time saved"));
        const RoundSymbolButton button(QStringLiteral("arrow.counterclockwise"),
                                       QStringLiteral("Reset all statistics"));
        EXPECT_GE(legend.sizeHint().height(), QFontMetrics(TextStyles::font(TextStyle::caption2)).height())
            << pixels << " px";
        if (pixels == 13) {
            designLegend = legend.sizeHint();
            designButton = button.sizeHint();
        } else {
            EXPECT_GT(legend.sizeHint().height(), designLegend.height());
            EXPECT_GT(button.sizeHint().height(), designButton.height());
        }
    }
}

TEST_F(MetricsViewTest, MilestonesAreCelebratedOnceEach) {
    MetricsView& view = page();
    // The first dictation's entry: nothing is counted yet.
    postCreated();
    EXPECT_EQ(view.confetti(), nullptr);
    // The second one's: the first is counted.
    stats().record(2, 1.0);
    postCreated();
    ASSERT_NE(view.confetti(), nullptr);
    EXPECT_EQ(view.lastCelebratedMilestone(), 1);
    advance(3.0);
    EXPECT_EQ(view.confetti(), nullptr);
    postCreated();
    EXPECT_EQ(view.confetti(), nullptr) << "never twice";

    // From 9 to 60 while the page was away: 50 only.
    m_env.defaults().setInteger(Keys::totalTranscriptions, 60);
    postCreated();
    EXPECT_EQ(view.lastCelebratedMilestone(), 50);
    advance(3.0);

    m_env.defaults().setValues({{Keys::totalTranscriptions, qint64{1000}}});
    postCreated();
    EXPECT_EQ(view.lastCelebratedMilestone(), 1000);
    advance(3.0);
    m_env.defaults().setInteger(Keys::totalTranscriptions, 25000);
    postCreated();
    EXPECT_EQ(view.confetti(), nullptr);
    EXPECT_EQ(view.lastCelebratedMilestone(), 1000);
}

TEST_F(MetricsViewTest, ClicksGoThroughTheConfetti) {
    stats().record(2, 1.0);
    MetricsView& view = page();
    postCreated();
    ConfettiView* confetti = view.confetti();
    ASSERT_NE(confetti, nullptr);
    InputLevelCard* card = view.inputLevelCard();
    const QPoint centre = card->mapTo(&view, card->rect().center());
    ASSERT_TRUE(confetti->geometry().contains(centre));
    QWidget* underPointer = view.childAt(centre);
    ASSERT_NE(underPointer, nullptr);
    QTest::mouseClick(underPointer, Qt::LeftButton, {}, underPointer->mapFrom(&view, centre));
    EXPECT_EQ(m_went, QStringList{QStringLiteral("audio")});
}

TEST_F(MetricsViewTest, HoverRaisesOneCardAtATime) {
    MetricsView& view = page();
    QEvent leave(QEvent::Leave);
    for (DashboardCard* card : view.findChildren<DashboardCard*>()) {
        QApplication::sendEvent(card, &leave);
    }
    EXPECT_EQ(view.hoveredCard(), std::nullopt);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(view.statCards()[1], &enter);
    EXPECT_EQ(view.hoveredCard(), QStringLiteral("Avg Speaking WPM"));
    QApplication::sendEvent(view.statCards()[1], &leave);
    QApplication::sendEvent(view.chartCard(), &enter);
    EXPECT_EQ(view.hoveredCard(), QStringLiteral("Chart"));
    QApplication::sendEvent(view.chartCard(), &leave);
    EXPECT_EQ(view.hoveredCard(), std::nullopt);
}

// The meter's caption names a running dictation in words, in red, and only while it records: not while
// its words are transcribed nor once it is over.
TEST_F(MetricsViewTest, AudioLevelSaysWhileADictationRecords) {
    MetricsView& view = page();
    InputLevelCard* card = view.inputLevelCard();
    const struct {
        RecordingState state;
        const char* caption;
    } steps[] = {
        {RecordingState::idle, "Audio Level"},         {RecordingState::recording, "Audio Level ● Recording…"},
        {RecordingState::transcribing, "Audio Level"}, {RecordingState::recording, "Audio Level ● Recording…"},
        {RecordingState::idle, "Audio Level"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.caption);
        m_env.state().setRecordingState(step.state);
        EXPECT_EQ(card->captionText(), QString::fromUtf8(step.caption));
        EXPECT_EQ(card->meter()->recordingState(), step.state);
    }
    m_env.state().setRecordingState(RecordingState::recording);
    const QList<TextLabel*> labels = card->findChildren<TextLabel*>();
    const auto recording = std::find_if(labels.begin(), labels.end(), [](const TextLabel* label) {
        return label->text().endsWith(QStringLiteral("Recording…"));
    });
    ASSERT_NE(recording, labels.end());
    EXPECT_EQ((*recording)->textColour(), QVColors::hue(QVColors::Hue::red, card->palette()));
    EXPECT_TRUE((*recording)->isVisibleTo(card));
    m_env.state().setRecordingState(RecordingState::idle);
}

TEST_F(MetricsViewTest, OnlyTheInputLevelCardLeadsSomewhere) {
    MetricsView& view = page();
    for (StatCard* card : view.statCards()) {
        QTest::mouseClick(card, Qt::LeftButton);
    }
    QTest::mouseClick(view.keystrokesCard(), Qt::LeftButton);
    QTest::mouseClick(view.chartCard(), Qt::LeftButton);
    EXPECT_TRUE(m_went.isEmpty());
    QTest::mouseClick(view.inputLevelCard(), Qt::LeftButton);
    EXPECT_EQ(m_went, QStringList{QStringLiteral("audio")});
}

TEST_F(MetricsViewTest, ResetAsksFirstThenClearsTheStatisticsWithItsAnimation) {
    stats().record(100, 30.0);
    MetricsView& view = page();
    advance(2.0);
    ASSERT_TRUE(view.achievementVisible());

    m_answer = false;
    QTest::mouseClick(view.keystrokesCard()->resetButton(), Qt::LeftButton);
    ASSERT_EQ(m_asked.size(), 1U);
    EXPECT_EQ(m_asked[0].title, QStringLiteral("Reset Statistics?"));
    EXPECT_EQ(m_asked[0].message, QStringLiteral("All your stats will be cleared and start fresh from today."));
    EXPECT_EQ(m_asked[0].destructiveButton, QStringLiteral("Reset"));
    EXPECT_EQ(view.keystrokesCard()->value(), QStringLiteral("600"));
    EXPECT_FALSE(view.isResetting());

    m_answer = true;
    QTest::mouseClick(view.keystrokesCard()->resetButton(), Qt::LeftButton);
    EXPECT_TRUE(view.isResetting());
    EXPECT_FALSE(view.achievementVisible());
    EXPECT_EQ(view.keystrokesCard()->daysLine(), QStringLiteral("over 0 days"));
    EXPECT_EQ(stats().totalTranscriptions(), 1) << "the counters go only after 0.7 s";
    advance(0.7);
    EXPECT_EQ(stats().totalTranscriptions(), 0);
    EXPECT_FALSE(view.isResetting());
    EXPECT_EQ(view.keystrokesCard()->value(), QStringLiteral("0"));
    EXPECT_EQ(view.keystrokesCard()->daysLine(), QStringLiteral("over 1 day"));
    EXPECT_FALSE(view.storyCard()->showsNarrative());
    EXPECT_EQ(statValues(), (QStringList{QStringLiteral("0"), QStringLiteral("\u2014"), QStringLiteral("\u2014")}))
        << "nothing left to average";
    advance(0.3);
    EXPECT_TRUE(view.achievementVisible());

    // The same dictation again: its averages replace the dashes, although they equal those shown before.
    stats().record(100, 30.0);
    settle();
    EXPECT_EQ(statValues(), (QStringList{QStringLiteral("1"), QStringLiteral("200"), QStringLiteral("30s")}));
}

// A reset clears the counters, not the history: the story does not invite a first transcription beside a
// week of it, and once a new dictation is counted the figures say since when they count.
TEST_F(MetricsViewTest, AfterAResetTheDashboardSaysSinceWhenItCounts) {
    add(QStringLiteral("one two three"), 6.0, now().addDays(-2));
    add(QStringLiteral("four five six seven"), 8.0, now().addDays(-1));
    stats().record(3, 6.0);
    stats().record(4, 8.0);
    // Counted as they were made, two and one days ago.
    m_env.defaults().setDouble(Keys::trackingStartDate,
                               static_cast<double>(now().addDays(-2).toMSecsSinceEpoch()) / 1000.0);
    MetricsView& view = page();
    ASSERT_TRUE(view.storyCard()->showsNarrative());
    EXPECT_TRUE(view.scopeNote().isEmpty()) << "the figures count the whole history";

    view.performAnimatedReset();
    advance(1.0);
    EXPECT_FALSE(view.storyCard()->showsNarrative());
    // Beside a chart of the week's savings, the story does not say that savings are yet to appear.
    EXPECT_EQ(view.storyCard()->emptyStateTexts(),
              (QStringList{QStringLiteral("Statistics were reset today"),
                           QStringLiteral("Statistics count again from your next dictation. The chart shows the last "
                                          "seven days of your history.")}));
    EXPECT_TRUE(view.chartCard()->showsPlot()) << "the history is untouched";
    EXPECT_TRUE(view.scopeNote().isEmpty()) << "the story says it already";
    EXPECT_FALSE(view.keystrokesCard()->resetButton()->isEnabled()) << "nothing left to reset";

    advance(24 * 3600);
    view.refresh();
    EXPECT_EQ(view.storyCard()->emptyStateTexts().value(0),
              QStringLiteral("Statistics were reset on ") + DashboardFormat::day(now().date()));

    stats().record(2, 3.0);
    add(QStringLiteral("eight nine"), 3.0, m_env.clock().wallNow());
    ASSERT_TRUE(view.storyCard()->showsNarrative());
    EXPECT_EQ(statValues().value(0), QStringLiteral("1"));
    EXPECT_TRUE(view.keystrokesCard()->resetButton()->isEnabled());
    // The counters start again with the first dictation after the reset.
    EXPECT_EQ(view.scopeNote(), QStringLiteral("Statistics count from %1, after a reset. The chart shows the last "
                                               "seven days of your history.")
                                    .arg(DashboardFormat::day(now().date().addDays(1))));

    // Once the week holds nothing older than the reset, figures and chart agree again.
    advance(7 * 24 * 3600);
    view.refresh();
    EXPECT_TRUE(view.scopeNote().isEmpty());
}

// The note stands after a reset and only then. A fresh installation's first dictation stamps the start of
// the counting seconds after its entry was saved, which once read as a reset; an installation whose
// settings an earlier version stamped that way is no reset either, until the user makes one.
TEST_F(MetricsViewTest, TheAfterAResetNoteStandsOnlyAfterAReset) {
    const QString note = QStringLiteral(
                             "Statistics count from %1, after a reset. The chart shows the last seven days of your "
                             "history.")
                             .arg(DashboardFormat::day(now().date()));
    // As the app counts a dictation: its entry saved at the stop, counted once its text is ready.
    auto dictate = [this] {
        add(QStringLiteral("hello there"), 4.0, m_env.clock().wallNow());
        advance(6.0);
        stats().record(2, 4.0);
    };
    // An earlier version's settings after its first dictation, a day ago: the start stored 6 s after it.
    auto upgraded = [this] {
        const QDateTime first = now().addDays(-1);
        add(QStringLiteral("hello there"), 4.0, first);
        m_env.defaults().setValues(
            {{Keys::totalTranscriptions, qint64{1}},
             {Keys::totalWords, qint64{2}},
             {Keys::totalRecordingTime, 4.0},
             {Keys::bootstrapped, true},
             {Keys::trackingStartDate, static_cast<double>(first.addSecs(6).toMSecsSinceEpoch()) / 1000.0}});
    };
    auto reset = [this] {
        advance(60.0);
        stats().reset();
        advance(60.0);
    };
    const struct {
        const char* name;
        std::function<void()> arrange;
        bool noted;
    } cases[] = {
        {"a fresh installation's first dictation",
         [&] {
             stats().bootstrapIfNeeded({});  // the launch over an empty history
             dictate();
         },
         false},
        {"a reset, then one dictation",
         [&] {
             Transcription* older = add(QStringLiteral("an older one"), 3.0, now().addDays(-2));
             stats().bootstrapIfNeeded({older});
             reset();
             dictate();
         },
         true},
        {"an upgraded installation", upgraded, false},
        {"an upgraded installation's next dictation",
         [&] {
             upgraded();
             dictate();
         },
         false},
        {"an upgraded installation, reset, then one dictation",
         [&] {
             upgraded();
             reset();
             dictate();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_page.reset();
        auto stored = context().fetch<Transcription>();
        ASSERT_TRUE(stored);
        for (Transcription* entry : stored.value()) {
            context().remove(entry);
        }
        ASSERT_TRUE(context().save());
        for (const QString& key :
             {Keys::totalTranscriptions, Keys::totalWords, Keys::totalRecordingTime, Keys::longestSession,
              Keys::trackingStartDate, Keys::resetDate, Keys::bootstrapped}) {
            m_env.defaults().remove(key);
        }
        m_env.clock().setWallNow(now());
        c.arrange();
        MetricsView& view = page();
        ASSERT_TRUE(view.storyCard()->showsNarrative());
        EXPECT_EQ(view.scopeNote(), c.noted ? note : QString());
    }
}

TEST_F(MetricsViewTest, TheResetHappensAlsoWhenThePageIsGoneBeforeIt) {
    stats().record(100, 30.0);
    page().performAnimatedReset();
    m_page.reset();
    advance(0.7);
    EXPECT_EQ(stats().totalTranscriptions(), 0);
    EXPECT_EQ(stats().totalWords(), 0);
}

TEST_F(MetricsViewTest, ADictationsFiguresShowOnceItIsSaved) {
    MetricsView& view = page();
    stats().record(7, 2.0);
    add(QStringLiteral("one two three four five six seven"), 2.0, now());
    EXPECT_EQ(statValues().value(0), QStringLiteral("1"));
    EXPECT_TRUE(view.storyCard()->showsNarrative());
    EXPECT_TRUE(view.chartCard()->showsPlot());
    EXPECT_EQ(view.lastTranscriptionCard()->wordCountText(), QStringLiteral("7 words"));
}

namespace {

// The chart's minutes axis: 0 and about three steps of seconds under a minute, of whole minutes (1, 2, 5
// and their tens) above, the last at or above the week's highest day, each labelled as a reader expects
// ("20s", not "19s" from a rounding). Every second day carries its date, today always.
TEST(ActivityChartAxes, MinutesStepsAndEverySecondDate) {
    struct Axis {
        double highest;
        QStringList labels;
    };
    const Axis axes[] = {
        {0.0, {"0s", "1m"}},  // no data yet: an empty minute
        {std::nan(""), {"0s", "1m"}},
        {0.2, {"0s", "5s", "10s", "15s"}},  // 12 s
        {0.5, {"0s", "10s", "20s", "30s"}},
        {0.9, {"0s", "20s", "40s", "1m"}},
        {1.5, {"0s", "1m", "2m"}},
        {7.0, {"0s", "5m", "10m"}},
        {25.0, {"0s", "10m", "20m", "30m"}},
        {140.0, {"0s", "50m", "100m", "150m"}},
    };
    for (const Axis& axis : axes) {
        QStringList labels;
        const std::vector<double> values = ActivityChart::axisValues(axis.highest);
        for (const double value : values) {
            labels << DashboardFormat::chartMinutes(value);
        }
        EXPECT_EQ(labels, axis.labels) << axis.highest;
        ASSERT_FALSE(values.empty()) << "no value on the axis for " << axis.highest;
        if (std::isfinite(axis.highest)) {
            EXPECT_GE(values.back(), axis.highest) << "the top value holds the highest day";
        }
    }

    struct Stride {
        std::size_t days;
        std::vector<std::size_t> labelled;
    };
    const Stride strides[] = {
        {7, {0, 2, 4, 6}},
        {6, {1, 3, 5}},
        {1, {0}},
        {0, {}},
    };
    for (const Stride& stride : strides) {
        EXPECT_EQ(ActivityChart::labelledDays(stride.days), stride.labelled) << stride.days << " days";
    }

    // Dates never run together: where every second one would come closer than the gap, every third or more;
    // and the week's first day keeps its date, so the axis says which days the chart shows.
    struct Spacing {
        double dayWidth;
        double dateWidth;
        std::size_t days;
        int stride;
        std::vector<std::size_t> labelled;
    };
    const Spacing spacings[] = {
        {70, 40, 7, 2, {0, 2, 4, 6}},  // a wide chart
        {25, 40, 7, 3, {0, 3, 6}},     // a larger font: "10 Mar 12 Mar" would touch
        {17, 40, 7, 6, {0, 6}},        // every fourth would leave the first day without its date
        {10, 60, 7, 7, {6}},           // never more than a week apart, today's date alone
        {17, 40, 5, 4, {0, 4}},        // a shorter span divides otherwise
    };
    for (const Spacing& spacing : spacings) {
        const int stride = ActivityChart::dateStride(spacing.dayWidth, spacing.dateWidth, spacing.days);
        EXPECT_EQ(stride, spacing.stride) << spacing.dayWidth << " / " << spacing.dateWidth;
        EXPECT_EQ(ActivityChart::labelledDays(spacing.days, stride), spacing.labelled)
            << spacing.dayWidth << " / " << spacing.dateWidth;
    }

    const QDate day(2026, 1, 5);
    EXPECT_EQ(ActivityChart::dateLabel(day, QLocale(QStringLiteral("en_GB"))), QStringLiteral("5 Jan"));
    EXPECT_EQ(ActivityChart::dateLabel(day, QLocale(QStringLiteral("en_US"))), QStringLiteral("Jan 5"));
    EXPECT_EQ(ActivityChart::dateLabel(day, QLocale(QStringLiteral("de_DE"))), QStringLiteral("5 Jan."));
    // Without a locale, as the page's other dates read there ("January 5, 2026").
    EXPECT_EQ(ActivityChart::dateLabel(day, QLocale::c()), QStringLiteral("Jan 5"));
}

}  // namespace

// A history that cannot be read (here its table is out of reach for a while) is not an empty one: the
// chart keeps its week and the card its entry, each saying it could not read; reading again clears the
// notes, and the entry shown all along is not marked new. A page opened while nothing can be read shows
// no "No activity yet" and no invitation to a first dictation.
TEST_F(MetricsViewTest, AHistoryThatCannotBeReadKeepsWhatWasShown) {
    add(QStringLiteral("Forty seconds of words"), 40.0, now().addDays(-1));
    MetricsView& view = page();
    LastTranscriptionCard* last = view.lastTranscriptionCard();
    ASSERT_TRUE(view.chartCard()->showsPlot());
    ASSERT_EQ(last->textView()->text(), QStringLiteral("Forty seconds of words"));
    SqliteProbe probe(m_dir.filePath(QStringLiteral("default.store")));

    ASSERT_TRUE(probe.execute(QStringLiteral("ALTER TABLE Transcription RENAME TO Unreachable")));
    view.refresh();
    last->refresh();
    EXPECT_TRUE(view.chartCard()->showsPlot());
    EXPECT_TRUE(view.chartCard()->showsReadFailure());
    EXPECT_EQ(last->textView()->text(), QStringLiteral("Forty seconds of words"));
    EXPECT_FALSE(last->showsPlaceholder());
    EXPECT_TRUE(last->showsReadFailure());

    ASSERT_TRUE(probe.execute(QStringLiteral("ALTER TABLE Unreachable RENAME TO Transcription")));
    view.refresh();
    last->refresh();
    EXPECT_FALSE(view.chartCard()->showsReadFailure());
    EXPECT_FALSE(last->showsReadFailure());
    EXPECT_FALSE(last->isNew()) << "the same entry flashed as a new one";

    m_page.reset();
    ASSERT_TRUE(probe.execute(QStringLiteral("ALTER TABLE Transcription RENAME TO Unreachable")));
    MetricsView& opened = page();
    EXPECT_TRUE(opened.chartCard()->showsReadFailure());
    EXPECT_FALSE(opened.chartCard()->showsPlot());
    EXPECT_TRUE(opened.chartCard()->placeholder()->isHidden());
    EXPECT_TRUE(opened.lastTranscriptionCard()->showsReadFailure());
    EXPECT_FALSE(opened.lastTranscriptionCard()->showsPlaceholder());
    ASSERT_TRUE(probe.execute(QStringLiteral("ALTER TABLE Unreachable RENAME TO Transcription")));
}

// Laid out on the page, the newest entry's folded text is as tall as its lines at every desktop font size:
// the page never squeezes it toward one line, cutting the descenders of its last line.
TEST_F(MetricsViewTest, TheNewestEntrysLinesShowWhole) {
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        ApplicationFont::setPixels(pixels);
        m_page.reset();
        add(QStringLiteral("Can we move the Thursday call to the morning? I have the dentist at eleven, so anything "
                           "before ten would work for me, or after two. Tell me which suits you."),
            9.0, now().addSecs(-120));
        ClampedText* shown = page().lastTranscriptionCard()->textView();
        settle();
        const QFontMetrics metrics(shown->font());
        const QString drawn = shown->shownText();
        const auto lines = static_cast<int>(drawn.count(QLatin1Char('\n'))) + 1;
        EXPECT_EQ(lines, 2) << pixels << " px";
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, shown->width(), 10000), Qt::AlignLeft | Qt::AlignTop, drawn);
        EXPECT_GE(shown->height(), lines * metrics.lineSpacing()) << pixels << " px";
        EXPECT_GE(shown->height(), needed.height()) << pixels << " px";
    }
}
