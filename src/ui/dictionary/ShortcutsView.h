#pragma once

#include "ui/dictionary/AddShortcutSheet.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

class ModelContext;
class QPushButton;
class ReadFailureNote;
class QStackedWidget;
class TextLabel;
class ReplacementListView;
class WordReplacement;
struct ModelChanges;

// The Shortcuts tab of the dictionary page: every voice shortcut (a rule of source "shortcut"), newest
// first, each a card like a word replacement's (a switch, the keyword, the full text it expands to, the
// date, Edit and Delete); or, while there is none, a short explanation with "Add Shortcut". The page's
// header carries the tab's "Add Shortcut" while the list shows. It follows every change to the stored rules, whoever made it.
// When the rules cannot be read it keeps what it listed and says "Could not read the voice shortcuts"
// above it (never "No Shortcuts Yet" for a list it has not read).
class ShortcutsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kEmptyTextWidth = 300;
    static constexpr int kEmptyMargin = 16;

    explicit ShortcutsView(ModelContext& context, QWidget* parent = nullptr);

    // The shortcuts as listed.
    const std::vector<WordReplacement*>& shortcuts() const { return m_shortcuts; }
    bool showsEmptyState() const;
    // The empty state's title and explanation, as shown.
    QStringList emptyStateTexts() const;
    // The last reading failed; what is listed is what the one before found.
    bool showsReadFailure() const;
    ReplacementListView* list() const { return m_list; }
    // The empty state's "Add Shortcut".
    QPushButton* emptyStateButton() const { return m_emptyAdd; }
    // The open add or edit sheet, or null.
    AddShortcutSheet* addSheet() const { return m_sheet; }

    void presentAddSheet();
    void presentEditSheet(WordReplacement* rule);
    // Switches a shortcut on or off, or deletes it, at once.
    void toggleEnabled(WordReplacement* rule);
    void deleteShortcut(WordReplacement* rule);
    // Reads the shortcuts again.
    void reload();

Q_SIGNALS:
    // A change could not be saved; the message says why, for the page to show.
    void saveFailed(const QString& message);
    // The empty state came or went.
    void emptyStateShown(bool shown);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEmptyState();
    void handleSave(const ModelChanges& changes);
    void present(AddShortcutSheet* sheet);
    void restyle();
    void fitEmptyHelp(int pageWidth);

    ModelContext& m_context;
    std::vector<WordReplacement*> m_shortcuts;
    QStackedWidget* m_stack;
    ReadFailureNote* m_readFailure;
    bool m_hasRead = false;
    QWidget* m_empty = nullptr;
    ReplacementListView* m_list = nullptr;
    QPushButton* m_emptyAdd = nullptr;
    TextLabel* m_emptyTitle = nullptr;
    TextLabel* m_emptyHelp = nullptr;
    QPointer<AddShortcutSheet> m_sheet;
};
