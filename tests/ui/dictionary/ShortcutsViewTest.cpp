#include "DictionaryFixture.h"
#include "ui/common/ReadFailureNote.h"
#include "ui/dictionary/AddShortcutSheet.h"
#include "ui/dictionary/ReplacementListModel.h"
#include "ui/dictionary/RuleFields.h"
#include "ui/dictionary/ShortcutListView.h"
#include "ui/dictionary/ShortcutRowDelegate.h"
#include "ui/dictionary/ShortcutsView.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ShortcutsViewTest : public DictionaryPageFixture {
protected:
    std::unique_ptr<ShortcutsView> shortcuts() {
        auto view = std::make_unique<ShortcutsView>(context());
        view->resize(700, 500);
        view->show();
        return view;
    }

    static QStringList listed(const ShortcutsView& view) {
        QStringList keywords;
        for (const WordReplacement* rule : view.shortcuts()) {
            keywords << rule->originalText();
        }
        return keywords;
    }

    static void addThroughTheSheet(ShortcutsView& view, const QString& keyword, const QString& expansion) {
        view.addButton()->click();
        AddShortcutSheet* sheet = view.addSheet();
        ASSERT_NE(sheet, nullptr);
        sheet->keywordField()->setText(keyword);
        sheet->expansionEditor()->setPlainText(expansion);
        sheet->addButton()->click();
    }
};

TEST_F(ShortcutsViewTest, AnEmptyListExplainsAndTheFirstShortcutReplacesTheExplanation) {
    add(QStringLiteral("gonna"), QStringLiteral("going to"));
    auto view = shortcuts();
    EXPECT_TRUE(view->showsEmptyState()) << "rules that are no shortcuts are not listed";
    EXPECT_EQ(view->addButton()->text(), QStringLiteral("Add Shortcut"));

    addThroughTheSheet(*view, QStringLiteral("  my email\n"), QStringLiteral("\n me@example.com \t"));

    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_EQ(listed(*view), QStringList({"my email"}));
    EXPECT_TRUE(stored().contains(QStringLiteral("my email|me@example.com|1|shortcut")));
    EXPECT_EQ(ShortcutRowDelegate::triggerLine(QStringLiteral("my email")), QStringLiteral("Say: \"my email\""));
}

TEST_F(ShortcutsViewTest, BlankKeywordsOrExpansionsCannotBeAdded) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "text"}, {" \t\n", "text"}, {"key", ""}, {"key", " \n\t \n"}, {"\u2003", "text"},
    };
    auto view = shortcuts();
    view->addButton()->click();
    AddShortcutSheet* sheet = view->addSheet();
    ASSERT_NE(sheet, nullptr);
    for (const auto& [keyword, expansion] : cases) {
        sheet->keywordField()->setText(QString::fromUtf8(keyword));
        sheet->expansionEditor()->setPlainText(QString::fromUtf8(expansion));
        EXPECT_FALSE(sheet->addButton()->isEnabled()) << keyword << " / " << expansion;
        QTest::keyClick(sheet->keywordField(), Qt::Key_Return);
        EXPECT_TRUE(sheet->isVisible());
    }
    EXPECT_EQ(storedCount(), 0);
}

// An expansion is typed into the user's programs like any replacement: the add sheet keeps to the limit the
// other sheets and the import hold every replacement to.
TEST_F(ShortcutsViewTest, AnExpansionOverTheReplacementLimitIsRefusedWithTheSheetsMessage) {
    auto view = shortcuts();
    view->addButton()->click();
    AddShortcutSheet* sheet = view->addSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->keywordField()->setText(QStringLiteral("long"));
    sheet->expansionEditor()->setPlainText(QString(RuleFields::kMaximumReplacementCharacters + 1, QLatin1Char('x')));
    sheet->addButton()->click();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->errorText(), RuleFields::replacementTooLongMessage());
    EXPECT_EQ(storedCount(), 0);
    sheet->expansionEditor()->setPlainText(QString(RuleFields::kMaximumReplacementCharacters, QLatin1Char('x')));
    sheet->addButton()->click();
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(ShortcutsViewTest, ShortcutsAreNewestFirstAndKeepTheirLinesButShowTwo) {
    add(QStringLiteral("older"), QStringLiteral("x"), Source::shortcut, 5);
    add(QStringLiteral("disabled"), QStringLiteral("x"), Source::shortcut, 3, false);
    auto view = shortcuts();
    const QString address = QStringLiteral("Priya Natarajan\n14 Harbour Lane\nBristol BS1 4RN");

    addThroughTheSheet(*view, QStringLiteral("My Address"), address);

    EXPECT_EQ(listed(*view), QStringList({"My Address", "disabled", "older"}));
    EXPECT_EQ(view->shortcuts().front()->replacementText(), address) << "inner line breaks are kept";
    EXPECT_EQ(ShortcutRowDelegate::expansionLines(address, 600),
              QStringList({QStringLiteral("Priya Natarajan"), QStringLiteral("14 Harbour Lane…")}));
    EXPECT_EQ(ShortcutRowDelegate::expansionLines(QStringLiteral("one line"), 600), QStringList({"one line"}));
}

TEST_F(ShortcutsViewTest, TheTrashDeletesAtOnceAndTheLastOneBringsBackTheExplanation) {
    add(QStringLiteral("sign off"), QStringLiteral("Best wishes"), Source::shortcut, 2);
    add(QStringLiteral("my email"), QStringLiteral("me@example.com"), Source::shortcut, 1);
    auto view = shortcuts();
    ShortcutListView* list = view->list();

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->deleteRect(0).center());
    EXPECT_EQ(listed(*view), QStringList({"sign off"}));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->deleteRect(0).center());
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_EQ(storedCount(), 0);
}

TEST_F(ShortcutsViewTest, DeleteOnTheCurrentRowDeletesItAndTheNextOneTakesItsPlace) {
    add(QStringLiteral("sign off"), QStringLiteral("Best wishes"), Source::shortcut, 3);
    add(QStringLiteral("my address"), QStringLiteral("14 Harbour Lane"), Source::shortcut, 2);
    add(QStringLiteral("my email"), QStringLiteral("me@example.com"), Source::shortcut, 1);
    auto view = shortcuts();
    ShortcutListView* list = view->list();
    focusAsByTab(list);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentIndex().row(), 0);

    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Delete);

    EXPECT_EQ(listed(*view), QStringList({"my email", "sign off"}));
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(list->currentIndex().row(), 1) << "the row that took the deleted one's place";
}

TEST_F(ShortcutsViewTest, FailedSavesAreTakenBackAndReported) {
    add(QStringLiteral("sign off"), QStringLiteral("Best wishes"), Source::shortcut);
    auto page = this->page();
    page->setSelectedTab(WordReplacementView::DictionaryTab::shortcuts);
    ShortcutsView* view = page->shortcutsView();

    refuse(QStringLiteral("DELETE"));
    ShortcutListView* list = view->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->deleteRect(0).center());
    EXPECT_EQ(listed(*view), QStringList({"sign off"}));
    QMessageBox* alert = page->alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->informativeText().startsWith(QStringLiteral("Failed to save: ")));
    EXPECT_TRUE(alert->informativeText().contains(refusal()));
    alert->button(QMessageBox::Ok)->click();
    lift(QStringLiteral("DELETE"));

    refuse(QStringLiteral("INSERT"));
    addThroughTheSheet(*view, QStringLiteral("my email"), QStringLiteral("me@example.com"));
    AddShortcutSheet* sheet = view->addSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open with the reason";
    EXPECT_TRUE(sheet->errorText().startsWith(QStringLiteral("Failed to save: ")));
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(listed(*view), QStringList({"sign off"}));
    lift(QStringLiteral("INSERT"));
    sheet->addButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(listed(*view), QStringList({"my email", "sign off"})) << "a retry adds it once";
}

}  // namespace

namespace {

// Rules that cannot be read are not rules that are gone: the tab keeps its list and says it could not
// read; a tab opened while nothing can be read shows no "No Shortcuts Yet". The dictionary page around it
// keeps its rules the same way.
TEST_F(ShortcutsViewTest, ShortcutsThatCannotBeReadStayListedWithANote) {
    add(QStringLiteral("my email"), QStringLiteral("me@example.com"), Source::shortcut);
    add(QStringLiteral("gonna"), QStringLiteral("going to"));
    auto view = shortcuts();
    auto page = std::make_unique<WordReplacementView>(services());
    ASSERT_EQ(listed(*view), QStringList{QStringLiteral("my email")});
    ASSERT_EQ(page->replacements().size(), 2u);

    ASSERT_TRUE(m_probe->execute(QStringLiteral("ALTER TABLE WordReplacement RENAME TO Unreachable")));
    view->reload();
    page->reload();
    EXPECT_EQ(listed(*view), QStringList{QStringLiteral("my email")});
    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_TRUE(view->showsReadFailure());
    EXPECT_EQ(page->replacements().size(), 2u);
    EXPECT_FALSE(page->readFailureNote()->isHidden());

    auto opened = shortcuts();
    EXPECT_FALSE(opened->showsEmptyState());
    EXPECT_TRUE(opened->showsReadFailure());

    ASSERT_TRUE(m_probe->execute(QStringLiteral("ALTER TABLE Unreachable RENAME TO WordReplacement")));
    view->reload();
    page->reload();
    opened->reload();
    EXPECT_FALSE(view->showsReadFailure());
    EXPECT_TRUE(page->readFailureNote()->isHidden());
    EXPECT_EQ(listed(*opened), QStringList{QStringLiteral("my email")});
    EXPECT_FALSE(opened->showsReadFailure());
}

}  // namespace
