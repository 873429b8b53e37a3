#include "ui/history/TranscriptionListModel.h"

#include "audio/RecordingSounds.h"
#include "core/Transcription.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"
#include "ui/history/TranscriptionRowDelegate.h"

#include <QHash>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcHistoryList, "HistoryList")

namespace {

const QString kTimestamp = QStringLiteral("timestamp");

}  // namespace

TranscriptionListModel::TranscriptionListModel(ModelContext& context, Clock& clock, const QTimeZone& zone,
                                               QObject* parent)
    : QAbstractListModel(parent), m_context(context), m_clock(clock), m_zone(zone) {
    connect(&m_context, &ModelContext::didSave, this, &TranscriptionListModel::handleSave);
    connect(&m_context, &ModelContext::saveFailed, this, &TranscriptionListModel::showUnsavedEdits);
    connect(&m_context, &ModelContext::unsavedInsertionDropped, this, [this](PersistentModel* record) {
        if (record->entitySchema().name() != Transcription::schema().name()) {
            return;
        }
        if (const int row = rowOf(static_cast<Transcription*>(record)->id()); row >= 0) {
            removeEntryAt(row);
            Q_EMIT contentChanged();
        }
    });
    // What an entry without words says depends on its recording, measured after the row was first drawn.
    connect(&RecordingSounds::shared(), &RecordingSounds::soundChanged, this, [this](const QUuid& id) {
        if (const int row = rowOf(id); row >= 0) {
            const QModelIndex changed = index(row);
            Q_EMIT dataChanged(changed, changed);
        }
    });
    reload();
}

void TranscriptionListModel::setSearchText(const QString& text) {
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    reload();
}

void TranscriptionListModel::reload() {
    const auto entries = readEntries(kPageSize, false);
    if (!entries) {
        m_readFailed = true;
        Q_EMIT contentChanged();
        return;
    }
    m_readFailed = false;
    m_entryCount = 0;
    m_rows.clear();
    m_hasMore = entries->size() >= static_cast<std::size_t>(kPageSize);
    m_groupedDay = grouping().todayStart();
    resetTo(groupedRows(withNeverSaved(*entries, std::nullopt, m_hasMore), std::nullopt));
    Q_EMIT contentChanged();
}

HistoryGrouping TranscriptionListModel::grouping() const {
    return HistoryGrouping(m_clock.wallNow(), m_zone);
}

int TranscriptionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant TranscriptionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.header ? HistoryGrouping::label(*row.header) : row.entry.text;
    case Qt::AccessibleTextRole:
        if (row.header) {
            return HistoryGrouping::label(*row.header);
        }
        {
            // What the row shows: a note in place of a text that is no dictation's words (being transcribed, again
            // after a failure, or without words), read as the sighted user reads it.
            const QString shown = TranscriptionRowDelegate::content(row.entry, HistoryGrouping::Group::older)
                                      .stateWord.value_or(row.entry.text.left(200));
            return row.entry.notSavedYet ? shown + QStringLiteral(" (") + kNotSavedYetWords + u')' : shown;
        }
    case SummaryRole:
        return row.header ? QVariant() : QVariant::fromValue(row.entry);
    case IsHeaderRole:
        return row.header.has_value();
    case IdRole:
        return row.header ? QVariant() : QVariant::fromValue(row.entry.id);
    default:
        return {};
    }
}

Qt::ItemFlags TranscriptionListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return isHeader(index.row()) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool TranscriptionListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_hasMore && !m_fetchingHeld;
}

void TranscriptionListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !m_hasMore) {
        return;
    }
    if (grouping().todayStart() != m_groupedDay) {
        reload();
        return;
    }
    // Each page as large as what is loaded, up to a limit: a long history is read in a few steps.
    const qint64 size = std::clamp<qint64>(m_entryCount, kPageSize, kLargestPageSize);
    const auto entries = readEntries(size, true);
    if (!entries) {
        // Asked again on every layout otherwise; a reload or a save tries again.
        m_hasMore = false;
        m_readFailed = true;
        Q_EMIT contentChanged();
        return;
    }
    m_hasMore = static_cast<qint64>(entries->size()) >= size;
    if (entries->empty()) {
        return;
    }
    const TranscriptionSummary* last = lastEntry();
    const std::optional<HistoryGrouping::Group> current =
        last != nullptr ? std::optional(grouping().groupOf(last->timestamp)) : std::nullopt;
    const std::vector<TranscriptionSummary> page =
        withNeverSaved(*entries, last != nullptr ? std::optional(last->timestamp) : std::nullopt, m_hasMore);
    std::vector<Row> added = groupedRows(page, current);
    const int first = rowCount();
    QScopedValueRollback updating(m_updating, true);
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    m_entryCount += static_cast<int>(page.size());
    endInsertRows();
}

bool TranscriptionListModel::isHeader(int row) const {
    return row >= 0 && row < rowCount() && m_rows[static_cast<std::size_t>(row)].header.has_value();
}

const TranscriptionSummary* TranscriptionListModel::summaryAt(int row) const {
    if (row < 0 || row >= rowCount() || m_rows[static_cast<std::size_t>(row)].header) {
        return nullptr;
    }
    return &m_rows[static_cast<std::size_t>(row)].entry;
}

HistoryGrouping::Group TranscriptionListModel::groupAt(int row) const {
    if (row < 0 || row >= rowCount()) {
        return HistoryGrouping::Group::older;
    }
    const Row& at = m_rows[static_cast<std::size_t>(row)];
    return at.header ? *at.header : at.group;
}

int TranscriptionListModel::rowOf(const QUuid& id) const {
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        if (!m_rows[row].header && m_rows[row].entry.id == id) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

const TranscriptionSummary* TranscriptionListModel::lastEntry() const {
    for (auto row = m_rows.rbegin(); row != m_rows.rend(); ++row) {
        if (!row->header) {
            return &row->entry;
        }
    }
    return nullptr;
}

bool TranscriptionListModel::matchesSearch(const TranscriptionSummary& entry) const {
    return m_searchText.isEmpty() || Predicate::textContains(entry.text, m_searchText);
}

void TranscriptionListModel::handleSave(const ModelChanges& changes) {
    const QString entity = Transcription::schema().name();
    if (!changes.touches(entity)) {
        return;
    }
    // After a failed read the loaded rows may lack what was saved meanwhile: read them all again.
    if (m_readFailed || grouping().todayStart() != m_groupedDay) {
        reload();
        return;
    }
    for (PersistentModel* record : changes.removed) {
        if (record->entitySchema().name() == entity) {
            if (const int row = rowOf(static_cast<Transcription*>(record)->id()); row >= 0) {
                removeEntryAt(row);
            }
        }
    }
    if (changes.unlistedRemovals) {
        removeVanishedEntries();
    }
    for (const auto* list : {&changes.inserted, &changes.updated}) {
        for (PersistentModel* record : *list) {
            if (record->entitySchema().name() == entity) {
                showEntry(TranscriptionSummary::fromRecord(*static_cast<Transcription*>(record)));
            }
        }
    }
    Q_EMIT contentChanged();
}

void TranscriptionListModel::showUnsavedEdits() {
    // An entry the disk had no room for keeps its values in memory only; its row shows them, as the
    // detail does, rather than what the store still holds, or nothing when the store never had it.
    bool shown = false;
    for (PersistentModel* record : m_context.unsavedRecords(Transcription::schema())) {
        showEntry(TranscriptionSummary::fromRecord(*static_cast<Transcription*>(record)));
        shown = true;
    }
    if (shown) {
        Q_EMIT contentChanged();
    }
}

std::vector<TranscriptionSummary> TranscriptionListModel::withNeverSaved(std::vector<TranscriptionSummary> stored,
                                                                         const std::optional<QDateTime>& before,
                                                                         bool moreStored) const {
    // The page covers the times from the loaded part's end down to its own last entry (all the way when
    // nothing is stored further down); the entries waiting for their first save in that span join it.
    const std::optional<QDateTime> from =
        moreStored && !stored.empty() ? std::optional(stored.back().timestamp) : std::nullopt;
    for (const Transcription* waiting : Transcription::neverSaved(m_context)) {
        const TranscriptionSummary entry = TranscriptionSummary::fromRecord(*waiting);
        if ((before && entry.timestamp >= *before) || (from && entry.timestamp < *from) || !matchesSearch(entry)) {
            continue;
        }
        // Newest first; after stored entries of the same moment, as a later save would list it.
        const auto at = std::find_if(stored.begin(), stored.end(),
                                     [&entry](const TranscriptionSummary& s) { return s.timestamp < entry.timestamp; });
        stored.insert(at, entry);
    }
    return stored;
}

void TranscriptionListModel::showEntry(const TranscriptionSummary& entry) {
    const int row = rowOf(entry.id);
    if (row >= 0 && matchesSearch(entry) && m_rows[static_cast<std::size_t>(row)].entry.timestamp == entry.timestamp) {
        if (!(m_rows[static_cast<std::size_t>(row)].entry == entry)) {
            m_rows[static_cast<std::size_t>(row)].entry = entry;
            const QModelIndex changed = index(row);
            Q_EMIT dataChanged(changed, changed);
        }
        return;
    }
    if (row >= 0) {
        removeEntryAt(row);
    }
    if (matchesSearch(entry)) {
        insertEntry(entry);
    }
}

void TranscriptionListModel::insertEntry(const TranscriptionSummary& entry) {
    // Newest first; an entry saved at the same moment as loaded ones goes after them, as the store orders it.
    int before = rowCount();
    for (int row = 0; row < rowCount(); ++row) {
        const Row& candidate = m_rows[static_cast<std::size_t>(row)];
        if (!candidate.header && candidate.entry.timestamp < entry.timestamp) {
            before = row;
            break;
        }
    }
    if (before == rowCount() && m_hasMore) {
        return;  // past the loaded part: a later page brings it
    }
    const HistoryGrouping groups = grouping();
    const HistoryGrouping::Group group = groups.groupOf(entry.timestamp);
    int previous = before - 1;
    while (previous >= 0 && m_rows[static_cast<std::size_t>(previous)].header) {
        --previous;
    }
    int at = 0;
    bool needsHeader = true;
    if (previous >= 0 && groups.groupOf(m_rows[static_cast<std::size_t>(previous)].entry.timestamp) == group) {
        at = previous + 1;
        needsHeader = false;
    } else if (before < rowCount() &&
               groups.groupOf(m_rows[static_cast<std::size_t>(before)].entry.timestamp) == group) {
        // The next entry opens this group, under its header: the new one goes right below that header.
        at = before;
        needsHeader = false;
    } else {
        at = previous + 1;
    }
    std::vector<Row> added;
    if (needsHeader) {
        added.push_back(Row{group, {}, group});
    }
    added.push_back(Row{std::nullopt, entry, group});
    QScopedValueRollback updating(m_updating, true);
    beginInsertRows({}, at, at + static_cast<int>(added.size()) - 1);
    m_rows.insert(m_rows.begin() + at, added.begin(), added.end());
    ++m_entryCount;
    endInsertRows();
}

void TranscriptionListModel::removeEntryAt(int row) {
    QScopedValueRollback updating(m_updating, true);
    const bool headerAbove = row > 0 && m_rows[static_cast<std::size_t>(row - 1)].header;
    const bool groupEnds = row + 1 >= rowCount() || m_rows[static_cast<std::size_t>(row + 1)].header;
    const int first = headerAbove && groupEnds ? row - 1 : row;
    beginRemoveRows({}, first, row);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + row + 1);
    --m_entryCount;
    endRemoveRows();
}

void TranscriptionListModel::removeVanishedEntries() {
    const TranscriptionSummary* last = lastEntry();
    if (last == nullptr) {
        return;
    }
    FetchDescriptor descriptor;
    descriptor.predicate = Predicate::compare(kTimestamp, Predicate::Comparison::greaterOrEqual, last->timestamp);
    if (!m_searchText.isEmpty()) {
        descriptor.predicate = descriptor.predicate && Predicate::contains(QStringLiteral("text"), m_searchText);
    }
    const auto stored = m_context.fetchValues<Transcription>(descriptor, {QStringLiteral("id")});
    if (!stored) {
        qCWarning(lcHistoryList) << "The history cannot be read:" << stored.error().description;
        return;
    }
    QSet<QUuid> alive;
    alive.reserve(static_cast<qsizetype>(stored.value().size()));
    for (const QVariantList& values : stored.value()) {
        alive.insert(values[0].toUuid());
    }
    // Those waiting in memory for their first save are in no row of the store, and still there.
    for (const Transcription* waiting : Transcription::neverSaved(m_context)) {
        alive.insert(waiting->id());
    }
    for (int row = rowCount() - 1; row >= 0; --row) {
        const Row& candidate = m_rows[static_cast<std::size_t>(row)];
        if (!candidate.header && !alive.contains(candidate.entry.id)) {
            removeEntryAt(row);
        }
    }
}

std::optional<std::vector<TranscriptionSummary>> TranscriptionListModel::readEntries(qint64 count,
                                                                                     bool continueAfterLoaded) {
    FetchDescriptor descriptor;
    if (!m_searchText.isEmpty()) {
        descriptor.predicate = Predicate::contains(QStringLiteral("text"), m_searchText);
    }
    descriptor.sortBy = {{kTimestamp, SortDescriptor::Order::descending}};
    descriptor.limit = count;
    if (const TranscriptionSummary* last = continueAfterLoaded ? lastEntry() : nullptr) {
        // Continue from the last loaded entry by its timestamp rather than by a row offset, which would
        // count through the whole loaded part again. Entries sharing that timestamp come in the order they
        // were saved, so the ones already loaded are skipped by number.
        qint64 sameMoment = 0;
        for (auto row = m_rows.rbegin(); row != m_rows.rend(); ++row) {
            if (row->header) {
                continue;
            }
            if (row->entry.timestamp != last->timestamp) {
                break;
            }
            ++sameMoment;
        }
        descriptor.predicate =
            descriptor.predicate && Predicate::compare(kTimestamp, Predicate::Comparison::lessOrEqual, last->timestamp);
        descriptor.offset = sameMoment;
    }
    auto rows = m_context.fetchValues<Transcription>(descriptor, TranscriptionSummary::fields());
    if (!rows) {
        qCWarning(lcHistoryList) << "The history cannot be read:" << rows.error().description;
        return std::nullopt;
    }
    // Stored entries whose newer values wait in memory (the disk had no room) show those.
    QHash<QUuid, const Transcription*> unsaved;
    for (PersistentModel* record : m_context.unsavedRecords(Transcription::schema())) {
        if (record->persistentId()) {
            const auto* entry = static_cast<const Transcription*>(record);
            unsaved.insert(entry->id(), entry);
        }
    }
    std::vector<TranscriptionSummary> entries;
    entries.reserve(rows.value().size());
    for (const QVariantList& values : rows.value()) {
        TranscriptionSummary entry = TranscriptionSummary::fromValues(values);
        if (const Transcription* held = unsaved.value(entry.id)) {
            entry = TranscriptionSummary::fromRecord(*held);
        }
        entry.transcriptionModelName = shared(std::move(entry.transcriptionModelName));
        entry.transcriptionStatus = shared(std::move(entry.transcriptionStatus));
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<QString> TranscriptionListModel::shared(std::optional<QString> text) {
    // Each row read from the store brings its own copy; a long history holds a few distinct ones.
    if (!text) {
        return text;
    }
    const auto known = m_sharedTexts.constFind(*text);
    if (known != m_sharedTexts.constEnd()) {
        return *known;
    }
    m_sharedTexts.insert(*text);
    return text;
}

std::vector<TranscriptionListModel::Row> TranscriptionListModel::groupedRows(
    const std::vector<TranscriptionSummary>& entries, std::optional<HistoryGrouping::Group> current) const {
    const HistoryGrouping groups = grouping();
    std::vector<Row> rows;
    rows.reserve(entries.size() + 4);
    for (const TranscriptionSummary& entry : entries) {
        // The list is newest first, so groups only ever move on; an entry out of order (saved while the
        // clock was set back) stays in the group above rather than opening a second header of a group.
        const HistoryGrouping::Group group =
            std::max(groups.groupOf(entry.timestamp), current.value_or(HistoryGrouping::Group::today));
        if (!current || group != *current) {
            rows.push_back(Row{group, {}, group});
            current = group;
        }
        rows.push_back(Row{std::nullopt, entry, group});
    }
    return rows;
}

void TranscriptionListModel::resetTo(std::vector<Row> rows) {
    QScopedValueRollback updating(m_updating, true);
    beginResetModel();
    m_rows = std::move(rows);
    m_entryCount =
        static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return !r.header; }));
    endResetModel();
}
