#include "HistoryStoreFixture.h"
#include "core/NoWordsStory.h"
#include "platform/store/SqliteDatabase.h"
#include "support/StoreSizeLimit.h"
#include "ui/history/HistoryDeletion.h"
#include "ui/history/TranscriptionListModel.h"
#include "ui/history/TranscriptionRowDelegate.h"

#include <QItemSelectionModel>

#include <set>

namespace {

class TranscriptionListModelTest : public HistoryStoreFixture {
protected:
    // What the list shows, one text per row: a header's label in brackets, else the entry's text.
    static QStringList shown(const TranscriptionListModel& model) {
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString text = model.index(row).data().toString();
            rows << (model.isHeader(row) ? u'[' + text + u']' : text);
        }
        return rows;
    }

    static void loadAll(TranscriptionListModel& model) {
        while (model.canFetchMore({})) {
            model.fetchMore({});
        }
    }

    QDateTime hoursAgo(double hours) const { return now().addMSecs(static_cast<qint64>(-hours * 3'600'000)); }
};

TEST_F(TranscriptionListModelTest, ListsNewestFirstUnderHeadersThatCannotBeSelected) {
    add(QStringLiteral("older"), hoursAgo(24 * 30));
    add(QStringLiteral("this morning"), hoursAgo(1));
    add(QStringLiteral("yesterday evening"), hoursAgo(12));
    add(QStringLiteral("in the future"), hoursAgo(-5));
    add(QStringLiteral("four days ago"), hoursAgo(24 * 4));
    save();

    TranscriptionListModel model(context(), m_clock, QTimeZone::utc());
    EXPECT_EQ(shown(model), (QStringList{"[Today]", "in the future", "this morning", "[Yesterday]", "yesterday evening",
                                         "[This Week]", "four days ago", "[Older]", "older"}));
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.loadedEntryCount(), 5);
    for (int row = 0; row < model.rowCount(); ++row) {
        EXPECT_EQ(model.flags(model.index(row)).testFlag(Qt::ItemIsSelectable), !model.isHeader(row)) << row;
    }
    const TranscriptionSummary* summary = model.summaryAt(2);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->transcriptionStatus, QStringLiteral("complete"));
    EXPECT_EQ(summary->timestamp, hoursAgo(1));
    EXPECT_EQ(model.rowOf(summary->id), 2);
    EXPECT_EQ(model.summaryAt(0), nullptr);
}

// Under "Today" and "Yesterday" a row says only its time: the header already says the day, and a full
// date under it would say it twice. Further down, where the header names no day, the row says the date.
TEST_F(TranscriptionListModelTest, RowsSayTheDateOnlyWhereTheirHeaderDoesNot) {
    add(QStringLiteral("this morning"), hoursAgo(1));
    add(QStringLiteral("yesterday evening"), hoursAgo(12));
    add(QStringLiteral("four days ago"), hoursAgo(24 * 4));
    add(QStringLiteral("last year"), hoursAgo(24 * 30));
    save();

    TranscriptionListModel model(context(), m_clock, QTimeZone::utc());
    struct Case {
        const char* text;
        const char* header;
        bool saysTheDate;
    };
    const Case cases[] = {
        {"this morning", "Today", false},
        {"yesterday evening", "Yesterday", false},
        {"four days ago", "This Week", true},
        {"last year", "Older", true},
    };
    for (const Case& c : cases) {
        int row = 0;
        while (row < model.rowCount() && (model.isHeader(row) || model.index(row).data().toString() != c.text)) {
            ++row;
        }
        ASSERT_LT(row, model.rowCount()) << c.text;
        EXPECT_EQ(HistoryGrouping::label(model.groupAt(row)), QString::fromLatin1(c.header)) << c.text;
        const TranscriptionSummary* entry = model.summaryAt(row);
        ASSERT_NE(entry, nullptr);
        const QString date = TranscriptionRowDelegate::content(*entry, model.groupAt(row)).date;
        EXPECT_FALSE(date.isEmpty()) << c.text;
        const QString year = QString::number(entry->timestamp.toLocalTime().date().year());
        EXPECT_EQ(date.contains(year), c.saysTheDate) << c.text << ": " << date.toStdString();
    }
}

// Pages continue after the last loaded entry; entries sharing its timestamp across a page boundary
// are neither skipped nor loaded twice.
TEST_F(TranscriptionListModelTest, PagesLoadOnRequestWithoutGapsOrRepeats) {
    const int total = TranscriptionListModel::kPageSize * 2 + 57;
    for (int i = 0; i < total; ++i) {
        // Runs of ten entries share one moment, so page boundaries fall inside runs.
        add(QStringLiteral("entry %1").arg(i), hoursAgo(150 + i / 10));
    }
    save();

    TranscriptionListModel model(context(), m_clock, QTimeZone::utc());
    EXPECT_EQ(model.loadedEntryCount(), TranscriptionListModel::kPageSize);
    ASSERT_TRUE(model.canFetchMore({}));
    loadAll(model);
    EXPECT_EQ(model.loadedEntryCount(), total);

    // Newest first; within one moment, in the order they were saved.
    QStringList expected{"[This Week]"};
    for (int i = 0; i < total; ++i) {
        // The week began 177 hours before now; entries 270 to 279 stand exactly at that start.
        if (i == 280) {
            expected << QStringLiteral("[Older]");
        }
        expected << QStringLiteral("entry %1").arg(i);
    }
    const QStringList rows = shown(model);
    std::set<QString> unique(rows.begin(), rows.end());
    EXPECT_EQ(unique.size(), static_cast<std::size_t>(rows.size()));
    EXPECT_EQ(rows, expected);
}

TEST_F(TranscriptionListModelTest, SearchFindsTextOnlyIgnoringCase) {
    auto* modelNamed = add(QStringLiteral("nothing here"), hoursAgo(3));
    modelNamed->setTranscriptionModelName(QStringLiteral("Hello Model"));
    add(QStringLiteral("say hello"), hoursAgo(2));
    add(QStringLiteral("single"), hoursAgo(1));
    add(QStringLiteral("ÜBER alles"), hoursAgo(4));
    save();

    TranscriptionListModel model(context(), m_clock, QTimeZone::utc());
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("HELLO"), {"[Today]", "say hello"}},
        {QStringLiteral(" "), {"[Today]", "say hello", "nothing here", "ÜBER alles"}},
        {QStringLiteral("über"), {"[Today]", "ÜBER alles"}},
        {QStringLiteral("hello "), {}},
        {QString(), {"[Today]", "single", "say hello", "nothing here", "ÜBER alles"}},
    };
    for (const auto& [search, rows] : cases) {
        model.setSearchText(search);
        EXPECT_EQ(shown(model), rows) << '"' << search.toStdString() << '"';
        EXPECT_EQ(model.isEmpty(), rows.isEmpty());
    }
}

// A dictation saves its entry while the user has another one selected: rows move with their own
// notifications, never a reset, so the selection stays on the same entry.
TEST_F(TranscriptionListModelTest, SavesUpdateRowsInPlaceAndKeepTheSelection) {
    auto* selected = add(QStringLiteral("selected"), hoursAgo(2));
    auto* lastOfYesterday = add(QStringLiteral("last of yesterday"), hoursAgo(20));
    add(QStringLiteral("older"), hoursAgo(24 * 40));
    save();

    TranscriptionListModel model(context(), m_clock, QTimeZone::utc());
    QItemSelectionModel selection(&model);
    selection.select(model.index(model.rowOf(selected->id())), QItemSelectionModel::ClearAndSelect);
    int resets = 0;
    int changed = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&changed] { ++changed; });
    const auto selectedId = [&] {
        const QModelIndexList rows = selection.selectedIndexes();
        return rows.size() == 1 ? rows[0].data(TranscriptionListModel::IdRole).toUuid() : QUuid();
    };

    m_clock.advanceSeconds(60);
    auto* pending = add(QString(), m_clock.wallNow(), TranscriptionStatus::pending);
    save();
    EXPECT_EQ(shown(model),
              (QStringList{"[Today]", "", "selected", "[Yesterday]", "last of yesterday", "[Older]", "older"}));
    EXPECT_EQ(selectedId(), selected->id());

    pending->setText(QStringLiteral("finished"));
    pending->setTranscriptionStatus(TranscriptionStatus::complete);
    save();
    EXPECT_EQ(model.summaryAt(1)->text, QStringLiteral("finished"));
    EXPECT_EQ(model.summaryAt(1)->transcriptionStatus, QStringLiteral("complete"));
    EXPECT_GE(changed, 1);

    context().remove(lastOfYesterday);
    save();
    EXPECT_EQ(shown(model), (QStringList{"[Today]", "finished", "selected", "[Older]", "older"}))
        << "a group's header goes with its last entry";
    EXPECT_EQ(selectedId(), selected->id());
    EXPECT_EQ(resets, 0);

    // With a search, an edit that stops matching takes the row out, and one that starts matching brings it in.
    model.setSearchText(QStringLiteral("fin"));
    EXPECT_EQ(shown(model), (QStringList{"[Today]", "finished"}));
    pending->setText(QStringLiteral("done"));
    selected->setText(QStringLiteral("final words"));
    save();
    EXPECT_EQ(shown(model), (QStringList{"[Today]", "final words"}));
}

// The disk fills up as a dictation's text is saved: the entry keeps the text in memory, as its detail
// shows it, and so does its row (also in a list opened afterwards), until the store takes it.
TEST_F(TranscriptionListModelTest, AnEntryTheDiskHasNoRoomForShowsTheTextItHolds) {
    add(QStringLiteral("earlier"), hoursAgo(3));
    auto* pending = add(QString(), hoursAgo(1), TranscriptionStatus::pending);
    save();
    TranscriptionListModel model(context(), m_clock, QTimeZone::utc());
    ASSERT_EQ(shown(model), (QStringList{"[Today]", "", "earlier"}));

    SqliteDatabase& database = m_store->database();
    ASSERT_TRUE(holdStoreAtItsSize(database));
    const QString text = QStringLiteral("words the disk has no room for ").repeated(400).trimmed();
    pending->setText(text);
    pending->setTranscriptionStatus(TranscriptionStatus::complete);
    const auto saved = context().save();
    ASSERT_FALSE(saved.ok());
    ASSERT_TRUE(saved.error().isDiskFull());
    EXPECT_EQ(stored(pending->id(), QStringLiteral("text")).toString(), QString()) << "the store still has none";

    EXPECT_EQ(shown(model), (QStringList{"[Today]", text, "earlier"}));
    EXPECT_EQ(model.summaryAt(1)->transcriptionStatus, QStringLiteral("complete"));
    TranscriptionListModel opened(context(), m_clock, QTimeZone::utc());
    EXPECT_EQ(shown(opened), (QStringList{"[Today]", text, "earlier"}));

    ASSERT_TRUE(liftStoreSizeLimit(database));
    save();
    EXPECT_EQ(shown(model), (QStringList{"[Today]", text, "earlier"}));
    EXPECT_EQ(stored(pending->id(), QStringLiteral("text")).toString(), text);
}

// The disk is already full when a dictation's entry is first saved: the store never had it, yet its row
// shows it with its text, marked as not saved yet (also in a list opened afterwards), until the store takes
// it, or until it goes: dropped by its dictation (a cancel), or deleted from the History page.
TEST_F(TranscriptionListModelTest, AnEntryTheStoreNeverTookIsListedMarkedUntilStoredOrGone) {
    add(QStringLiteral("earlier"), hoursAgo(3));
    const QUuid doomed = add(QStringLiteral("doomed"), hoursAgo(5))->id();
    save();
    TranscriptionListModel model(context(), m_clock, QTimeZone::utc());
    SqliteDatabase& database = m_store->database();
    const QString mark = QStringLiteral("Not Saved Yet");
    const auto markOf = [&mark](const TranscriptionListModel& list, int row) {
        const TranscriptionSummary* summary = list.summaryAt(row);
        return summary != nullptr &&
               TranscriptionRowDelegate::content(*summary, list.groupAt(row)).dateLine().endsWith(mark);
    };
    const auto keepOutOfStore = [&](const QString& text, double hours) {
        ASSERT_TRUE(holdStoreAtItsSize(database));
        add(text, hoursAgo(hours));
        const auto saved = context().save();
        ASSERT_FALSE(saved.ok());
        ASSERT_TRUE(saved.error().isDiskFull());
        ASSERT_TRUE(liftStoreSizeLimit(database));
    };

    const QString text = QStringLiteral("words the disk never had room for ").repeated(400).trimmed();
    keepOutOfStore(text, 1);
    TranscriptionListModel opened(context(), m_clock, QTimeZone::utc());
    for (const TranscriptionListModel* list : {&model, &opened}) {
        EXPECT_EQ(shown(*list), (QStringList{"[Today]", text, "earlier", "doomed"}));
        EXPECT_TRUE(markOf(*list, 1));
        EXPECT_TRUE(list->index(1).data(Qt::AccessibleTextRole).toString().contains(mark));
        EXPECT_FALSE(markOf(*list, 2)) << "a stored entry bears no mark";
        EXPECT_FALSE(list->isEmpty());
    }
    // A stored entry deleted meanwhile goes alone: the one in memory is in no row of the store, and stays.
    ASSERT_TRUE(HistoryDeletion(context(), QString()).deleteEntries({doomed}));
    EXPECT_EQ(shown(model), (QStringList{"[Today]", text, "earlier"}));

    save();
    EXPECT_EQ(shown(model), (QStringList{"[Today]", text, "earlier"})) << "stored: the same row, not a second";
    EXPECT_FALSE(markOf(model, 1));
    EXPECT_EQ(stored(model.summaryAt(1)->id, QStringLiteral("text")).toString(), text);

    struct Ending {
        const char* name;
        std::function<void(const QUuid&)> lose;
    };
    const Ending endings[] = {
        {"dropped by its dictation",
         [&](const QUuid& id) {
             for (Transcription* waiting : Transcription::neverSaved(context())) {
                 if (waiting->id() == id) {
                     context().remove(waiting);
                 }
             }
         }},
        {"deleted from the History page",
         [&](const QUuid& id) { ASSERT_EQ(HistoryDeletion(context(), QString()).deleteEntries({id}).value(), 1); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        keepOutOfStore(QStringLiteral("another dictation ").repeated(600), 0.5);
        ASSERT_EQ(model.loadedEntryCount(), 3);
        ASSERT_TRUE(markOf(model, 1));
        ending.lose(model.summaryAt(1)->id);
        EXPECT_EQ(shown(model), (QStringList{"[Today]", text, "earlier"}));
        EXPECT_TRUE(Transcription::neverSaved(context()).empty());
        EXPECT_FALSE(context().hasChanges());
    }
}

// The list reads plain values, so the context holds no record of most rows; a deletion by condition
// still takes them out of the list, headers included.
// A screen reader hears a row as it is seen: the note in place of a text that is no dictation's words, not
// the failure sentence a retry is about to replace, and not silence for an entry without text.
TEST_F(TranscriptionListModelTest, ARowIsReadOutAsItIsShown) {
    const QString failure = QStringLiteral("Transcription Failed: The recording was interrupted.");
    struct Case {
        const char* name;
        QString text;
        TranscriptionStatus status;
        QString heard;
    };
    const Case cases[] = {
        {"a transcript", QStringLiteral("Call the garage."), TranscriptionStatus::complete,
         QStringLiteral("Call the garage.")},
        {"being transcribed", QString(), TranscriptionStatus::pending, QStringLiteral("Transcribing…")},
        {"a retry under way", failure, TranscriptionStatus::pending, QStringLiteral("Transcribing again…")},
        {"no words, nothing known of its recording", QString(), TranscriptionStatus::complete,
         NoWordsStory::of(RecordingSound::unknown).text()},
        {"failed", failure, TranscriptionStatus::failed, failure},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        add(cases[i].text, hoursAgo(static_cast<double>(i + 1)), cases[i].status);
    }
    save();
    TranscriptionListModel model(context(), m_clock, QTimeZone::utc());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Row 0 is the day's header.
        EXPECT_EQ(model.index(static_cast<int>(i) + 1).data(Qt::AccessibleTextRole).toString(), cases[i].heard)
            << cases[i].name;
    }
}

TEST_F(TranscriptionListModelTest, DeletionsOfRowsWithoutRecordsLeaveTheList) {
    ModelContext writer(*m_store);
    QList<QUuid> doomed;
    for (int i = 0; i < 6; ++i) {
        auto* entry = writer.insert(std::make_unique<Transcription>(
            QStringLiteral("entry %1").arg(i), 1.0, std::nullopt, TranscriptionStatus::complete, m_clock));
        entry->setTimestamp(hoursAgo(i < 3 ? 1 + i : 30 + i));
        if (i == 1 || i >= 3) {
            doomed.push_back(entry->id());
        }
    }
    ASSERT_TRUE(writer.save());

    TranscriptionListModel model(context(), m_clock, QTimeZone::utc());
    ASSERT_EQ(shown(model), (QStringList{"[Today]", "entry 0", "entry 1", "entry 2", "[Yesterday]", "entry 3",
                                         "[This Week]", "entry 4", "entry 5"}));
    HistoryDeletion deletion(context(), QString());
    ASSERT_TRUE(deletion.deleteEntries(doomed));
    EXPECT_EQ(shown(model), (QStringList{"[Today]", "entry 0", "entry 2"}));
    EXPECT_EQ(model.loadedEntryCount(), 2);
}

}  // namespace
