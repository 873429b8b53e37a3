#pragma once

#include "ui/dictionary/AddShortcutSheet.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class ModelContext;
class QPushButton;
class ReadFailureNote;
class QStackedWidget;
class ShortcutListView;
class WordReplacement;
struct ModelChanges;

// The Shortcuts tab of the dictionary page: every voice shortcut (a rule of source "shortcut"), newest
// first, with a delete button, under a bar with "Add Shortcut"; or, while there is none, a short
// explanation with the same button. It follows every change to the stored rules, whoever made it. When
// the rules cannot be read it keeps what it listed and says "Could not read the voice shortcuts" above
// it (never "No Shortcuts Yet" for a list it has not read).
class ShortcutsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBarPadding = 12;
    static constexpr int kEmptySpacing = 12;
    static constexpr int kEmptyTextWidth = 300;
    static constexpr int kEmptySymbolPixels = 40;

    explicit ShortcutsView(ModelContext& context, QWidget* parent = nullptr);

    // The shortcuts as listed.
    const std::vector<WordReplacement*>& shortcuts() const { return m_shortcuts; }
    bool showsEmptyState() const;
    // The last reading failed; what is listed is what the one before found.
    bool showsReadFailure() const;
    ShortcutListView* list() const { return m_list; }
    // The "Add Shortcut" button shown now: the bar's or the empty state's.
    QPushButton* addButton() const;
    // The open sheet, or null.
    AddShortcutSheet* addSheet() const { return m_sheet; }

    void presentAddSheet();
    // Deletes a shortcut at once, in a transaction of its own.
    void deleteShortcut(WordReplacement* rule);
    // Reads the shortcuts again.
    void reload();

Q_SIGNALS:
    // A deletion could not be saved; the message says why, for the page to show.
    void saveFailed(const QString& message);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildEmptyState();
    QWidget* buildList();
    void handleSave(const ModelChanges& changes);
    void restyle();

    ModelContext& m_context;
    std::vector<WordReplacement*> m_shortcuts;
    QStackedWidget* m_stack;
    ReadFailureNote* m_readFailure;
    bool m_hasRead = false;
    QWidget* m_empty = nullptr;
    QWidget* m_listPage = nullptr;
    ShortcutListView* m_list = nullptr;
    QPushButton* m_emptyAdd = nullptr;
    QPushButton* m_barAdd = nullptr;
    QPointer<AddShortcutSheet> m_sheet;
};
