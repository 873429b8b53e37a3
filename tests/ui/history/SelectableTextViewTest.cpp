/*
 * Drives a read-only text view the way a user and a layout would: select text, open the context
 * menu, replace the text, ask for a size. Selections are set through the text cursor of the inner
 * DictionaryTextView, and a word picked from its menu comes back through the callback given to
 * SelectableTextView. The menu cases share one view, so each sets its own selection and empties
 * the list of received words first.
 */
#include "ui/dictionary/DictionaryTextView.h"
#include "ui/history/SelectableTextView.h"

#include <QAction>
#include <QMenu>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>

namespace {

// textCursor() returns a copy, so the selection takes effect only with setTextCursor(). The first
// setPosition() moves the anchor too, and KeepAnchor then stretches the selection from there;
// equal positions leave nothing selected.
void select(DictionaryTextView* view, int start, int end) {
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

// Finds the item by its title and returns null when the menu does not offer it.
QAction* addToDictionaryItem(QMenu* menu) {
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->text() == DictionaryTextView::addToDictionaryTitle()) {
            return action;
        }
    }
    return nullptr;
}

// The menu offers the dictionary only for a selection with more than white space, and hands over the
// selection without the white space around it.
TEST(SelectableTextView, TheMenuOffersTheTrimmedSelectionToTheDictionary) {
    const QString text = QStringLiteral("say  kube ctl \nnow\n\n  ");
    struct Case {
        const char* name;
        int start;
        int end;
        std::optional<QString> offered;  // none: no menu item
    };
    // Positions count characters from 0: "kube" starts at 5, the first line break is at 14 and the
    // text ends at 22. So 3 to 14 covers two leading spaces and one trailing, while 10 to 18 stops
    // just before the second line break.
    const Case cases[] = {
        {"nothing selected", 3, 3, std::nullopt},
        {"spaces only", 3, 5, std::nullopt},
        {"line breaks and spaces", 18, 22, std::nullopt},
        {"a word with spaces around", 3, 14, QStringLiteral("kube ctl")},
        {"across a line break", 10, 18, QStringLiteral("ctl \nnow")},
    };
    QStringList received;
    SelectableTextView view(text, [&received](const QString& word) { received << word; });
    DictionaryTextView* textView = view.textView();
    for (const Case& c : cases) {
        received.clear();
        select(textView, c.start, c.end);
        std::unique_ptr<QMenu> menu(textView->menuForContext({0, 0}));
        ASSERT_FALSE(menu->actions().isEmpty()) << c.name << ": the standard items stay";
        QAction* item = addToDictionaryItem(menu.get());
        EXPECT_EQ(item != nullptr, c.offered.has_value()) << c.name;
        if (item != nullptr) {
            EXPECT_TRUE(menu->actions().at(menu->actions().indexOf(item) - 1)->isSeparator()) << c.name;
            EXPECT_TRUE(item->shortcut().isEmpty()) << c.name;
            item->trigger();
            EXPECT_EQ(received, QStringList{*c.offered}) << c.name;
        }
    }

    // Without a callback the item does nothing.
    received.clear();
    view.setOnAddToDictionary({});
    select(textView, 3, 14);
    textView->addToDictionaryAction();
    EXPECT_TRUE(received.isEmpty());
}

TEST(SelectableTextView, TheTextIsReadOnlyAndAnUnchangedUpdateKeepsTheSelection) {
    SelectableTextView view(QStringLiteral("first words"), {});
    EXPECT_TRUE(view.textView()->isReadOnly());
    select(view.textView(), 0, 5);
    // Setting a document's text anew would reset the cursor, so the surviving selection shows that
    // an equal text is left alone.
    view.setText(QStringLiteral("first words"));
    EXPECT_EQ(view.textView()->textCursor().selectedText(), QStringLiteral("first"));
    view.setText(QStringLiteral("other words"));
    EXPECT_EQ(view.text(), QStringLiteral("other words"));
    EXPECT_FALSE(view.textView()->textCursor().hasSelection());
    EXPECT_EQ(view.textView()->palette().color(QPalette::Base).alpha(), 0) << "no background of its own";
}

// The pane lays the text out like any other view: as tall as the text needs at the proposed width.
TEST(SelectableTextView, MeasuresTheTextAtTheProposedWidth) {
    QString text;
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("word ");
    }
    SelectableTextView view(text, {});
    const QSize unproposed = view.sizeThatFits(std::nullopt);
    EXPECT_EQ(unproposed.width(), SelectableTextView::kDefaultWidth);
    EXPECT_EQ(view.sizeThatFits(SelectableTextView::kDefaultWidth), unproposed);

    const QSize wide = view.sizeThatFits(2000);
    const QSize narrow = view.sizeThatFits(120);
    EXPECT_EQ(wide.width(), 2000);
    EXPECT_EQ(narrow.width(), 120);
    // The 200 characters must wrap into many more lines at 120 pixels than at 2000.
    EXPECT_GT(narrow.height(), 3 * wide.height());

    // One pixel or less is laid out one pixel wide, and answered as proposed.
    const QSize tiny = view.sizeThatFits(0);
    EXPECT_EQ(tiny.width(), 0);
    EXPECT_EQ(tiny.height(), view.sizeThatFits(1).height());
    EXPECT_GT(tiny.height(), narrow.height());
    EXPECT_EQ(view.heightForWidth(120), narrow.height());
}

}  // namespace
