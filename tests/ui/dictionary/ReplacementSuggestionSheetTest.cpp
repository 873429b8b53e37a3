/*
 * Exercises the sheet that offers corrected words for the dictionary, driving it through its
 * switches, its add button and the keyboard. A test puts rules into the fixture's store, builds
 * suggestions against that store, opens a sheet on them, then compares what the sheet shows with
 * what ends up stored. Rules meant to count as already known have to be added before the
 * suggestions are built. The sheet reports a commit through a callback, whose counts the fixture
 * collects, so a test can tell a skipped or failed commit from a successful one.
 */
#include "DictionaryFixture.h"
#include "ui/ApplicationFont.h"
#include "cleanup/DictionaryLearningService.h"
#include "support/ContrastRatio.h"
#include "ui/common/Appearance.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/ToggleSwitch.h"
#include "ui/dictionary/ReplacementSuggestionSheet.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace {

class ReplacementSuggestionSheetTest : public DictionaryFixture {
protected:
    // The proposals a correction of these words makes, as the history's edit builds them.
    QList<ReplacementSuggestion> suggestions(const std::vector<std::pair<const char*, const char*>>& words) {
        QList<WordDiff> diffs;
        for (const auto& [original, replacement] : words) {
            diffs.push_back(WordDiff{QString::fromUtf8(original), QString::fromUtf8(replacement)});
        }
        return DictionaryLearningService::buildSuggestions(diffs, context());
    }

    // The caller owns the sheet, already open. Its callback captures the fixture, so the sheet
    // must not outlive the test; a local in the test body is destroyed before the fixture is.
    std::unique_ptr<ReplacementSuggestionSheet> sheetFor(const QList<ReplacementSuggestion>& offered) {
        auto sheet = std::make_unique<ReplacementSuggestionSheet>(SuggestionSheetItem::make(offered), context(),
                                                                  [this](int added) { m_committed.push_back(added); });
        sheet->open();
        return sheet;
    }

    // One entry per reported commit, holding the number of rules added. Empty means nothing was
    // reported, while {1} means exactly one commit that added one rule.
    std::vector<int> m_committed;
};

TEST_F(ReplacementSuggestionSheetTest, WhenEveryWordIsKnownNothingCanBeChosenOrAdded) {
    // One rule can list several triggers separated by commas. "Kubernetis" below must match the
    // second of them despite its capital letter.
    add(QStringLiteral("cubernetes, kubernetis"), QStringLiteral("Kubernetes"));
    add(QStringLiteral("clustr"), QStringLiteral("cluster"));
    auto sheet = sheetFor(suggestions({{"Kubernetis", "Kubernetes"}, {"clustr", "cluster"}}));

    ASSERT_EQ(sheet->switches().size(), 2);
    for (ToggleSwitch* toggle : sheet->switches()) {
        EXPECT_FALSE(toggle->isChecked());
        EXPECT_FALSE(toggle->isEnabled());
    }
    EXPECT_EQ(sheet->addButton()->text(), QStringLiteral("Add 0 to Dictionary"));
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    // Return must not get past the disabled button: with nothing to add, the sheet stays open.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());

    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(m_committed.empty()) << "skipping reports nothing";
    EXPECT_EQ(storedCount(), 2);
}

// With a larger desktop font a known word's note still shows whole, inside the list: the sheet keeps its
// width and the list cannot scroll sideways, so a row wider than the list would lose its end.
TEST_F(ReplacementSuggestionSheetTest, AKnownWordsNoteStaysInsideTheListAtALargerFont) {
    add(QStringLiteral("cubernetes"), QStringLiteral("Kubernetes"));
    for (const int pixels : {13, 16, 20}) {
        SCOPED_TRACE(pixels);
        const ApplicationFont restore;
        ApplicationFont::setPixels(pixels);
        auto sheet = sheetFor(suggestions({{"cubernetes", "Kubernetes"}, {"helm chart", "Helm chart"}}));
        // Layout work is posted to the event loop, so it has to run before positions and sizes are
        // read.
        QCoreApplication::processEvents();
        auto* note = sheet->findChild<QWidget*>(QStringLiteral("alreadyInDictionary"));
        ASSERT_NE(note, nullptr);
        auto* list = sheet->findChild<QScrollArea*>();
        ASSERT_NE(list, nullptr);
        const QRect shown = list->viewport()->rect();
        // Mapped into the viewport's coordinates so both rectangles share an origin; contains()
        // then fails if any edge of the note sticks out.
        const QRect noteRect(note->mapTo(list->viewport(), QPoint(0, 0)), note->size());
        EXPECT_TRUE(shown.contains(noteRect)) << "note at " << noteRect.x() << "+" << noteRect.width()
                                              << " in a list " << shown.width() << " wide";
        // Wrapping breaks only between words, so the measured text comes out wider than the note
        // when a single word does not fit.
        EXPECT_GE(note->width(), QFontMetrics(note->font()).boundingRect(note->rect(), Qt::TextWordWrap,
                                                                          QStringLiteral("Already in dictionary"))
                                     .width());
    }
}

// The struck word being replaced is faded, yet read at 4.5:1 on its row; a known word's row carries the check
// beside its note, and its switch says why it is off, in both appearances.
TEST_F(ReplacementSuggestionSheetTest, TheStruckWordReadsAndAKnownRuleShowsAsThere) {
    add(QStringLiteral("cubernetes"), QStringLiteral("Kubernetes"));
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        auto sheet = sheetFor(suggestions({{"cubernetes", "Kubernetes"}, {"clustr", "cluster"}}));
        QCoreApplication::processEvents();
        const QImage shot = sheet->grab().toImage();
        for (const QString& word : {QStringLiteral("cubernetes"), QStringLiteral("clustr")}) {
            const auto labels = sheet->findChildren<TextLabel*>();
            const auto found = std::find_if(labels.cbegin(), labels.cend(),
                                            [&](const TextLabel* label) { return label->text() == word; });
            ASSERT_NE(found, labels.cend()) << word.toStdString();
            // The grabbed image starts at the sheet's top left corner, so the label's place is
            // taken relative to the sheet, not to its row.
            const QRect area((*found)->mapTo(sheet.get(), QPoint(0, 0)), (*found)->size());
            EXPECT_GE(strongestContrast(shot, imagePixels(shot, area)), 4.5) << word.toStdString();
        }
        auto* note = sheet->findChild<QWidget*>(QStringLiteral("alreadyInDictionary"));
        ASSERT_NE(note, nullptr);
        // Searching from the note's parent keeps the count to the known word's own row.
        const auto checks = note->parentWidget()->findChildren<SymbolView*>();
        ASSERT_EQ(checks.size(), 1);
        EXPECT_TRUE(checks.front()->isVisible());
        EXPECT_LT(checks.front()->mapTo(sheet.get(), QPoint(0, 0)).x(), note->mapTo(sheet.get(), QPoint(0, 0)).x());
        ASSERT_EQ(sheet->switches().size(), 2) << "a switch for each suggestion";
        // Switches follow the order of the suggestions: the first is the known "cubernetes", the
        // second the new "clustr", which has nothing to explain.
        EXPECT_EQ(sheet->switches()[0]->toolTip(), QStringLiteral("Already in dictionary"));
        EXPECT_EQ(sheet->switches()[1]->toolTip(), QString());
    }
    // The loop ends in the dark look, which is set through a static call and not on the sheet, so
    // it would otherwise carry over to later tests.
    Appearance::apply(QStringLiteral("light"));
}

TEST_F(ReplacementSuggestionSheetTest, TheSwitchesChooseAndTheCountAddedReachesTheCaller) {
    auto sheet = sheetFor(suggestions({{"cubernetes", "Kubernetes"}, {"clustr", "cluster"}, {"stagng", "staging"}}));
    EXPECT_EQ(sheet->addButton()->text(), QStringLiteral("Add 3 to Dictionary"));
    ASSERT_EQ(sheet->switches().size(), 3) << "a switch for each suggestion";
    sheet->switches()[1]->click();
    EXPECT_EQ(sheet->addButton()->text(), QStringLiteral("Add 2 to Dictionary"));
    // A word that entered the dictionary while the sheet was open is not added twice.
    add(QStringLiteral("Stagng"), QStringLiteral("staging"));

    QTest::keyClick(sheet.get(), Qt::Key_Return);

    // Three were offered and "clustr" was switched off, leaving two chosen. "stagng" was stored
    // meanwhile under a different case, so the reported count is 1, not 2.
    EXPECT_EQ(m_committed, std::vector<int>{1});
    EXPECT_FALSE(sheet->isVisible());
    // The stored form reads trigger, replacement, enabled as 1 or 0, then source.
    EXPECT_TRUE(stored().contains(QStringLiteral("cubernetes|Kubernetes|1|autoLearned")));
    // One rule came from the sheet and one from the add above; "clustr" is not among them.
    EXPECT_EQ(storedCount(), 2);
}

TEST_F(ReplacementSuggestionSheetTest, AFailedCommitStaysOpenWithTheReasonAndARetryAddsOnce) {
    auto sheet = sheetFor(suggestions({{"cubernetes", "Kubernetes"}}));
    refuse(QStringLiteral("INSERT"));
    sheet->addButton()->click();

    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->errorText().startsWith(QStringLiteral("Failed to save: "))) << sheet->errorText().toStdString();
    EXPECT_TRUE(sheet->errorText().contains(refusal()));
    EXPECT_TRUE(m_committed.empty());

    lift(QStringLiteral("INSERT"));
    // The same sheet is used again. A single stored rule afterwards shows that the refused attempt
    // left nothing pending for this save to write as well.
    sheet->addButton()->click();
    EXPECT_EQ(m_committed, std::vector<int>{1});
    EXPECT_EQ(storedCount(), 1);
}

}  // namespace
