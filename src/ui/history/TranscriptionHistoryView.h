#pragma once

#include "ui/common/Confirmation.h"
#include "ui/history/ExportFormat.h"
#include "ui/history/TranscriptionDetailView.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class SearchField;
class NotificationCenter;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeView;
class ReadFailureNote;
class TextLabel;
class Transcription;
class TranscriptionListModel;
class TranscriptionListView;
struct ViewEnvironment;

// The History page: on the left a search field, the actions menu and every stored dictation by day,
// newest first; on the right the selected entry in full, the pane for several selected entries, or a
// placeholder. Entries can be deleted one by one, as a selection or all at once, each after a
// confirmation, and the whole history exported as text or CSV. Another part of the application can
// select an entry by posting selectTranscriptionInHistory with its id.
class TranscriptionHistoryView : public QWidget {
    Q_OBJECT

public:
    using Confirmation = ::Confirmation;

    // What the page uses beyond its widgets; tests replace the dialogs.
    struct Services {
        ModelContext& context;
        Clock& clock;
        NotificationCenter& notifications;
        QString recordingsDirectory;
        QTimeZone zone;
        // Asks; true when the user chose the destructive button.
        std::function<bool(QWidget* parent, const Confirmation& confirmation)> confirm;
        // The file to export to, or none when the user cancelled.
        std::function<std::optional<QString>(QWidget* parent, ExportFormat format)> chooseExportFile;
        // Tells the user why something they asked for did not happen.
        std::function<void(QWidget* parent, const QString& title, const QString& message)> showFailure;
        TranscriptionDetailView::Services detail;

        static Services standard(const ViewEnvironment& environment);
    };

    // `placeholder` ("Select a transcription") whenever no single entry or several are chosen, beside an
    // empty list too.
    enum class RightPane { placeholder, detail, multipleSelection };

    static constexpr int kListMinimumWidth = 250;
    static constexpr int kListIdealWidth = 300;
    static constexpr int kListMaximumWidth = 350;

    explicit TranscriptionHistoryView(const ViewEnvironment& environment, QWidget* parent = nullptr);
    explicit TranscriptionHistoryView(Services services, QWidget* parent = nullptr);
    ~TranscriptionHistoryView() override;

    const QSet<QUuid>& selectedIds() const { return m_selectedIds; }
    // As the list would set it.
    void setSelectedIds(const QSet<QUuid>& ids);
    QString searchText() const;
    void setSearchText(const QString& text);

    RightPane rightPane() const { return m_rightPane; }
    TranscriptionDetailView* detailView() const { return m_detail; }
    bool showsEmptyState() const;
    // "Could not read the history", over the entries read before.
    bool showsReadFailure() const;
    // The entry the detail pane shows: the one selected entry, if the search lets it through.
    Transcription* singleSelectedTranscription();

    void exportHistory(ExportFormat format);
    // The Delete key on the list.
    void deleteCommand();
    // Asks before deleting one entry (context menu, detail pane).
    void confirmDelete(const QUuid& id);
    void confirmDeleteSelected();
    void confirmClearAll();

    // The actions menu as it is about to show, and a row's context menu; the caller owns neither.
    QMenu* actionsMenu() const { return m_actions; }
    QMenu* contextMenuFor(const QUuid& id, QWidget* parent);

    TranscriptionListModel* listModel() const { return m_model; }
    QTreeView* list() const;
    SearchField* searchField() const { return m_search; }
    QToolButton* actionsButton() const { return m_actionsButton; }
    QWidget* selectionBar() const { return m_selectionBar; }
    QLabel* selectionCount() const;
    // The selection bar's "Deselect".
    QPushButton* deselectButton() const { return m_deselect; }
    QPushButton* multipleSelectionDeleteButton() const { return m_multipleDelete; }
    QWidget* emptyState() const { return m_emptyState; }
    QString emptyStateTitle() const;
    QString emptyStateSubtitle() const;
    QString emptyStateSymbol() const;
    QWidget* rightPaneWidget() const;
    QString multipleSelectionText() const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();
    void alignRightPane();
    QWidget* buildLeftPane();
    QWidget* buildRightPane();
    void prepareActionsMenu();
    void userSelectionChanged();
    void applySelectionToList();
    void revealSelectedRow();
    void refreshPanes();
    void showDetailFor(Transcription* entry);
    qint64 entryCount();

    void deleteEntries(const QList<QUuid>& ids, bool clearSelection);
    void deleteAll();
    void selectRequested(const QUuid& id);

    Services m_services;
    TranscriptionListModel* m_model = nullptr;
    QSet<QUuid> m_selectedIds;
    bool m_applyingSelection = false;
    RightPane m_rightPane = RightPane::placeholder;
    quint64 m_selectionObserver = 0;

    SearchField* m_search = nullptr;
    QToolButton* m_actionsButton = nullptr;
    QMenu* m_actions = nullptr;
    QWidget* m_selectionBar = nullptr;
    QLabel* m_selectionCount = nullptr;
    QPushButton* m_deselect = nullptr;
    QStackedWidget* m_leftStack = nullptr;
    TranscriptionListView* m_list = nullptr;
    QWidget* m_emptyState = nullptr;
    ReadFailureNote* m_readFailure = nullptr;
    class SymbolView* m_emptySymbol = nullptr;
    TextLabel* m_emptyTitle = nullptr;
    TextLabel* m_emptySubtitle = nullptr;

    QStackedWidget* m_rightStack = nullptr;
    QWidget* m_placeholder = nullptr;
    QWidget* m_multiple = nullptr;
    TextLabel* m_multipleText = nullptr;
    QPushButton* m_multipleDelete = nullptr;
    QPointer<TranscriptionDetailView> m_detail;
};
