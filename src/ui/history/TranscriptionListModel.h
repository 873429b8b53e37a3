#pragma once

#include "ui/history/HistoryGrouping.h"
#include "ui/history/TranscriptionSummary.h"

#include <QAbstractListModel>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <optional>
#include <vector>

class Clock;
class ModelContext;
struct ModelChanges;

// The history list: every stored entry whose text contains the search (all of them for an empty
// search), newest first, with a header row before each group of "Today", "Yesterday", "This Week"
// and "Older". Header rows cannot be selected.
//
// Entries are read as plain values a page at a time, as the view scrolls (canFetchMore/fetchMore),
// each page continuing after the last entry loaded and as large as everything loaded so far, so that a
// long history is read in a few steps. Every save to the store updates the loaded rows in place: rows
// come and go with their own insert and remove notifications and changed rows report dataChanged, so
// the view keeps its selection and scroll position through a live dictation. An entry whose values the
// store could not take yet (a full disk), also one it never took, shows those values, as its detail does,
// marked as not saved yet.
class TranscriptionListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        SummaryRole = Qt::UserRole + 1,  // TranscriptionSummary, entries only
        IsHeaderRole,                    // bool
        IdRole,                          // QUuid, entries only
    };

    // The first page: enough rows to fill the tallest list twice. Opening the page and each search measure
    // every row of it for its height (the view checks whether its last row is in sight), so it stays small.
    static constexpr int kPageSize = 60;
    // Pages grow with what is loaded up to this size: fewer steps through a long history, while what one
    // step holds in passing (every value of every row read) stays a few megabytes.
    static constexpr int kLargestPageSize = 5'000;

    TranscriptionListModel(ModelContext& context, Clock& clock, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                           QObject* parent = nullptr);

    const QString& searchText() const { return m_searchText; }
    // Used exactly as typed (not trimmed); loads the first page of the new result.
    void setSearchText(const QString& text);
    // Groups against the clock's present moment and loads the first page again.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // While held, the model offers no more rows (a view laying itself out reads no page).
    void setFetchingHeld(bool held) { m_fetchingHeld = held; }

    bool isHeader(int row) const;
    // The entry on `row`, or null for a header or a row out of range.
    const TranscriptionSummary* summaryAt(int row) const;
    // The group whose header stands above `row` (a header's own group).
    HistoryGrouping::Group groupAt(int row) const;
    // The row of a loaded entry, or -1.
    int rowOf(const QUuid& id) const;
    int loadedEntryCount() const { return m_entryCount; }
    // No entry matches the search (known once the first page is read).
    bool isEmpty() const { return m_rows.empty() && !m_hasMore; }
    // The last read of the history failed: the rows are still those read before (none when nothing could
    // be read yet), which a failed read is no reason to take away. The next reload, or the next save,
    // reads again.
    bool readFailed() const { return m_readFailed; }
    // True while the model itself moves rows; selection changes seen then are not the user's.
    bool isUpdating() const { return m_updating; }

Q_SIGNALS:
    // After every reload and refresh, for the parts of the page that follow the result as a whole.
    void contentChanged();

private:
    struct Row {
        std::optional<HistoryGrouping::Group> header;
        TranscriptionSummary entry;
        // The group an entry is listed under.
        HistoryGrouping::Group group = HistoryGrouping::Group::today;
    };

    void handleSave(const ModelChanges& changes);
    void showUnsavedEdits();
    // Shows the entry's values on its row, or puts it where it belongs, or takes it out when the search
    // no longer finds it.
    void showEntry(const TranscriptionSummary& entry);
    // A page read from the store with the entries the store never took (a full disk) that fall within it:
    // older than `before` (the loaded part's last entry, none for the first page) and, while `moreStored`,
    // no older than the page's own last entry.
    std::vector<TranscriptionSummary> withNeverSaved(std::vector<TranscriptionSummary> stored,
                                                     const std::optional<QDateTime>& before, bool moreStored) const;
    // Reads up to `count` entries, from the top or after the last one loaded.
    std::optional<std::vector<TranscriptionSummary>> readEntries(qint64 count, bool continueAfterLoaded);
    // One shared copy of a text that many entries repeat (a model's name, a status).
    std::optional<QString> shared(std::optional<QString> text);
    std::vector<Row> groupedRows(const std::vector<TranscriptionSummary>& entries,
                                 std::optional<HistoryGrouping::Group> current) const;
    HistoryGrouping grouping() const;
    bool matchesSearch(const TranscriptionSummary& entry) const;
    // The last loaded entry, or null.
    const TranscriptionSummary* lastEntry() const;
    // Puts an entry where it belongs among the loaded rows, with a header when it opens a group;
    // an entry past the loaded part is left for a later page.
    void insertEntry(const TranscriptionSummary& entry);
    // Takes out an entry, and its group's header when it was the group's last.
    void removeEntryAt(int row);
    // Takes out the loaded entries that are no longer stored.
    void removeVanishedEntries();
    void resetTo(std::vector<Row> rows);

    ModelContext& m_context;
    Clock& m_clock;
    QTimeZone m_zone;
    QString m_searchText;
    std::vector<Row> m_rows;
    int m_entryCount = 0;
    bool m_hasMore = false;
    bool m_updating = false;
    bool m_fetchingHeld = false;
    bool m_readFailed = false;
    // The day the headers were worked out for; a new day regroups everything.
    QDateTime m_groupedDay;
    QSet<QString> m_sharedTexts;
};
