#pragma once

#include "cleanup/DictionaryListOrdering.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/dictionary/AddReplacementSheet.h"
#include "ui/dictionary/DictionaryPackBrowserSheet.h"
#include "ui/dictionary/DictionarySection.h"
#include "ui/dictionary/EditReplacementSheet.h"
#include "ui/dictionary/ImportProgressSheet.h"
#include "ui/dictionary/ReplacementListModel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class DictionaryEmptyState;
class DictionaryHeader;
class ModelContext;
class QStackedWidget;
class ReadFailureNote;
class ReplacementListView;
class SearchField;
class SegmentedPicker;
class ShortcutsView;
class TextLabel;
class UserDefaults;
class WordReplacement;
struct ModelChanges;

// The Dictionary page of the main window, made anew at each visit. Its header stands above two tabs and
// carries the chosen tab's controls: "Corrections", where the user searches, browses (in collapsible
// sections: recent and older learned rules, manual rules and one per installed pack), adds, edits,
// switches off and deletes rules, with the pack browser, "Remove All" and the file actions (import,
// export, a template to fill in), whose outcomes the "Import/Export" alert reports; and "Shortcuts", the
// voice shortcuts, with "Add Shortcut".
//
// The page follows every saved change to the rules, whoever made it, and every change of its section
// settings, keeping its search, its sections' folding and its scroll position. A change that cannot be
// saved is taken back and reported as "Failed to save: …" in the same alert.
class WordReplacementView : public QWidget {
    Q_OBJECT

public:
    enum class DictionaryTab { corrections, shortcuts };
    // "Corrections", "Shortcuts".
    static QString tabTitle(DictionaryTab tab);
    // The words under an import's outcome in its alert: which file it read (`fileName`), and what a
    // skipped entry is, or that nothing came of it when it did not go through (`imported` false).
    static QString importDetail(const QString& fileName, bool imported);

    // What the corrections tab shows below its search bar.
    enum class Content { emptyState, flatList, groupedSections };

    struct Services {
        ModelContext& context;
        UserDefaults& defaults;
        Clock& clock;
        // Asks for the dictionary file to import; nothing when the user cancels.
        std::function<std::optional<QString>(QWidget* parent)> chooseImportFile;
        // Asks where to save the export, proposing `fileName`; nothing when the user cancels.
        std::function<std::optional<QString>(QWidget* parent, const QString& fileName)> chooseExportFile;
        // The folder the import template is written to.
        std::function<QString()> templateFolder;
        // Shows a written file selected in the file manager.
        std::function<void(const QString& path)> revealFile;

        // File dialogs, the download folder and the desktop's file manager.
        static Services standard(const ViewEnvironment& environment);
    };

    explicit WordReplacementView(const ViewEnvironment& environment, QWidget* parent = nullptr);
    explicit WordReplacementView(Services services, QWidget* parent = nullptr);
    ~WordReplacementView() override;

    // Every stored rule, in trigger-text order.
    const std::vector<WordReplacement*>& replacements() const { return m_rules; }

    QString searchText() const;
    void setSearchText(const QString& text);
    DictionaryTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(DictionaryTab tab);
    Content content() const;

    // The rule actions of the rows.
    void toggleEnabled(WordReplacement* rule);
    void deleteReplacement(WordReplacement* rule);
    void removeAllReplacements();

    // What the header's controls do.
    void presentAddSheet();
    void presentEditSheet(WordReplacement* rule);
    void presentPackBrowser();
    void confirmRemoveAll();
    void importFromChosenFile();
    void prepareExport();
    void downloadImportTemplate();
    // Imports one file and reports the outcome; the file is read and checked on a worker thread under a
    // progress sheet, and the new rules saved once that is done. One import at a time.
    void importReplacements(const QString& path);
    bool isImporting() const;
    ImportProgressSheet* importSheet() const { return m_importSheet; }

    // The message of the "Import/Export" alert while it is shown.
    std::optional<QString> alertMessage() const { return m_alertMessage; }
    ConfirmationSheet* alert() const { return m_alert; }
    ConfirmationSheet* removeAllConfirmation() const { return m_removeAllConfirmation; }
    AddReplacementSheet* addSheet() const { return m_addSheet; }
    EditReplacementSheet* editSheet() const { return m_editSheet; }
    DictionaryPackBrowserSheet* packBrowser() const { return m_packBrowser; }

    DictionaryHeader* header() const { return m_header; }
    SegmentedPicker* tabPicker() const { return m_tabs; }
    SearchField* searchField() const { return m_search; }
    DictionaryEmptyState* emptyState() const { return m_empty; }
    ReplacementListView* listView() const { return m_list; }
    ShortcutsView* shortcutsView() const { return m_shortcuts; }
    // Shown while the last reading of the rules failed (the page keeps what it read before).
    ReadFailureNote* readFailureNote() const { return m_readFailure; }
    // How many rules a search found ("5 matches"), above its list; empty while no search lists any.
    QString matchCountText() const;

    // Rules read in one go (every pack and a few hundred rules of the user's own); a larger dictionary
    // is read kReadPieceRules at a time, one piece a turn of the event loop, so that the page stays live
    // while it fills (its rules show once all are in). Read at once, 5,000 rules held the page up for
    // more than a frame's work.
    static constexpr qint64 kReadAtOnceRules = 3000;
    static constexpr qint64 kReadPieceRules = 2000;

    // Reads the rules again and redraws, keeping search, folding and scroll position.
    void reload();
    // A large dictionary is still being read.
    bool isReading() const { return m_reading.has_value(); }

private:
    QWidget* buildCorrectionsTab();
    void refreshContent(bool keepScroll);
    // The section each rule is listed under, made at the first search after a reading.
    std::shared_ptr<const ReplacementListModel::Groups> sectionTitles();
    void applyExpansion();
    void handleSave(const ModelChanges& changes);
    // A rule read in a piece, with its trigger read once for the sorting.
    struct TriggerOrdered {
        QString trigger;
        WordReplacement* rule;
    };
    // The order of a whole read: trigger text as the store sorts it, then id.
    static bool inTriggerOrder(const TriggerOrdered& lhs, const TriggerOrdered& rhs);
    void readNextPiece(quint64 generation);
    // A reading in pieces is complete: its rules and their sections are taken, and shown on the next turn.
    void groupRead(quint64 generation);
    // The rules of a reading, with their sections worked out (from `kinds`, made of them, when given).
    void takeRules(std::vector<WordReplacement*> rules);
    void takeRules(std::vector<WordReplacement*> rules, DictionaryListOrdering::Kinds kinds);
    // What a reading found, or (nothing) why it failed.
    void showRead(std::optional<std::vector<WordReplacement*>> rules, const QString& failure);
    void handleSetting(const QString& key);
    void showAlert(const QString& message);
    // The alert with `message` and, under it, `detail` in words of our own (which file an import read).
    void showOutcome(const QString& message, const QString& detail);
    // An import of `path` is over: its sheet goes, the message says how it went, and the line under it
    // which file it read and whether anything came of it.
    void finishImport(const QString& path, const QString& message, bool imported);
    void reportSaveFailure(const QString& description);

    Services m_services;
    std::vector<WordReplacement*> m_rules;
    // The sections of m_rules (their folding as it was read), and what sectionTitles() made of them.
    std::vector<DictionarySection> m_sections;
    std::shared_ptr<const ReplacementListModel::Groups> m_groups;
    // The rules of a reading in pieces so far, in trigger order; the generation tells a reading left behind.
    std::optional<std::vector<TriggerOrdered>> m_reading;
    // The last rule a reading in pieces has read, in the store's order: the next piece starts after it.
    std::optional<qint64> m_readAfter;
    quint64 m_readGeneration = 0;
    DictionaryTab m_selectedTab = DictionaryTab::corrections;

    DictionaryHeader* m_header = nullptr;
    SegmentedPicker* m_tabs = nullptr;
    QStackedWidget* m_tabStack = nullptr;
    SearchField* m_search = nullptr;
    ReadFailureNote* m_readFailure = nullptr;
    TextLabel* m_matchCount = nullptr;
    QStackedWidget* m_contentStack = nullptr;
    DictionaryEmptyState* m_empty = nullptr;
    ReplacementListView* m_list = nullptr;
    ShortcutsView* m_shortcuts = nullptr;

    std::optional<QString> m_alertMessage;
    QPointer<ConfirmationSheet> m_alert;
    QPointer<ConfirmationSheet> m_removeAllConfirmation;
    QPointer<AddReplacementSheet> m_addSheet;
    QPointer<EditReplacementSheet> m_editSheet;
    QPointer<DictionaryPackBrowserSheet> m_packBrowser;
    QPointer<ImportProgressSheet> m_importSheet;
    QPointer<QObject> m_import;  // the file being read and checked, then its rules being saved
};
