#include "../ApplicationFont.h"
#include "DictionaryFixture.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/common/ReadFailureNote.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/dictionary/AddShortcutSheet.h"
#include "ui/dictionary/ReplacementListModel.h"
#include "ui/dictionary/ReplacementListView.h"
#include "ui/dictionary/ReplacementRowDelegate.h"
#include "ui/dictionary/RuleFields.h"
#include "ui/dictionary/ShortcutsView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <utility>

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
        view.presentAddSheet();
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
    EXPECT_EQ(view->emptyStateButton()->text(), QStringLiteral("Add Shortcut"));
    // One example, one thing to say; what the next start makes of that keyword is the sheet's note below,
    // where the keyword is typed.
    EXPECT_EQ(view->emptyStateTexts(),
              (QStringList{QStringLiteral("No Shortcuts Yet"),
                           QStringLiteral("Say a keyword while recording and it expands to the full text.\n"
                                          "For example, say \"my email\" to insert your email address.")}));

    view->emptyStateButton()->click();
    AddShortcutSheet* sheet = view->addSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->addButton()->text(), QStringLiteral("Add Shortcut"));
    sheet->keywordField()->setText(QStringLiteral("  my email\n"));
    EXPECT_EQ(sheet->warningText(), QString());
    EXPECT_EQ(sheet->keywordNoteText(), QStringLiteral("When Quelvox next starts, this keyword becomes \u201Cinsert my "
                                                       "email\u201D, so it won\u2019t fire mid-sentence."));
    sheet->expansionEditor()->setPlainText(QStringLiteral("\n me@example.com \t"));
    sheet->addButton()->click();

    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_EQ(listed(*view), QStringList({"my email"}));
    EXPECT_TRUE(stored().contains(QStringLiteral("my email|me@example.com|1|shortcut")));
}

TEST_F(ShortcutsViewTest, BlankKeywordsOrExpansionsCannotBeAdded) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "text"}, {" \t\n", "text"}, {"key", ""}, {"key", " \n\t \n"}, {"\u2003", "text"},
        {",", "text"}, {"\u00a0,\n", "text"},
    };
    auto view = shortcuts();
    view->presentAddSheet();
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
    view->presentAddSheet();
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

// A card shows the full text on its one line, each line break as ↵; the whole of it is stored.
TEST_F(ShortcutsViewTest, ShortcutsAreNewestFirstAndKeepTheirLinesShownOnOne) {
    add(QStringLiteral("older"), QStringLiteral("x"), Source::shortcut, 5);
    add(QStringLiteral("disabled"), QStringLiteral("x"), Source::shortcut, 3, false);
    auto view = shortcuts();
    const QString address = QStringLiteral("Priya Natarajan\n14 Harbour Lane\nBristol BS1 4RN");

    addThroughTheSheet(*view, QStringLiteral("My Address"), address);

    ASSERT_EQ(listed(*view), QStringList({"My Address", "disabled", "older"}));
    EXPECT_EQ(view->shortcuts().front()->replacementText(), address) << "inner line breaks are kept";
    const ReplacementRowDelegate* rows = view->list()->rowDelegate();
    EXPECT_EQ(rows->shownReplacement(address),
              QStringLiteral("Priya Natarajan \u21B5 14 Harbour Lane \u21B5 Bristol BS1 4RN"));
    EXPECT_EQ(rows->shownReplacement(QStringLiteral("one line")), QStringLiteral("one line"));
    EXPECT_EQ(rows->triggerLabel(), QStringLiteral("Keyword"));
    EXPECT_EQ(rows->replacementLabel(), QStringLiteral("Full text"));
}

// The list marks a keyword of everyday speech as its sheet warns of it: "Common phrase" in its label, the
// sheet's whole warning under the pointer; a keyword the sheets accept keeps its plain label.
TEST_F(ShortcutsViewTest, TheListMarksTheKeywordsTheSheetsWarnOf) {
    add(QStringLiteral("the office"), QStringLiteral("14 Harbour Lane"), Source::shortcut, 4);
    add(QStringLiteral("insert my email"), QStringLiteral("me@example.com"), Source::shortcut, 3);
    add(QStringLiteral("my phone"), QStringLiteral("0117 496 0000"), Source::shortcut, 2);
    add(QStringLiteral("sign off"), QStringLiteral("Best wishes"), Source::shortcut, 1);
    auto view = shortcuts();
    ReplacementListView* list = view->list();
    const ReplacementRowDelegate* rows = list->rowDelegate();
    const QString warning = QStringLiteral("\u201Cthe office\u201D is a common phrase \u2014 it may fire during "
                                           "normal speech. Consider \u201Cinsert the office\u201D.");
    const struct {
        const char* keyword;
        const char* label;
        bool warned;
    } cases[] = {
        {"the office", "Common phrase", true},
        {"insert my email", "Keyword", false},
        {"my phone", "Keyword", false},  // the next start puts "insert " in front of it
        {"sign off", "Keyword", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        const int row = static_cast<int>(listed(*view).indexOf(QString::fromUtf8(c.keyword)));
        ASSERT_GE(row, 0);
        EXPECT_EQ(rows->triggerLabel(*view->shortcuts().at(static_cast<std::size_t>(row))), QString::fromUtf8(c.label));
        const QModelIndex index = list->model()->index(row, 0);
        const QString tip = rows->toolTipAt(list->visualRect(index), index, list->rowGeometry(row).trigger.center());
        EXPECT_EQ(tip, c.warned ? warning : QString());
    }
}

// The full text's editor gives its text a field's air: it stands clear of the border at least as far in as
// the keyword does in its field above, and further with a larger font.
TEST_F(ShortcutsViewTest, TheFullTextStandsClearOfItsEditorsBorder) {
    const auto insets = [this] {
        AddShortcutSheet sheet(context());
        sheet.keywordField()->setText(QStringLiteral("my email"));
        QPlainTextEdit* editor = sheet.expansionEditor();
        editor->setPlainText(QStringLiteral("me@example.com"));
        sheet.show();
        sheet.keywordField()->deselect();
        sheet.keywordField()->setCursorPosition(0);
        const int keyword = sheet.keywordField()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        const QRect start = editor->cursorRect(QTextCursor(editor->document()));
        return std::pair{keyword, editor->viewport()->mapTo(editor, start.topLeft()).x()};
    };
    ApplicationFont font;
    const auto [keyword, full] = insets();
    EXPECT_GE(full, keyword);
    ApplicationFont::setPixels(20);
    const auto [grownKeyword, grownFull] = insets();
    EXPECT_GE(grownFull, grownKeyword);
    EXPECT_GT(grownFull, full);
}

// The empty tab speaks in the sizes of the Replacements tab's empty state: the two tabs are one page.
TEST_F(ShortcutsViewTest, TheEmptyTabMatchesTheReplacementsEmptyState) {
    auto page = this->page();
    page->resize(900, 700);
    page->show();
    const auto titled = [&](const QString& text) -> const TextLabel* {
        for (const TextLabel* label : page->findChildren<TextLabel*>()) {
            if (label->text() == text) {
                return label;
            }
        }
        return nullptr;
    };
    const TextLabel* replacements = titled(QStringLiteral("No Word Replacements"));
    const TextLabel* shortcuts = titled(QStringLiteral("No Shortcuts Yet"));
    ASSERT_NE(replacements, nullptr);
    ASSERT_NE(shortcuts, nullptr);
    EXPECT_EQ(shortcuts->font(), replacements->font());
}

TEST_F(ShortcutsViewTest, TheTrashDeletesAtOnceAndTheLastOneBringsBackTheExplanation) {
    add(QStringLiteral("sign off"), QStringLiteral("Best wishes"), Source::shortcut, 2);
    add(QStringLiteral("my email"), QStringLiteral("me@example.com"), Source::shortcut, 1);
    auto view = shortcuts();
    ReplacementListView* list = view->list();

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->rowGeometry(0).remove.center());
    EXPECT_EQ(listed(*view), QStringList({"sign off"}));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->rowGeometry(0).remove.center());
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_EQ(storedCount(), 0);
}

// The dates stay one right-aligned column, but a row whose date is short lends the rest of the column to
// its full text, which then loses less of itself to the ellipsis.
TEST_F(ShortcutsViewTest, AFullTextRunsOnIntoTheRoomItsOwnShortDateLeaves) {
    const QString longText = QStringLiteral("Priya Natarajan, 14 Harbour Lane, Fremantle, Western Australia 6160");
    add(QStringLiteral("my address"), longText, Source::shortcut)->setDateAdded(QDateTime(QDate(2026, 5, 3), QTime(12, 0)));
    add(QStringLiteral("my office"), longText, Source::shortcut)->setDateAdded(QDateTime(QDate(2026, 9, 24), QTime(12, 0)));
    ASSERT_TRUE(context().save());
    auto view = shortcuts();
    ReplacementListView* list = view->list();
    const int shortRow = static_cast<int>(listed(*view).indexOf(QStringLiteral("my address")));
    ASSERT_GE(shortRow, 0);
    const auto shortDate = list->rowGeometry(shortRow);
    const auto longDate = list->rowGeometry(1 - shortRow);
    ASSERT_FALSE(shortDate.date.isEmpty());
    ASSERT_FALSE(longDate.date.isEmpty());

    EXPECT_EQ(shortDate.date.right(), longDate.date.right());
    EXPECT_EQ(shortDate.replacement.left(), longDate.replacement.left());
    EXPECT_GT(shortDate.replacement.width(), longDate.replacement.width());
    EXPECT_LT(shortDate.replacement.right(), shortDate.date.left());
}

// A keyword is what the user says: one longer than its third of the row takes up to half of it from a full
// text that is cut anyway, and is read whole; a short keyword's row keeps its third.
TEST_F(ShortcutsViewTest, ALongKeywordIsReadWholeBesideALongFullText) {
    const QString longText = QStringLiteral("Priya Natarajan\n14 Harbour Lane\nFremantle, Western Australia 6160");
    add(QStringLiteral("sign off"), longText, Source::shortcut, 1);
    add(QStringLiteral("insert my address"), longText, Source::shortcut, 1);
    auto view = shortcuts();
    ReplacementListView* list = view->list();
    const int longRow = static_cast<int>(listed(*view).indexOf(QStringLiteral("insert my address")));
    ASSERT_GE(longRow, 0);
    const auto shortKeyword = list->rowGeometry(1 - longRow);
    const auto longKeyword = list->rowGeometry(longRow);
    const QFontMetrics words(TextStyles::font(TextStyle::body));
    ASSERT_GT(words.horizontalAdvance(QStringLiteral("insert my address")), shortKeyword.trigger.width())
        << "the keyword must be longer than its third for this to show anything";

    EXPECT_GE(longKeyword.trigger.width(), words.horizontalAdvance(QStringLiteral("insert my address")));
    EXPECT_GT(longKeyword.arrow.left(), shortKeyword.arrow.left());
    EXPECT_GT(longKeyword.replacement.width(), longKeyword.trigger.width()) << "the full text keeps the larger part";
    EXPECT_EQ(longKeyword.replacement.right(), shortKeyword.replacement.right());
}

TEST_F(ShortcutsViewTest, DeleteOnTheCurrentRowDeletesItAndTheNextOneTakesItsPlace) {
    add(QStringLiteral("sign off"), QStringLiteral("Best wishes"), Source::shortcut, 3);
    add(QStringLiteral("my address"), QStringLiteral("14 Harbour Lane"), Source::shortcut, 2);
    add(QStringLiteral("my email"), QStringLiteral("me@example.com"), Source::shortcut, 1);
    auto view = shortcuts();
    ReplacementListView* list = view->list();
    focusAsByTab(list);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentIndex().row(), 0);

    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Delete);

    EXPECT_EQ(listed(*view), QStringList({"my email", "sign off"}));
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(list->currentIndex().row(), 1) << "the row that took the deleted one's place";
}

// A shortcut is a card like a word replacement's: its switch turns it off and on, Edit opens it in the
// shortcut sheet with its texts, and Save changes them in place (same rule, same date).
TEST_F(ShortcutsViewTest, AShortcutCanBeSwitchedOffAndEdited) {
    WordReplacement* rule = add(QStringLiteral("sign off"), QStringLiteral("Best wishes"), Source::shortcut, 2);
    const QDateTime date = rule->dateAdded();
    auto view = shortcuts();
    ReplacementListView* list = view->list();

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->rowGeometry(0).toggle.center());
    EXPECT_EQ(stored(), QStringList({"sign off|Best wishes|0|shortcut"}));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->rowGeometry(0).toggle.center());
    EXPECT_EQ(stored(), QStringList({"sign off|Best wishes|1|shortcut"}));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->rowGeometry(0).edit.center());
    AddShortcutSheet* sheet = view->addSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->shortcut(), rule);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Edit Shortcut"));
    EXPECT_EQ(sheet->addButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(sheet->keywordField()->text(), QStringLiteral("sign off"));
    EXPECT_EQ(sheet->expansionEditor()->toPlainText(), QStringLiteral("Best wishes"));

    // A keyword people say in ordinary sentences may fire mid-sentence: the shortcut's own advice.
    sheet->keywordField()->setText(QStringLiteral(" the office "));
    EXPECT_EQ(sheet->warningText(), QStringLiteral("\u201Cthe office\u201D is a common phrase \u2014 it may fire during "
                                                   "normal speech. Consider \u201Cinsert the office\u201D."));
    EXPECT_TRUE(sheet->keywordNoteText().isEmpty());
    // The tab's own example ("my email") is not warned against as it is typed; every keyword that begins
    // with "my " is told what the next start makes of it instead.
    const struct {
        const char* typed;
        const char* note;
    } keywords[] = {
        {" my name ", "When Quelvox next starts, this keyword becomes \u201Cinsert my name\u201D, so it won\u2019t "
                      "fire mid-sentence."},
        {" My sign off ", "When Quelvox next starts, this keyword becomes \u201Cinsert My sign off\u201D, so it "
                          "won\u2019t fire mid-sentence."},
        {"mystery", ""},
        {"insert my sign off", ""},
    };
    for (const auto& keyword : keywords) {
        sheet->keywordField()->setText(QString::fromUtf8(keyword.typed));
        EXPECT_TRUE(sheet->warningText().isEmpty()) << keyword.typed;
        EXPECT_EQ(sheet->keywordNoteText(), QString::fromUtf8(keyword.note)) << keyword.typed;
    }
    sheet->expansionEditor()->setPlainText(QStringLiteral("Best wishes,\nPriya\n"));
    sheet->addButton()->click();

    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(stored(), QStringList({"insert my sign off|Best wishes,\nPriya|1|shortcut"}));
    EXPECT_EQ(rule->dateAdded(), date);
    EXPECT_EQ(listed(*view), QStringList({"insert my sign off"}));
}

TEST_F(ShortcutsViewTest, FailedSavesAreTakenBackAndReported) {
    add(QStringLiteral("sign off"), QStringLiteral("Best wishes"), Source::shortcut);
    auto page = this->page();
    page->setSelectedTab(WordReplacementView::DictionaryTab::shortcuts);
    ShortcutsView* view = page->shortcutsView();

    refuse(QStringLiteral("DELETE"));
    ReplacementListView* list = view->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->rowGeometry(0).remove.center());
    EXPECT_EQ(listed(*view), QStringList({"sign off"}));
    ConfirmationSheet* alert = page->alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->message().startsWith(QStringLiteral("Failed to save: ")));
    EXPECT_TRUE(alert->message().contains(refusal()));
    alert->actionButton()->click();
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
