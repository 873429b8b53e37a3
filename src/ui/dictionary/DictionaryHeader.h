#pragma once

#include <QWidget>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;

// The dictionary page's header, above both tabs: the page's title and what it does, then "Packs", the
// menu of file actions (import, export, template), "Remove All" while there is a rule to remove, and
// "Add". It shows no counts and changes nothing itself: every control asks the page.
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

    QPushButton* packsButton() const { return m_packs; }
    QToolButton* moreButton() const { return m_more; }
    QMenu* moreMenu() const { return m_menu; }
    QPushButton* removeAllButton() const { return m_removeAll; }
    QPushButton* addButton() const { return m_add; }
    QAction* importAction() const { return m_import; }
    QAction* exportAction() const { return m_export; }
    QAction* templateAction() const { return m_template; }

Q_SIGNALS:
    void packsClicked();
    void addClicked();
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
};
