/*
 * Shows the dictation history as a searchable list beside a pane that holds one entry's detail, a
 * multiple-selection message or a placeholder. The set of selected ids is the state both sides
 * share: clicks in the list, requests from elsewhere and deletions change it, and refreshPanes()
 * then works out from it and from the list model what each side shows. When code rather than the
 * user changes the set, applySelectionToList() has to copy it into the list before the panes are
 * refreshed. Deletions ask first and touch the selection only once the store has accepted them.
 * Export reads and formats the entries before it asks for a file.
 */
#include "ui/history/TranscriptionHistoryView.h"

#include "controller/TranscriptionState.h"
#include "core/AppNotifications.h"
#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "platform/base/DateFormatter.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/store/ModelContext.h"
#include "ui/common/Appearance.h"
#include "ui/common/ButtonStyle.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/common/Divider.h"
#include "ui/common/FileDialogFolder.h"
#include "ui/common/HairlineSplitter.h"
#include "ui/common/LinkOpener.h"
#include "ui/common/QVColors.h"
#include "ui/common/ReadFailureNote.h"
#include "ui/common/SearchField.h"
#include "ui/common/Symbol.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/history/HistoryDeletion.h"
#include "ui/history/HistoryExporter.h"
#include "ui/history/TranscriptionListModel.h"
#include "ui/history/TranscriptionListView.h"
#include "ui/history/TranscriptionRowDelegate.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

QUELVOX_LOGGING_CATEGORY(lcHistoryView, "HistoryView")

namespace {

constexpr int kStandardMargin = 12;
constexpr int kHeaderBottom = 8;
// Shared by the selection bar and the read-failure note, so the two strips above the list have the
// same padding.
constexpr int kSelectionBarVertical = 6;
constexpr int kEmptySpacing = 16;
constexpr int kPaneSpacing = 12;
constexpr int kLargeSymbol = 48;
constexpr int kActionsButtonWidth = 24;
constexpr int kActionsSymbolPixels = 16;

// Plain digits without the locale's group separators: 1234 gives "1234", in labels and questions
// alike.
QString number(qint64 value) {
    return QString::number(value);
}

// Blocks until the dialog is closed. Cancelling gives no path, which exportHistory() takes as a
// quiet end rather than a failure.
std::optional<QString> askForExportFile(QWidget* parent, ExportFormat format) {
    const QString folder = FileDialogFolder::startFor(FileDialogFolder::Purpose::historyExport);
    const QString filter = format == ExportFormat::txt ? QStringLiteral("Plain text (*.txt)")
                                                       : QStringLiteral("Comma-separated values (*.csv)");
    // Folder and suggested name go in as one path, so the dialog opens in that folder with the
    // name already filled in.
    QFileDialog dialog(parent, QString(), QDir(folder).filePath(HistoryExporter::suggestedFileName(format)), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the one of the chosen format.
    dialog.setDefaultSuffix(exportFormatExtension(format));
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // Remembered only after the dialog was accepted, so a cancelled export does not change where
    // the next one starts.
    FileDialogFolder::remember(FileDialogFolder::Purpose::historyExport, dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

// A failure to acknowledge, in the app's own alert.
void tellInAlert(QWidget* parent, const QString& title, const QString& message) {
    // exec() returns when the sheet is dismissed, and the pointer then destroys it, so repeated
    // failures leave no sheets behind.
    const std::unique_ptr<ConfirmationSheet> sheet(ConfirmationSheet::notice(parent, title, message));
    sheet->exec();
}

// A centred column of a large symbol and texts: the empty list, the placeholder, the multiple selection.
QWidget* centredColumn(int spacing, const std::function<void(QVBoxLayout*)>& fill) {
    // Equal stretches before and after the contents keep them in the middle of whatever height is
    // left inside the layout's margins; alignRightPane() moves that middle by changing the top
    // margin. The widget has no parent yet, so the caller must put it into a stack or layout that
    // takes it over.
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    column->setSpacing(spacing);
    column->addStretch(1);
    fill(column);
    column->addStretch(1);
    return widget;
}

}  // namespace

// Binds the view to the running application. The time zone is taken once, here, and serves both
// the list model and the dates in an export, so the two agree.
TranscriptionHistoryView::Services TranscriptionHistoryView::Services::standard(const ViewEnvironment& environment) {
    return Services{
        .context = environment.modelContext,
        .clock = environment.clock,
        .notifications = NotificationCenter::defaultCenter(),
        .recordingsDirectory = environment.transcriptionState.recordingsDirectory(),
        .zone = QTimeZone::systemTimeZone(),
        .confirm = Confirmation::ask,
        .chooseExportFile = askForExportFile,
        .showFailure = tellInAlert,
        .detail = TranscriptionDetailView::Services::standard(environment),
    };
}

TranscriptionHistoryView::TranscriptionHistoryView(const ViewEnvironment& environment, QWidget* parent)
    : TranscriptionHistoryView(Services::standard(environment), parent) {}

// The order matters. The model comes first because the left pane hands it to the list, and both
// panes exist before restyle() and the connections, whose handlers reach widgets on either side.
// The last call puts the panes into their first state, since nothing has signalled a change yet.
TranscriptionHistoryView::TranscriptionHistoryView(Services services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)) {
    m_model = new TranscriptionListModel(m_services.context, m_services.clock, m_services.zone, this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The list and the detail beside it, with a divider the user can drag within the list's limits.
    auto* splitter = new HairlineSplitter(Qt::Horizontal, this);
    splitter->addWidget(buildLeftPane());
    splitter->addWidget(buildRightPane());
    // A wider window gives its extra room to the detail; the list keeps its width until the user
    // drags the divider.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({kListIdealWidth, 10'000});
    layout->addWidget(splitter);
    restyle();

    // Rows may have come or gone, so the selected ids are matched to the rows again before the
    // panes are worked out.
    connect(m_model, &TranscriptionListModel::contentChanged, this, [this] {
        applySelectionToList();
        refreshPanes();
    });
    // A reset empties the view's own selection but not m_selectedIds, so the rows are selected
    // again from the ids.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TranscriptionHistoryView::applySelectionToList);
    // This is the selection model the list has now. Giving the list another model would create a
    // new one, and clicks would no longer arrive here unless it were connected too.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TranscriptionHistoryView::userSelectionChanged);
    m_services.notifications.addObserver(
        AppNotifications::selectTranscriptionInHistory, this, [this](const Notification& notification) {
            if (const auto id = AppNotifications::transcriptionIdToSelect(notification)) {
                selectRequested(*id);
            }
        });
    refreshPanes();
}

TranscriptionHistoryView::~TranscriptionHistoryView() = default;

// Builds the column from top to bottom: search, title with menu, selection bar, read-failure note,
// then a stack of list and empty state. The stack alone stretches, so showing the bar or the note
// moves its top edge down. Which of these parts is visible is left to refreshPanes().
QWidget* TranscriptionHistoryView::buildLeftPane() {
    auto* pane = new QWidget;
    pane->setMinimumWidth(kListMinimumWidth);
    pane->setMaximumWidth(kListMaximumWidth);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(kStandardMargin, kStandardMargin, kStandardMargin, kStandardMargin);
    m_search = new SearchField(QStringLiteral("Search transcriptions…"));
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) { m_model->setSearchText(text); });

    auto* header = new QHBoxLayout;
    header->setContentsMargins(kStandardMargin, 0, kStandardMargin, kHeaderBottom);
    header->setSpacing(6);
    auto* clock = new SymbolView(QStringLiteral("clock.fill"), TextStyle::title3);
    header->addWidget(clock);
    auto* title = new TextLabel(QStringLiteral("History"), TextStyle::title3);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    m_actionsButton = new QToolButton;
    // The symbol stands beside the title: it grows with the desktop's font as the title does.
    m_actionsButton->setFixedWidth(TextStyles::scaled(kActionsButtonWidth));
    m_actionsButton->setIconSize(
        QSize(TextStyles::scaled(kActionsSymbolPixels), TextStyles::scaled(kActionsSymbolPixels)));
    m_actionsButton->setAccessibleName(QStringLiteral("History actions"));
    m_actionsButton->setToolTip(QStringLiteral("Export and clear the history"));
    m_actionsButton->setPopupMode(QToolButton::InstantPopup);
    m_actionsButton->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }"));
    m_actions = new QMenu(m_actionsButton);
    // Filled anew each time it opens, so its items match the selection and the number of entries
    // at that moment.
    connect(m_actions, &QMenu::aboutToShow, this, &TranscriptionHistoryView::prepareActionsMenu);
    m_actionsButton->setMenu(m_actions);
    header->addWidget(m_actionsButton);
    column->addLayout(header);
    column->addWidget(new Divider);

    m_selectionBar = new QWidget;
    m_selectionBar->setAutoFillBackground(true);
    m_selectionBar->setBackgroundRole(QPalette::Base);
    auto* barColumn = new QVBoxLayout(m_selectionBar);
    barColumn->setContentsMargins(0, 0, 0, 0);
    barColumn->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(kStandardMargin, kSelectionBarVertical, kStandardMargin, kSelectionBarVertical);
    m_selectionCount = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::secondary);
    bar->addWidget(m_selectionCount);
    // The selection's one delete button is the right pane's, beside its count: a second here, for the
    // same entries, read as a second thing to delete.
    bar->addStretch(1);
    // The bar's own action is the way out of a selection: clearing it brings the list back to one entry
    // at a time, with nothing deleted.
    m_deselect = new QPushButton(QStringLiteral("Deselect"));
    m_deselect->setCursor(Qt::PointingHandCursor);
    connect(m_deselect, &QPushButton::clicked, this, [this] { setSelectedIds({}); });
    bar->addWidget(m_deselect);
    barColumn->addLayout(bar);
    barColumn->addWidget(new Divider);
    column->addWidget(m_selectionBar);

    m_list = new TranscriptionListView(m_model);
    // A view does not own its delegate; the list is given as parent so that the delegate is
    // deleted with it.
    m_list->setItemDelegate(new TranscriptionRowDelegate(m_list));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(false);
    m_list->setIndentation(0);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are measured only as they come into view, so a long history opens as fast as a short one.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setAllColumnsShowFocus(true);
    // The viewport does not fill itself, so the list needs no background of its own: a style sheet background
    // would make every paint add up the heights of all the rows above the first one shown (the background is
    // drawn at the scroll offset), which for a long history scrolled down is every row.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(
        QStringLiteral("QTreeView { outline: 0; }"
                       "QTreeView::item, QTreeView::item:selected { background: transparent; }"));
    // The filter sees key presses before the list does, which is how Delete and Backspace reach
    // deleteCommand().
    m_list->installEventFilter(this);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        const QModelIndex index = m_list->indexAt(position);
        const QUuid id = index.data(TranscriptionListModel::IdRole).toUuid();
        // A click below the last row gives an invalid index, whose data is empty and converts to a
        // null id; no menu opens then.
        if (id.isNull()) {
            return;
        }
        QMenu* menu = contextMenuFor(id, this);
        // popup() returns at once, so the menu has to outlive this handler. Without this attribute
        // every right-click would leave another menu behind as a child of the view.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The position is in the viewport's coordinates, as a scroll area reports it, not in those
        // of the list's frame.
        menu->popup(m_list->viewport()->mapToGlobal(position));
    });

    m_emptySymbol = new SymbolView(QString(), kLargeSymbol);
    m_emptySymbol->setTone(QVColors::Tone::secondary);
    m_emptyTitle = new TextLabel(QString(), TextStyle::title2);
    m_emptySubtitle = new TextLabel(QString(), TextStyle::body, QVColors::Tone::secondary);
    // The list's pane may be narrower than the sentence with a larger desktop font: it wraps, centred.
    m_emptySubtitle->setWordWrap(true);
    m_emptySubtitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_emptySubtitle->setBalancedWrap(true);
    m_emptyState = centredColumn(kEmptySpacing, [this](QVBoxLayout* empty) {
        empty->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
        empty->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
        // Added without an alignment so that it gets the full width of the pane to wrap in; its
        // text is centred by the label itself.
        empty->addWidget(m_emptySubtitle);
    });

    m_readFailure = new ReadFailureNote(QStringLiteral("Could not read the history"));
    m_readFailure->setContentsMargins(kStandardMargin, kSelectionBarVertical, kStandardMargin, kSelectionBarVertical);
    column->addWidget(m_readFailure);

    m_leftStack = new QStackedWidget;
    m_leftStack->addWidget(m_list);
    m_leftStack->addWidget(m_emptyState);
    // The stack moves when the selection bar or the read-failure note appears or goes, and
    // eventFilter() then realigns the right pane with it.
    m_leftStack->installEventFilter(this);
    column->addWidget(m_leftStack, 1);
    return pane;
}

// Only the placeholder and the multiple-selection page live here for good. The detail page is
// added and removed by showDetailFor(). The placeholder is added first and is therefore the page a
// new stack shows.
QWidget* TranscriptionHistoryView::buildRightPane() {
    m_rightStack = new QStackedWidget;
    m_placeholder = centredColumn(kPaneSpacing, [](QVBoxLayout* column) {
        auto* symbol = new SymbolView(QStringLiteral("text.bubble"), kLargeSymbol);
        symbol->setTone(QVColors::Tone::secondary);
        column->addWidget(symbol, 0, Qt::AlignHCenter);
        column->addWidget(
            new TextLabel(QStringLiteral("Select a transcription"), TextStyle::title2, QVColors::Tone::secondary), 0,
            Qt::AlignHCenter);
    });
    m_multipleText = new TextLabel(QString(), TextStyle::title2, QVColors::Tone::secondary);
    m_multipleDelete = new QPushButton;
    m_multipleDelete->setIcon(Symbol::icon(QStringLiteral("trash"), Qt::white));
    connect(m_multipleDelete, &QPushButton::clicked, this, &TranscriptionHistoryView::confirmDeleteSelected);
    m_multiple = centredColumn(kPaneSpacing, [this](QVBoxLayout* column) {
        auto* symbol = new SymbolView(QStringLiteral("checkmark.circle"), kLargeSymbol);
        symbol->setTone(QVColors::Tone::secondary);
        column->addWidget(symbol, 0, Qt::AlignHCenter);
        column->addWidget(m_multipleText, 0, Qt::AlignHCenter);
        column->addWidget(m_multipleDelete, 0, Qt::AlignHCenter);
    });
    m_rightStack->addWidget(m_placeholder);
    m_rightStack->addWidget(m_multiple);
    return m_rightStack;
}

QString TranscriptionHistoryView::searchText() const {
    return m_search->text();
}

void TranscriptionHistoryView::setSearchText(const QString& text) {
    m_search->setText(text);
}

QTreeView* TranscriptionHistoryView::list() const {
    return m_list;
}

QLabel* TranscriptionHistoryView::selectionCount() const {
    return m_selectionCount;
}

bool TranscriptionHistoryView::showsEmptyState() const {
    return m_leftStack->currentWidget() == m_emptyState;
}

bool TranscriptionHistoryView::showsReadFailure() const {
    // Asks whether the note itself was hidden. isVisible() would also be false while the window is
    // not on screen, although the read had failed.
    return !m_readFailure->isHidden();
}

QString TranscriptionHistoryView::emptyStateTitle() const {
    return m_emptyTitle->text();
}

QString TranscriptionHistoryView::emptyStateSubtitle() const {
    return m_emptySubtitle->text();
}

QString TranscriptionHistoryView::emptyStateSymbol() const {
    return m_emptySymbol->name();
}

QWidget* TranscriptionHistoryView::rightPaneWidget() const {
    return m_rightStack->currentWidget();
}

QString TranscriptionHistoryView::multipleSelectionText() const {
    return m_multipleText->text();
}

// Replaces the whole selection. The ids need not be in the list: those without a row stay in the
// set and are selected once a row for them turns up. The list is updated before the reveal, which
// scrolls only for a single id that has a row.
void TranscriptionHistoryView::setSelectedIds(const QSet<QUuid>& ids) {
    m_selectedIds = ids;
    applySelectionToList();
    revealSelectedRow();
    refreshPanes();
}

void TranscriptionHistoryView::revealSelectedRow() {
    // The entry whose detail opens beside the list is seen in it too, not left below its fold.
    if (m_selectedIds.size() != 1) {
        return;
    }
    const int row = m_model->rowOf(m_selectedIds.values().constFirst());
    if (row >= 0) {
        m_list->reveal(m_model->index(row));
    }
}

void TranscriptionHistoryView::userSelectionChanged() {
    // Changes made by applySelectionToList() or by the model's own update are not the user's.
    // Taking them over would lose ids the search hides: with three selected and one of them
    // matching, the set would shrink to one and clearing the search could not bring back the
    // others.
    if (m_applyingSelection || m_model->isUpdating()) {
        return;
    }
    QSet<QUuid> ids;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) {
        const QUuid id = index.data(TranscriptionListModel::IdRole).toUuid();
        if (!id.isNull()) {
            ids.insert(id);
        }
    }
    // A change by the user does replace the whole set, hidden ids included. With three selected
    // and one showing, a plain click on another row leaves just that row's id.
    m_selectedIds = ids;
    refreshPanes();
}

// Goes from m_selectedIds to the list, the opposite way to userSelectionChanged(), and never
// alters the ids. It covers the rows the model has read so far, which is why selectRequested()
// fetches further pages before calling it.
void TranscriptionHistoryView::applySelectionToList() {
    // The ids stay selected while the search hides them; the list shows whichever of them it holds.
    m_applyingSelection = true;
    QItemSelection selection;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const TranscriptionSummary* entry = m_model->summaryAt(row);
        if (entry != nullptr && m_selectedIds.contains(entry->id)) {
            selection.select(m_model->index(row), m_model->index(row));
        }
    }
    // The selection is collected first and set in one step that also clears the old one, so the
    // view does not pass through half-made selections.
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_applyingSelection = false;
}

// Gives the entry for the detail pane, or null unless exactly one id is selected and its entry
// fits the current search. The id stays selected in the latter case, so the detail returns when
// the search is cleared.
Transcription* TranscriptionHistoryView::singleSelectedTranscription() {
    if (m_selectedIds.size() != 1) {
        return nullptr;
    }
    Predicate predicate = Predicate::equal(QStringLiteral("id"), QVariant::fromValue(*m_selectedIds.cbegin()));
    // Without this condition the detail would stay open for an entry that the list beside it no
    // longer shows.
    if (!m_model->searchText().isEmpty()) {
        predicate = predicate && Predicate::contains(QStringLiteral("text"), m_model->searchText());
    }
    auto found = m_services.context.fetch<Transcription>({.predicate = predicate, .limit = 1});
    if (found && !found.value().empty()) {
        return found.value().front();
    }
    // A dictation the store has not taken yet (a full disk) is only in memory, and its row shows it.
    if (m_model->rowOf(*m_selectedIds.cbegin()) >= 0) {
        for (Transcription* waiting : Transcription::neverSaved(m_services.context)) {
            if (waiting->id() == *m_selectedIds.cbegin()) {
                return waiting;
            }
        }
    }
    return nullptr;
}

// Sets both sides from the selection and the model without changing either, so it can be called
// after any change and more than once. With two or more ids it leaves early, before any entry is
// fetched.
void TranscriptionHistoryView::refreshPanes() {
    // Ids hidden by the search count too. With five selected and two of them matching, the bar
    // says "5 selected", and the delete button names and deletes five.
    const qsizetype selected = m_selectedIds.size();
    const QString count = number(selected);

    m_selectionBar->setVisible(selected >= 2);
    m_selectionCount->setText(count + QStringLiteral(" selected"));

    const bool searching = !m_model->searchText().isEmpty();
    m_emptySymbol->setName(searching ? QStringLiteral("magnifyingglass") : QStringLiteral("waveform.badge.mic"));
    m_emptyTitle->setText(searching ? QStringLiteral("No Results Found") : QStringLiteral("No Transcriptions Yet"));
    m_emptySubtitle->setText(searching ? QStringLiteral("Try searching for different keywords")
                                       : QStringLiteral("Your transcriptions will appear here"));
    // A history that could not be read is not known to be empty: no "No Transcriptions Yet" then.
    m_readFailure->setVisible(m_model->readFailed());
    const bool empty = m_model->isEmpty() && !m_model->readFailed();
    m_leftStack->setCurrentWidget(empty ? m_emptyState : static_cast<QWidget*>(m_list));
    // Nothing stored: nothing to search, and every action of the menu waits for entries. A search that
    // finds nothing keeps its field, to be changed or cleared.
    const bool nothingStored = empty && !searching;
    m_search->setEnabled(!nothingStored);
    m_actionsButton->setEnabled(!nothingStored);

    if (selected >= 2) {
        m_multipleText->setText(count + QStringLiteral(" transcriptions selected"));
        m_multipleDelete->setText(QStringLiteral("Delete ") + count + QStringLiteral(" Transcriptions"));
        // Lets go of the single entry's pane, so none is kept behind this page; going back to one
        // entry builds a new pane.
        showDetailFor(nullptr);
        m_rightStack->setCurrentWidget(m_multiple);
        m_rightPane = RightPane::multipleSelection;
        return;
    }
    Transcription* single = singleSelectedTranscription();
    // Must run before the page is chosen: it creates m_detail and adds it to the stack, and a
    // stack can only switch to a widget it holds.
    showDetailFor(single);
    if (single != nullptr) {
        m_rightStack->setCurrentWidget(m_detail);
        m_rightPane = RightPane::detail;
    } else {
        // Also beside an empty list: the pane says what it is for rather than standing blank.
        m_rightStack->setCurrentWidget(m_placeholder);
        m_rightPane = RightPane::placeholder;
    }
}

void TranscriptionHistoryView::showDetailFor(Transcription* entry) {
    // One pane per entry: the same entry keeps its pane (and an edit in progress), another gets a fresh one.
    TranscriptionDetailView* current = m_detail.data();
    // The records themselves are compared, so a refresh after a new search or a store change
    // leaves the open pane alone as long as the same object is found.
    if (current != nullptr && entry != nullptr && current->record() == entry) {
        return;
    }
    if (current != nullptr) {
        m_rightStack->removeWidget(current);
        current->hide();
        // The call may come from the pane's own Delete button, by way of confirmDelete(),
        // deleteEntries() and refreshPanes(). Deleting the pane at once would destroy it while its
        // click is still being handled.
        current->deleteLater();
        // Cleared now, because the old pane exists until the event loop deletes it and would
        // otherwise still count as the current one.
        m_detail = nullptr;
    }
    if (entry == nullptr) {
        return;
    }
    const QUuid id = entry->id();
    // The callback keeps the id, not the entry, so it does not depend on the entry object when it
    // runs.
    m_detail = new TranscriptionDetailView(entry, m_services.detail, [this, id] { confirmDelete(id); });
    m_rightStack->addWidget(m_detail);
}

qint64 TranscriptionHistoryView::entryCount() {
    // A count that fails is taken as 0, leaving those in memory. Twelve stored and one waiting
    // give 13.
    const auto count = m_services.context.count<Transcription>();
    // With those waiting in memory for their first save: the list shows them, and clearing takes them too.
    return (count ? count.value() : 0) + static_cast<qint64>(Transcription::neverSaved(m_services.context).size());
}

void TranscriptionHistoryView::prepareActionsMenu() {
    m_actions->clear();
    // The whole history decides, not the search: export and clearing stay available when the
    // search finds nothing.
    const bool hasEntries = entryCount() > 0;
    const QColor secondary = QVColors::tone(QVColors::Tone::primary, palette());
    QAction* text =
        m_actions->addAction(Symbol::icon(QStringLiteral("doc.text"), secondary), QStringLiteral("Export as TXT"), this,
                             [this] { exportHistory(ExportFormat::txt); });
    QAction* csv =
        m_actions->addAction(Symbol::icon(QStringLiteral("tablecells"), secondary), QStringLiteral("Export as CSV"),
                             this, [this] { exportHistory(ExportFormat::csv); });
    text->setEnabled(hasEntries);
    csv->setEnabled(hasEntries);
    m_actions->addSeparator();
    // The same limit of two as for the selection bar; a single entry is deleted from its detail
    // pane, its context menu or the keyboard.
    if (m_selectedIds.size() >= 2) {
        m_actions->addAction(QStringLiteral("Delete ") + number(m_selectedIds.size()) + QStringLiteral(" Selected"),
                             this, &TranscriptionHistoryView::confirmDeleteSelected);
        m_actions->addSeparator();
    }
    QAction* clear =
        m_actions->addAction(QStringLiteral("Clear All History"), this, &TranscriptionHistoryView::confirmClearAll);
    clear->setEnabled(hasEntries);
}

// Acts on the entry given by its id, whatever is selected. The caller decides when the menu is
// deleted.
QMenu* TranscriptionHistoryView::contextMenuFor(const QUuid& id, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const int row = m_model->rowOf(id);
    const TranscriptionSummary* entry = m_model->summaryAt(row);
    // A copy of the text as it is when the menu is built, so Copy and Share still work if the row
    // goes away while the menu is open. With no entry for the id the text is empty and both are
    // disabled below.
    const QString text = entry != nullptr ? entry->text : QString();
    QAction* copy = menu->addAction(QStringLiteral("Copy Text"), menu, [text] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    });
    QAction* share = menu->addAction(
        Symbol::icon(QStringLiteral("square.and.arrow.up"), QVColors::tone(QVColors::Tone::primary)),
        QStringLiteral("Share"), menu, [text] { LinkOpener::open(TranscriptionDetailView::shareUrl(text)); });
    // A failed entry's text is why it failed, and one being transcribed again holds what the retry replaces:
    // neither is a dictation's words to pass on.
    const bool words = entry != nullptr && textIsTranscript(entry->transcriptionStatus);
    copy->setEnabled(words);
    share->setEnabled(words);
    menu->addSeparator();
    menu->addAction(Symbol::icon(QStringLiteral("trash"), QVColors::hue(QVColors::Hue::red)), QStringLiteral("Delete"),
                    this, [this, id] { confirmDelete(id); });
    return menu;
}

// Touches buttons of both panes, so it may run only once both have been built.
void TranscriptionHistoryView::restyle() {
    // Style sheets and symbols hold the colours of the appearance they were made in.
    m_actionsButton->setIcon(Symbol::icon(QStringLiteral("line.3.horizontal.decrease.circle"),
                                          QVColors::tone(QVColors::Tone::secondary, palette())));
    ButtonStyle::bordered(m_deselect, palette());
    ButtonStyle::prominent(m_multipleDelete, palette(), QVColors::solid(QVColors::Hue::red),
                           ButtonStyle::Size::regular);
}

void TranscriptionHistoryView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Palette events can arrive while the view is still being built. This button is the last of
    // the three that restyle() uses to be created, so once it exists the others do too.
    if (Appearance::isPaletteChange(event) && m_multipleDelete != nullptr) {
        restyle();
    }
}

bool TranscriptionHistoryView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_leftStack && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        alignRightPane();
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            deleteCommand();
            // Stops the key here, so the list does not also handle it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TranscriptionHistoryView::alignRightPane() {
    // The right pane's messages are centred in the band below the list's header, as the empty list's is,
    // so that "Select a transcription" and the selection's count stand where the empty list's words would.
    if (m_placeholder == nullptr || m_multiple == nullptr) {
        return;  // the right pane is built after the left one
    }
    // The left and right panes start at the same height in the splitter, so the stack's offset in
    // one serves as the top margin in the other. With the stack 120 pixels down, the messages are
    // centred between 120 and the bottom edge.
    const int top = m_leftStack->y();
    for (QWidget* pane : {m_placeholder, m_multiple}) {
        QMargins margins = pane->layout()->contentsMargins();
        // Margins are set only when they differ, which spares the layout a new pass on every
        // resize that leaves the top edge where it was.
        if (margins.top() != top) {
            margins.setTop(top);
            pane->layout()->setContentsMargins(margins);
        }
    }
}

// With two or more ids this includes entries the search hides, and the question gives their
// number. A single hidden entry is not found by singleSelectedTranscription(), so the key then
// does nothing.
void TranscriptionHistoryView::deleteCommand() {
    if (m_selectedIds.size() >= 2) {
        confirmDeleteSelected();
        return;
    }
    if (Transcription* single = singleSelectedTranscription()) {
        confirmDelete(single->id());
    }
}

void TranscriptionHistoryView::confirmDelete(const QUuid& id) {
    const Confirmation question{
        QStringLiteral("Delete Transcription"),
        QStringLiteral("Are you sure you want to delete this transcription? This action cannot be undone."),
        QStringLiteral("Delete")};
    if (m_services.confirm(this, question)) {
        // false: only this id leaves the selection, since the entry deleted from a context menu
        // need not be a selected one.
        deleteEntries({id}, false);
    }
}

void TranscriptionHistoryView::confirmDeleteSelected() {
    const QString count = number(m_selectedIds.size());
    const Confirmation question{QStringLiteral("Delete ") + count + QStringLiteral(" Transcriptions"),
                                QStringLiteral("Are you sure you want to delete ") + count +
                                    QStringLiteral(" transcriptions? This action cannot be undone."),
                                QStringLiteral("Delete ") + count + QStringLiteral(" Transcriptions")};
    if (m_services.confirm(this, question)) {
        deleteEntries(m_selectedIds.values(), true);
    }
}

void TranscriptionHistoryView::confirmClearAll() {
    // The number in the question is that of the whole history, also while a search shows only part
    // of it.
    const Confirmation question{QStringLiteral("Clear All History"),
                                QStringLiteral("Are you sure you want to delete all ") + number(entryCount()) +
                                    QStringLiteral(" transcriptions? This action cannot be undone."),
                                QStringLiteral("Clear All")};
    if (m_services.confirm(this, question)) {
        deleteAll();
    }
}

// Expects the user to have agreed already. On failure the selection stays as it was, so the same
// command can be given again.
void TranscriptionHistoryView::deleteEntries(const QList<QUuid>& ids, bool clearSelection) {
    HistoryDeletion deletion(m_services.context, m_services.recordingsDirectory);
    const auto deleted = deletion.deleteEntries(ids);
    if (!deleted) {
        m_services.showFailure(this, QStringLiteral("Couldn’t Delete"),
                               QStringLiteral("The history could not be changed: ") + deleted.error().description);
        return;
    }
    if (clearSelection) {
        m_selectedIds.clear();
    } else {
        // Deleting B from its context menu while A is selected leaves A selected and its detail
        // open.
        for (const QUuid& id : ids) {
            m_selectedIds.remove(id);
        }
    }
    applySelectionToList();
    refreshPanes();
}

// The confirmed end of confirmClearAll(). As with single entries, the selection is emptied only
// after the deletion succeeded.
void TranscriptionHistoryView::deleteAll() {
    HistoryDeletion deletion(m_services.context, m_services.recordingsDirectory);
    const auto deleted = deletion.deleteAll();
    if (!deleted) {
        m_services.showFailure(this, QStringLiteral("Couldn’t Clear History"),
                               QStringLiteral("The history could not be changed: ") + deleted.error().description);
        return;
    }
    m_selectedIds.clear();
    applySelectionToList();
    refreshPanes();
}

// Takes no account of the search or the selection. Reading and formatting come before the file
// dialog, so a history that cannot be read is reported without first making the user choose a
// file, and the file holds the entries as they were before the dialog opened.
void TranscriptionHistoryView::exportHistory(ExportFormat format) {
    const auto entries = HistoryExporter::allEntries(m_services.context);
    if (!entries) {
        m_services.showFailure(this, QStringLiteral("Export Failed"),
                               QStringLiteral("The history could not be read: ") + entries.error().description);
        return;
    }
    const DateFormatter dates(DateFormatter::Style::medium, DateFormatter::Style::shortStyle, QLocale(),
                              m_services.zone);
    const QByteArray contents = HistoryExporter::contents(format, entries.value(), dates);
    const std::optional<QString> path = m_services.chooseExportFile(this, format);
    if (!path || path->isEmpty()) {
        return;
    }
    // write() gives back the reason when it fails and nothing when it succeeds.
    if (const auto failure = HistoryExporter::write(contents, *path)) {
        qCWarning(lcHistoryView) << "Export failed:" << *failure;
        // Both values go into one arg() call, which replaces the two markers in a single pass.
        // With chained calls a file name that contains "%2" would be taken for the second marker.
        m_services.showFailure(
            this, QStringLiteral("Export Failed"),
            QStringLiteral("The history could not be saved to “%1”: %2").arg(QFileInfo(*path).fileName(), *failure));
        return;
    }
    qCInfo(lcHistoryView) << "Exported" << entries.value().size() << "entries as" << exportFormatExtension(format);
}

// Selects an entry named by its id and scrolls to it. Pages are fetched before the selection is
// applied and revealed, because both look only at rows already read.
void TranscriptionHistoryView::selectRequested(const QUuid& id) {
    m_selectedIds = {id};
    // Bring the entry into the list when it lies beyond the pages read so far.
    while (m_model->rowOf(id) < 0 && m_model->canFetchMore({})) {
        m_model->fetchMore({});
    }
    applySelectionToList();
    revealSelectedRow();
    refreshPanes();
}
