/*
 * Runs the dictionary page: a header, a tab of corrections with its search, a tab of shortcuts,
 * and the sheets, alerts, import and export opened from them. Edits go to the store rather than to
 * the list; the store's didSave signal comes back through handleSave to reload, which replaces
 * m_rules and m_sections by way of takeRules, and refreshContent then works out what the list
 * shows. A large store is read over several turns of the event loop, each step carrying the
 * generation it began with and stopping once a newer reading has raised m_readGeneration. Section
 * expansion travels a like route, through the settings, handleSetting and applyExpansion.
 */
#include "ui/dictionary/WordReplacementView.h"

#include "ui/common/ConfirmationSheet.h"

#include "cleanup/DictionaryListOrdering.h"
#include "cleanup/DictionaryPackService.h"
#include "cleanup/RuleChanges.h"
#include "cleanup/WordReplacement.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/Workspace.h"
#include "platform/store/ModelChanges.h"
#include "platform/store/ModelContext.h"
#include "ui/common/Divider.h"
#include "ui/common/FileDialogFolder.h"
#include "ui/common/ReadFailureNote.h"
#include "ui/common/SearchField.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/dictionary/AddReplacementSheet.h"
#include "ui/dictionary/DictionaryEmptyState.h"
#include "ui/dictionary/DictionaryExport.h"
#include "ui/dictionary/DictionaryHeader.h"
#include "ui/dictionary/DictionaryImport.h"
#include "ui/dictionary/DictionaryPackBrowserSheet.h"
#include "ui/dictionary/DictionarySections.h"
#include "ui/dictionary/EditReplacementSheet.h"
#include "ui/dictionary/ImportProgressSheet.h"
#include "ui/dictionary/ImportTemplate.h"
#include "ui/dictionary/ReplacementListModel.h"
#include "ui/dictionary/ReplacementListView.h"
#include "ui/dictionary/ShortcutsView.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

QUELVOX_LOGGING_CATEGORY(lcDictionaryView, "WordReplacementView")

namespace {

constexpr int kTabMarginX = 16;
constexpr int kTabMarginY = 8;
constexpr int kSearchMarginX = 16;
constexpr int kSearchMarginY = 8;

const QString kJsonFilter = QStringLiteral("JSON (*.json)");

// Whether a sheet or alert is open. One that closed this turn is deleted on the next: a new one may
// open already.
bool isOpen(const QWidget* window) {
    return window != nullptr && window->isVisible();
}

// Gives the picked path, or nullopt when the dialog is cancelled. The folder is remembered only
// after a file was accepted, so cancelling leaves the earlier starting folder in place.
std::optional<QString> chooseImportWithDialog(QWidget* parent) {
    QFileDialog dialog(parent, QString(), FileDialogFolder::startFor(FileDialogFolder::Purpose::dictionaryImport),
                       kJsonFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    FileDialogFolder::remember(FileDialogFolder::Purpose::dictionaryImport, dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> chooseExportWithDialog(QWidget* parent, const QString& fileName) {
    const QString folder = FileDialogFolder::startFor(FileDialogFolder::Purpose::dictionaryExport);
    // Folder and proposed name go in as one path: the dialog opens in that folder with the name
    // already filled in.
    QFileDialog dialog(parent, QString(), QDir(folder).filePath(fileName), kJsonFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an ending gets this one, so "rules" is saved as "rules.json".
    dialog.setDefaultSuffix(QStringLiteral("json"));
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    FileDialogFolder::remember(FileDialogFolder::Purpose::dictionaryExport, dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QString WordReplacementView::tabTitle(DictionaryTab tab) {
    return tab == DictionaryTab::corrections ? QStringLiteral("Corrections") : QStringLiteral("Shortcuts");
}

// Gathers the stores and the file functions the page works with. The page reaches dialogs, the
// template folder and the file manager only through these functions, and it checks each one before
// the call, so a caller with its own Services may leave them unset.
WordReplacementView::Services WordReplacementView::Services::standard(const ViewEnvironment& environment) {
    return Services{
        .context = environment.modelContext,
        .defaults = environment.defaults,
        .clock = environment.clock,
        .chooseImportFile = chooseImportWithDialog,
        .chooseExportFile = chooseExportWithDialog,
        .templateFolder = [] { return ImportTemplate::folder(ImportTemplate::downloadFolder()); },
        .revealFile = [](const QString& path) { Workspace::revealFile(path); },
    };
}

WordReplacementView::WordReplacementView(const ViewEnvironment& environment, QWidget* parent)
    : WordReplacementView(Services::standard(environment), parent) {}

WordReplacementView::WordReplacementView(Services services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)) {
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_header = new DictionaryHeader(this);
    page->addWidget(m_header);

    m_tabs = new SegmentedPicker({tabTitle(DictionaryTab::corrections), tabTitle(DictionaryTab::shortcuts)}, 0, this);
    auto* tabRow = new QVBoxLayout;
    tabRow->setContentsMargins(kTabMarginX, kTabMarginY, kTabMarginX, kTabMarginY);
    tabRow->addWidget(m_tabs);
    page->addLayout(tabRow);
    page->addWidget(new Divider(Qt::Horizontal, this));

    m_tabStack = new QStackedWidget(this);
    // The order of the two pages is a rule: setSelectedTab takes index 0 for corrections and 1 for
    // shortcuts, in the picker and in this stack alike.
    m_tabStack->addWidget(buildCorrectionsTab());
    m_shortcuts = new ShortcutsView(m_services.context, m_tabStack);
    m_tabStack->addWidget(m_shortcuts);
    page->addWidget(m_tabStack, 1);

    connect(m_tabs, &SegmentedPicker::currentIndexChanged, this,
            [this](int index) { setSelectedTab(index == 0 ? DictionaryTab::corrections : DictionaryTab::shortcuts); });
    connect(m_header, &DictionaryHeader::packsClicked, this, &WordReplacementView::presentPackBrowser);
    connect(m_header, &DictionaryHeader::addClicked, this, &WordReplacementView::presentAddSheet);
    connect(m_header, &DictionaryHeader::addShortcutClicked, m_shortcuts, &ShortcutsView::presentAddSheet);
    connect(m_header, &DictionaryHeader::removeAllClicked, this, &WordReplacementView::confirmRemoveAll);
    connect(m_header, &DictionaryHeader::importClicked, this, &WordReplacementView::importFromChosenFile);
    connect(m_header, &DictionaryHeader::exportClicked, this, &WordReplacementView::prepareExport);
    connect(m_header, &DictionaryHeader::templateClicked, this, &WordReplacementView::downloadImportTemplate);
    connect(m_shortcuts, &ShortcutsView::saveFailed, this, &WordReplacementView::showAlert);
    connect(m_shortcuts, &ShortcutsView::emptyStateShown, m_header, &DictionaryHeader::setShortcutsEmpty);
    // The shortcuts view was built before the connection above existed, so a state it settled on
    // in its constructor was not heard; the header is told once by hand.
    m_header->setShortcutsEmpty(m_shortcuts->showsEmptyState());

    // Ctrl+N adds what the tab lists (a word replacement or a voice shortcut), wherever the focus is on the
    // page: the header's one Add of that tab.
    auto* add = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    add->setContext(Qt::WidgetWithChildrenShortcut);
    connect(add, &QShortcut::activated, this, [this] {
        if (m_selectedTab == DictionaryTab::shortcuts) {
            m_shortcuts->presentAddSheet();
        } else {
            presentAddSheet();
        }
    });

    connect(&m_services.context, &ModelContext::didSave, this, &WordReplacementView::handleSave);
    connect(&m_services.defaults, &UserDefaults::valueChanged, this, &WordReplacementView::handleSetting);
    // Comes last because a reading uses the header, the search field, the failure note and the
    // list, all of which must exist by now.
    reload();
}

WordReplacementView::~WordReplacementView() = default;

// The widgets here are made without a parent. The layouts hand them to the tab, and the caller
// puts the tab into the stack, so Qt deletes them along with the page.
QWidget* WordReplacementView::buildCorrectionsTab() {
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_search = new SearchField(QStringLiteral("Search replacements..."));
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(kSearchMarginX, kSearchMarginY, kSearchMarginX, kSearchMarginY);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    m_readFailure = new ReadFailureNote(QStringLiteral("Could not read the dictionary"));
    m_readFailure->setContentsMargins(kSearchMarginX, 0, kSearchMarginX, kSearchMarginY);
    column->addWidget(m_readFailure);
    // The results of a search are one list of rules from every section: how many there are is said above it.
    m_matchCount = new TextLabel(QString(), TextStyle::footnote, QVColors::Tone::secondary);
    m_matchCount->hide();
    auto* countRow = new QVBoxLayout;
    countRow->setContentsMargins(kSearchMarginX, 0, kSearchMarginX, 0);
    countRow->addWidget(m_matchCount);
    column->addLayout(countRow);
    // Typing starts a new set of results, so the list goes back to its top instead of keeping the
    // old scroll position.
    connect(m_search, &SearchField::textChanged, this, [this] { refreshContent(false); });

    m_contentStack = new QStackedWidget;
    m_empty = new DictionaryEmptyState;
    connect(m_empty, &DictionaryEmptyState::addClicked, this, &WordReplacementView::presentAddSheet);
    m_list = new ReplacementListView;
    connect(m_list, &ReplacementListView::toggleRequested, this, &WordReplacementView::toggleEnabled);
    connect(m_list, &ReplacementListView::deleteRequested, this, &WordReplacementView::deleteReplacement);
    connect(m_list, &ReplacementListView::editRequested, this, &WordReplacementView::presentEditSheet);
    // The click changes the stored setting and not the list, which toggle is not given. The
    // section opens or closes when valueChanged reaches handleSetting.
    connect(m_list, &ReplacementListView::sectionClicked, this,
            [this](const QString& key) { DictionarySections::toggle(key, m_services.defaults); });
    m_contentStack->addWidget(m_empty);
    m_contentStack->addWidget(m_list);
    column->addWidget(m_contentStack, 1);
    return tab;
}

QString WordReplacementView::matchCountText() const {
    // isVisibleTo leaves aside whether the page itself is on screen, so the count can be asked for
    // before the page is shown. isVisible would be false then.
    return m_matchCount->isVisibleTo(this) ? m_matchCount->text() : QString();
}

QString WordReplacementView::searchText() const {
    return m_search->text();
}

void WordReplacementView::setSearchText(const QString& text) {
    m_search->setText(text);
}

// Keeps the chosen tab, the picker, the stack and the header in step; Ctrl+N reads m_selectedTab.
// It serves both a click on the picker and a call from code, and after a click it sets the picker
// to the index it already has.
void WordReplacementView::setSelectedTab(DictionaryTab tab) {
    m_selectedTab = tab;
    const int index = tab == DictionaryTab::corrections ? 0 : 1;
    m_tabs->setCurrentIndex(index);
    m_tabStack->setCurrentIndex(index);
    m_header->setShowsShortcuts(tab == DictionaryTab::shortcuts);
}

// Read off the widgets themselves rather than kept in a field, so the answer cannot drift from
// what refreshContent last put on show.
WordReplacementView::Content WordReplacementView::content() const {
    if (m_contentStack->currentWidget() == m_empty) {
        return Content::emptyState;
    }
    return m_list->listModel()->isGrouped() ? Content::groupedSections : Content::flatList;
}

void WordReplacementView::reload() {
    // A reading under way is left behind (what it would bring is older than what this one reads), so that
    // no two readings take turns of the event loop at once.
    const quint64 generation = ++m_readGeneration;
    // Both go before the size is even known. A position left over from an abandoned reading would
    // make the next one start partway through the store and miss the rules before it.
    m_reading.reset();
    m_readAfter.reset();
    const auto stored = m_services.context.count<WordReplacement>();
    // A count that fails does not end the reading: it goes on to the whole fetch below, and a
    // failure there is what gets reported.
    if (stored && stored.value() > kReadAtOnceRules) {
        m_reading.emplace();
        m_reading->reserve(static_cast<std::size_t>(stored.value()));
        if (m_rules.empty()) {
            // Not "no replacements yet" while they are on their way: the list, empty for the moment.
            m_contentStack->setCurrentWidget(m_list);
        }
        // The first piece on a turn of its own too: the page that is being opened shows meanwhile.
        QTimer::singleShot(0, this, [this, generation] { readNextPiece(generation); });
        return;
    }
    // The id settles the order of rules with the same trigger, so they do not change places
    // between readings. inTriggerOrder has to sort the same way, or a list would be ordered
    // differently once it grows past kReadAtOnceRules.
    auto fetched = m_services.context.fetch<WordReplacement>(
        {.sortBy = {{QStringLiteral("originalText")}, {QStringLiteral("id")}}});
    showRead(fetched ? std::optional(std::move(fetched.value())) : std::nullopt,
             fetched ? QString() : fetched.error().description);
}

// Reads one piece, merges it into m_reading and books the next turn. The check at the top drops a
// turn that was booked before reload started a newer reading, since that one has its own m_reading
// and its own position.
void WordReplacementView::readNextPiece(quint64 generation) {
    if (generation != m_readGeneration || !m_reading) {
        return;
    }
    // In the store's own order, from the last rule read, which costs it nothing to go on from; put in
    // trigger order here, the order a whole read is sorted in, piece by piece.
    auto piece =
        m_services.context.fetch<WordReplacement>({.limit = kReadPieceRules, .afterPersistentId = m_readAfter});
    if (!piece) {
        // The pieces read so far are thrown away rather than shown as if they were the whole
        // dictionary. m_rules still holds the last complete reading.
        m_reading.reset();
        showRead(std::nullopt, piece.error().description);
        return;
    }
    // A store whose size is an exact multiple of kReadPieceRules ends with an empty piece, which
    // has no last rule to go on from. Being shorter than the limit, it ends the reading below.
    if (!piece.value().empty()) {
        m_readAfter = piece.value().back()->persistentId();
    }
    // The trigger is kept beside its rule, so that sorting this piece and merging all later ones
    // compare stored strings instead of asking the rule each time.
    std::vector<TriggerOrdered> sorted;
    sorted.reserve(piece.value().size());
    for (WordReplacement* rule : piece.value()) {
        sorted.push_back({rule->originalText(), rule});
    }
    std::sort(sorted.begin(), sorted.end(), &WordReplacementView::inTriggerOrder);
    // Kept as an index and not as an iterator, because the insert may move the vector's memory.
    // With a, d already read and b, c arriving, middle is 2, and merging the two sorted halves
    // gives a, b, c, d.
    const auto middle = static_cast<std::ptrdiff_t>(m_reading->size());
    m_reading->insert(m_reading->end(), std::make_move_iterator(sorted.begin()), std::make_move_iterator(sorted.end()));
    std::inplace_merge(m_reading->begin(), m_reading->begin() + middle, m_reading->end(),
                       &WordReplacementView::inTriggerOrder);
    // A piece shorter than the limit means the store has no more rules after it.
    if (static_cast<qint64>(piece.value().size()) < kReadPieceRules) {
        // The sections on the next turn and the list on the one after: over tens of thousands of rules
        // each is a turn's worth of work on its own.
        QTimer::singleShot(0, this, [this, generation] { groupRead(generation); });
        return;
    }
    // The next piece on the next turn of the event loop: the page answers the user in between.
    QTimer::singleShot(0, this, [this, generation] { readNextPiece(generation); });
}

// Sorts by trigger, then by the id's text. Two rules for "teh" thus have a fixed order, whichever
// pieces they arrive in. Both the sort and the merge in readNextPiece must use this one order,
// since a merge needs halves sorted by the same rule.
bool WordReplacementView::inTriggerOrder(const TriggerOrdered& lhs, const TriggerOrdered& rhs) {
    if (lhs.trigger != rhs.trigger) {
        return DictionaryListOrdering::storedTextLess(lhs.trigger, rhs.trigger);
    }
    return lhs.rule->id().toString(QUuid::WithoutBraces) < rhs.rule->id().toString(QUuid::WithoutBraces);
}

// Turns the merged reading into what the page shows, in turns chained by zero timers. Each turn
// asks again whether the reading still counts, because a save may have called reload in between.
void WordReplacementView::groupRead(quint64 generation) {
    if (generation != m_readGeneration || !m_reading) {
        return;
    }
    // Over tens of thousands of rules each step below is a turn's worth of work on its own: the rules by
    // kind, then their sections, then the list. The reading stays under way until the list shows them: a
    // change saved meanwhile starts a reading of its own, and this one then shows nothing.
    auto read = std::make_shared<std::vector<WordReplacement*>>();
    read->reserve(m_reading->size());
    for (const TriggerOrdered& entry : *m_reading) {
        read->push_back(entry.rule);
    }
    // Emptied but not reset: m_reading must still hold a value, since stillReading takes that as
    // the sign that the reading goes on. A reset here would stop each step below.
    m_reading->clear();
    // Made once per process from the packs' files; a turn of its own the first time.
    DictionaryPackService::originalTextToPackLookup();
    // Captures by value, because the timers call it after this method has returned. The generation
    // tells this reading from a newer one, which would have an m_reading of its own.
    const auto stillReading = [this, generation] { return generation == m_readGeneration && m_reading; };
    QTimer::singleShot(0, this, [this, read, stillReading] {
        if (!stillReading()) {
            return;
        }
        // Rules and kinds are held by shared pointers, so the nested lambdas hand on the same
        // vectors without copying tens of thousands of entries.
        auto kinds = std::make_shared<DictionaryListOrdering::Kinds>(DictionaryListOrdering::byKind(*read));
        QTimer::singleShot(0, this, [this, read, kinds, stillReading] {
            if (!stillReading()) {
                return;
            }
            // From here m_rules and m_sections are the new ones, while the list keeps its earlier
            // rows until refreshContent runs, normally on the next turn.
            takeRules(std::move(*read), std::move(*kinds));
            QTimer::singleShot(0, this, [this, stillReading] {
                if (!stillReading()) {
                    return;
                }
                // The reading ends only now, just before its result is shown, so until this point
                // a newer reload can still take its place.
                m_reading.reset();
                m_readFailure->setVisible(false);
                refreshContent(true);
            });
        });
    });
}

void WordReplacementView::takeRules(std::vector<WordReplacement*> rules) {
    // A statement of its own, since byKind must see the rules before they are moved away. Inside
    // the call below, the order in which the two arguments are evaluated would not be fixed.
    DictionaryListOrdering::Kinds kinds = DictionaryListOrdering::byKind(rules);
    takeRules(std::move(rules), std::move(kinds));
}

// The one place where m_rules and what is derived from it are replaced, for small and large
// readings alike, so the three fields always speak of the same reading.
void WordReplacementView::takeRules(std::vector<WordReplacement*> rules, DictionaryListOrdering::Kinds kinds) {
    m_rules = std::move(rules);
    // Worked out once per reading, not at every keystroke of a search: a search lists its results with
    // the sections they come from.
    m_sections = DictionarySections::grouped(std::move(kinds), DictionaryPackService::originalTextToPackLookup(),
                                             DictionarySections::Expansion::read(m_services.defaults));
    // The map is keyed by the rule pointers of the reading before, so it cannot serve the new one.
    // sectionTitles builds it again when a search first needs it.
    m_groups.reset();
}

// No value means the reading failed; an empty vector means it succeeded and the dictionary is
// empty. Only the second replaces the rules, and the failure note is shown or hidden to match.
void WordReplacementView::showRead(std::optional<std::vector<WordReplacement*>> rules, const QString& failure) {
    if (rules) {
        takeRules(std::move(*rules));
    } else {
        // The page shows what it could read before rather than an empty dictionary it is not sure of.
        qCWarning(lcDictionaryView) << "Could not read the dictionary:" << failure;
    }
    m_readFailure->setVisible(!rules);
    refreshContent(true);
}

// Builds the list anew from m_rules, m_sections, the search text and the expansion settings,
// without reading the store. Readings pass true, so a saved change does not make the list jump;
// typing in the search passes false.
void WordReplacementView::refreshContent(bool keepScroll) {
    // m_rules holds the shortcuts as well, so this tells the header about the whole dictionary.
    // What the corrections tab shows is decided separately just below.
    m_header->setHasRules(!m_rules.empty());
    m_matchCount->hide();
    if (!DictionarySections::hasCorrections(m_rules)) {
        m_contentStack->setCurrentWidget(m_empty);
        // The hidden list is emptied too, so that it does not keep pointers to rules from an
        // earlier reading.
        m_list->listModel()->setFlat({});
        return;
    }
    m_contentStack->setCurrentWidget(m_list);
    QScrollBar* scroll = m_list->verticalScrollBar();
    // Taken before the model gets its new rows, since replacing them can change the scroll
    // position.
    const int position = scroll->value();
    const QString search = searchText();
    if (search.isEmpty()) {
        // A copy, because the model takes over what it is given while m_sections is needed again
        // when the search is cleared. The expansion is read afresh: applyExpansion passes over
        // changes made while results are listed, and they are picked up here.
        std::vector<DictionarySection> sections = m_sections;
        const auto expansion = DictionarySections::Expansion::read(m_services.defaults);
        for (DictionarySection& section : sections) {
            section.isExpanded = expansion.isExpanded(section.key);
        }
        m_list->listModel()->setGrouped(std::move(sections));
    } else {
        // Searches all the rules rather than the visible rows, so matches inside collapsed
        // sections are found as well.
        std::vector<WordReplacement*> found = DictionarySections::filtered(m_rules, search);
        // A search that finds nothing leaves the list empty, without a word.
        m_matchCount->setText(
            found.size() == 1
                ? QStringLiteral("1 match")
                : QStringLiteral("%1 matches").arg(QLocale().toString(static_cast<qlonglong>(found.size()))));
        m_matchCount->setVisible(!found.empty());
        m_list->listModel()->setFlat(std::move(found), sectionTitles());
    }
    if (keepScroll) {
        // The rows are laid out now, so that the scroll range is there to take the old position.
        m_list->doItemsLayout();
        scroll->setValue(position);
    } else {
        scroll->setValue(0);
    }
}

// Maps each rule to the title of its section for the search results. It is built at the first
// search after a reading and shared from then on, so further keystrokes cost nothing here;
// takeRules drops it.
std::shared_ptr<const ReplacementListModel::Groups> WordReplacementView::sectionTitles() {
    if (m_groups) {
        return m_groups;
    }
    // Each result says which section it comes from: "go lang" from a pack and "gonna" of the user's own
    // read alike otherwise.
    auto groups = std::make_shared<ReplacementListModel::Groups>();
    groups->reserve(static_cast<qsizetype>(m_rules.size()));
    // Shortcuts are titled by their source; the other rules get the title of the section that
    // lists them, in the loop below.
    for (const WordReplacement* rule : m_rules) {
        if (rule->source() == WordReplacement::Source::shortcut) {
            groups->insert(rule, QStringLiteral("Shortcuts"));
        }
    }
    for (const DictionarySection& section : m_sections) {
        for (const WordReplacement* rule : section.rules) {
            groups->insert(rule, section.title);
        }
    }
    m_groups = std::move(groups);
    return m_groups;
}

// Brings the sections on show in line with the stored settings, touching only those that differ,
// so that a click on one section animates that one alone. Search results have no sections to open
// and are left as they are.
void WordReplacementView::applyExpansion() {
    ReplacementListModel* model = m_list->listModel();
    if (!model->isGrouped()) {
        return;
    }
    const auto expansion = DictionarySections::Expansion::read(m_services.defaults);
    // The keys are collected first because setExpanded changes the model, whose sections must not
    // be altered while the loop walks over them.
    QStringList changed;
    for (const DictionarySection& section : model->sections()) {
        if (section.isExpanded != expansion.isExpanded(section.key)) {
            changed.push_back(section.key);
        }
    }
    for (const QString& key : changed) {
        model->setExpanded(key, expansion.isExpanded(key));
        m_list->animateReveal(key);
    }
}

void WordReplacementView::handleSave(const ModelChanges& changes) {
    // Saves that do not concern rules are passed over, since a reload would throw away a reading
    // under way and start again from the first rule.
    if (changes.touches(WordReplacement::schema().name())) {
        reload();
    }
}

void WordReplacementView::handleSetting(const QString& key) {
    if (DictionarySections::isExpansionSetting(key)) {
        applyExpansion();
    }
}

// Stores the opposite of the rule's present state. On success nothing more is done here, as the
// save itself leads to a reload. A rule that was deleted since its row was drawn is ignored.
void WordReplacementView::toggleEnabled(WordReplacement* rule) {
    if (rule == nullptr || rule->isDeleted()) {
        return;
    }
    RuleChanges changes(m_services.context);
    changes.setEnabled(rule, !rule->isEnabled());
    if (const auto saved = changes.save(); !saved) {
        // With nothing saved there is no reload to redraw the row, so the list is asked to paint
        // its switches again.
        m_list->viewport()->update();
        reportSaveFailure(saved.error().description);
    }
}

void WordReplacementView::deleteReplacement(WordReplacement* rule) {
    if (rule == nullptr || rule->isDeleted()) {
        return;
    }
    // The rule is named by its id, and its pointer is not used again after this call. The row goes
    // with the reload that follows the save.
    if (const auto deleted = RuleChanges::deleteRule(m_services.context, rule->id()); !deleted) {
        reportSaveFailure(deleted.error().description);
    }
}

void WordReplacementView::removeAllReplacements() {
    // Given only the store, so neither the search text nor the selected tab narrows what is
    // deleted.
    if (const auto deleted = RuleChanges::deleteAllRules(m_services.context); !deleted) {
        reportSaveFailure(deleted.error().description);
    } else {
        qCInfo(lcDictionaryView) << "Removed all" << deleted.value() << "rules";
    }
}

void WordReplacementView::presentAddSheet() {
    if (isOpen(m_addSheet.data())) {
        return;
    }
    auto* sheet = new AddReplacementSheet(m_services.context, this);
    // The sheet deletes itself on closing and the guarded pointer then turns null, so the next
    // call can open a new one.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_addSheet = sheet;
    // open returns at once, so the page keeps running beneath the sheet. A rule added there
    // reaches the list through didSave.
    sheet->open();
}

void WordReplacementView::presentEditSheet(WordReplacement* rule) {
    // One edit sheet at a time: a request for another rule is ignored while one is open, so that
    // what is being typed is not lost.
    if (rule == nullptr || isOpen(m_editSheet.data())) {
        return;
    }
    auto* sheet = new EditReplacementSheet(rule, m_services.context, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_editSheet = sheet;
    sheet->open();
}

void WordReplacementView::presentPackBrowser() {
    if (isOpen(m_packBrowser.data())) {
        return;
    }
    // The sheet reports back through this callback: 12 added entries give "Added 12 new dictionary
    // entries". The sheet is a child of the page, so the captured pointer stays good for as long
    // as the sheet lives.
    auto* sheet = new DictionaryPackBrowserSheet(
        m_services.context, m_services.clock,
        [this](int added) { showAlert(QStringLiteral("Added %1 new dictionary entries").arg(added)); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_packBrowser = sheet;
    sheet->open();
}

void WordReplacementView::confirmRemoveAll() {
    if (isOpen(m_removeAllConfirmation.data())) {
        return;
    }
    auto* sheet = ConfirmationSheet::confirmation(
        this, QStringLiteral("Remove All Entries?"),
        QStringLiteral("This will delete all %1 dictionary entries. This cannot be undone.")
            .arg(static_cast<qint64>(m_rules.size())),
        QStringLiteral("Remove All"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing is deleted by opening the sheet; only its confirmed signal leads to the removal, and
    // closing it any other way changes nothing.
    connect(sheet, &ConfirmationSheet::confirmed, this, &WordReplacementView::removeAllReplacements);
    m_removeAllConfirmation = sheet;
    sheet->open();
}

void WordReplacementView::importFromChosenFile() {
    if (!m_services.chooseImportFile) {
        return;
    }
    // No path means the user cancelled, which ends the import without a message.
    if (const auto path = m_services.chooseImportFile(this)) {
        importReplacements(*path);
    }
}

// Runs in three steps: the stored triggers are read here, the file is planned on a worker, and the
// plan is then saved on a worker. Every way out after the first check goes through finishImport,
// which closes the sheet and allows the next import.
void WordReplacementView::importReplacements(const QString& path) {
    if (isImporting()) {
        return;
    }
    // Duplicates are told by what is stored, whether or not the page has read all of it yet.
    auto existing = DictionaryImport::storedTriggers(m_services.context);
    if (!existing) {
        // No progress sheet is open yet at this point, which is why finishImport checks for one.
        finishImport(path, QStringLiteral("Import failed: ") + existing.error().description, false);
        return;
    }
    // The file is read and checked on a worker, then its rules are saved there, all in one transaction,
    // while the page stays live under the progress sheet.
    auto* sheet = new ImportProgressSheet(QFileInfo(path).fileName(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_importSheet = sheet;
    using Planned = Result<DictionaryImport::Plan, TransferError>;
    auto* watcher = new QFutureWatcher<Planned>(this);
    // Marks the import as running, which makes isImporting turn a second one away until
    // finishImport clears it.
    m_import = watcher;
    connect(watcher, &QFutureWatcherBase::progressValueChanged, sheet, &ImportProgressSheet::setProgress);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, path] {
        // Deleted later and not at once, because this code runs inside the watcher's own signal.
        // The result can still be read below, and without waiting, as the work has finished.
        watcher->deleteLater();
        const Planned planned = watcher->result();
        if (!planned) {
            finishImport(path, QStringLiteral("Import failed: ") + planned.error().description, false);
            return;
        }
        using Applied = Result<DictionaryImport::Outcome, TransferError>;
        auto* saving = new QFutureWatcher<Applied>(this);
        // Passes straight from the planning watcher to the saving one, so isImporting stays true
        // between the two steps.
        m_import = saving;
        connect(saving, &QFutureWatcherBase::finished, this, [this, saving, path] {
            saving->deleteLater();
            const Applied outcome = saving->result();
            finishImport(path,
                         outcome ? DictionaryImport::completionMessage(outcome.value())
                                 : QStringLiteral("Import failed: ") + outcome.error().description,
                         static_cast<bool>(outcome));
        });
        saving->setFuture(DictionaryImport::applyLater(planned.value(), m_services.context));
    });
    // Set only after the signals are connected, so no progress or finish is missed. The watcher
    // reports through the event loop, so even a tiny file cannot finish before the sheet is opened
    // below.
    watcher->setFuture(DictionaryImport::planFileLater(path, std::move(existing.value())));
    sheet->open();
}

void WordReplacementView::finishImport(const QString& path, const QString& message, bool imported) {
    // The progress sheet goes before the alert comes, so the two never stand over the page
    // together.
    if (m_importSheet) {
        m_importSheet->close();
    }
    m_import = nullptr;
    showOutcome(message, importDetail(QFileInfo(path).fileName(), imported));
}

QString WordReplacementView::importDetail(const QString& fileName, bool imported) {
    // The alert's own words say how many and call the skipped ones duplicates; these say from where, and
    // that the user's own entries were not touched.
    return imported ? QStringLiteral(
                          "Read from \u201C%1\u201D. Entries your dictionary already had were left as "
                          "they were.")
                          .arg(fileName)
                    : QStringLiteral("Nothing was imported from \u201C%1\u201D.").arg(fileName);
}

bool WordReplacementView::isImporting() const {
    return m_import != nullptr;
}

// Exports all rules of the last finished reading, not just the results of a search. The data is
// made before the user is asked for a file, so a failure there shows up before a name has been
// chosen.
void WordReplacementView::prepareExport() {
    const auto bytes = DictionaryExport::exportData(m_rules);
    if (!bytes) {
        showAlert(QStringLiteral("Failed to prepare export data"));
        return;
    }
    if (!m_services.chooseExportFile) {
        return;
    }
    const auto path = m_services.chooseExportFile(this, DictionaryExport::proposedFileName);
    // A cancelled dialog is no failure, so nothing is said and nothing is written.
    if (!path) {
        return;
    }
    const auto written = DictionaryExport::write(*path, *bytes);
    showAlert(written ? QStringLiteral("Export successful")
                      : QStringLiteral("Export failed: ") + written.error().description);
}

void WordReplacementView::downloadImportTemplate() {
    // Without a folder function the template goes to the system's temporary folder.
    const QString folder = m_services.templateFolder ? m_services.templateFolder() : QDir::tempPath();
    const auto written = ImportTemplate::write(folder);
    if (!written) {
        showAlert(QStringLiteral("Could not save template: ") + written.error().description);
        return;
    }
    // Success shows no alert; the written file is pointed out in its folder instead, at the path
    // that write gave back.
    if (m_services.revealFile) {
        m_services.revealFile(written.value());
    }
}

void WordReplacementView::reportSaveFailure(const QString& description) {
    showAlert(QStringLiteral("Failed to save: ") + description);
}

void WordReplacementView::showAlert(const QString& message) {
    showOutcome(message, QString());
}

// Shows the message, with the detail after a blank line if there is one. m_alertMessage keeps the
// message alone, without the detail, until the alert is closed.
void WordReplacementView::showOutcome(const QString& message, const QString& detail) {
    m_alertMessage = message;
    const QString shown = detail.isEmpty() ? message : message + QStringLiteral("\n\n") + detail;
    // Messages carry descriptions from the system and the decoder: the sheet shows them as plain text.
    ConfirmationSheet* box = isOpen(m_alert.data()) ? m_alert.data() : nullptr;
    // An alert still on screen takes over the new text, so messages that come in quick succession
    // do not pile up as separate sheets; the last one stays.
    if (box == nullptr) {
        box = ConfirmationSheet::notice(this, QStringLiteral("Import/Export"), shown);
        box->setAttribute(Qt::WA_DeleteOnClose);
        connect(box, &QDialog::finished, this, [this] { m_alertMessage.reset(); });
        m_alert = box;
    } else {
        box->setMessage(shown);
    }
    box->open();
}
