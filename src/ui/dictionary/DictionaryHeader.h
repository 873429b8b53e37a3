#pragma once

#include <QWidget>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class TextLabel;

// The dictionary page's header, above both tabs: the page's title and what the chosen tab does, then that
// tab's controls. For the Replacements tab: "Packs", the menu of file actions (import, export, template),
// "Remove All" while there is a rule to remove, and "Add"; for the Shortcuts tab: "Add Shortcut". It shows
// no counts and changes nothing itself: every control asks the page.
class DictionaryHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInset = 16;
    static constexpr int kControlSpacing = 8;
    static constexpr int kTitleSpacing = 4;
    static constexpr int kMenuSymbolPixels = 16;
    static constexpr int kMenuWidth = 28;
    static constexpr int kTrashPixels = 13;

    explicit DictionaryHeader(QWidget* parent = nullptr);

    // With at least one rule of any source: "Remove All" shows and "Export JSON" is enabled.
    void setHasRules(bool hasRules);
    // The Shortcuts tab's subtitle and "Add Shortcut", or the Replacements tab's.
    void setShowsShortcuts(bool shortcuts);
    // While the Shortcuts tab has none, its "Add Shortcut" is the empty state's, not the header's.
    void setShortcutsEmpty(bool empty);

    QString subtitle() const;
    QPushButton* packsButton() const { return m_packs; }
    QToolButton* moreButton() const { return m_more; }
    QMenu* moreMenu() const { return m_menu; }
    QPushButton* removeAllButton() const { return m_removeAll; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* addShortcutButton() const { return m_addShortcut; }
    QAction* importAction() const { return m_import; }
    QAction* exportAction() const { return m_export; }
    QAction* templateAction() const { return m_template; }

Q_SIGNALS:
    void packsClicked();
    void addClicked();
    void addShortcutClicked();
    void removeAllClicked();
    void importClicked();
    void exportClicked();
    void templateClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QPushButton* m_packs;
    QToolButton* m_more;
    QMenu* m_menu;
    QAction* m_import;
    QAction* m_export;
    QAction* m_template;
    QPushButton* m_removeAll;
    QPushButton* m_add;
    QPushButton* m_addShortcut;
    QWidget* m_correctionControls;
    TextLabel* m_subtitle;
    bool m_showsShortcuts = false;
    bool m_shortcutsEmpty = false;
};
