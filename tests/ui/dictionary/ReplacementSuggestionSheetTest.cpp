#include "DictionaryFixture.h"
#include "cleanup/DictionaryLearningService.h"
#include "ui/common/ToggleSwitch.h"
#include "ui/dictionary/ReplacementSuggestionSheet.h"

#include <QPushButton>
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

    std::unique_ptr<ReplacementSuggestionSheet> sheetFor(const QList<ReplacementSuggestion>& offered) {
        auto sheet = std::make_unique<ReplacementSuggestionSheet>(SuggestionSheetItem::make(offered), context(),
                                                                  [this](int added) { m_committed.push_back(added); });
        sheet->open();
        return sheet;
    }

    std::vector<int> m_committed;
};

TEST_F(ReplacementSuggestionSheetTest, WhenEveryWordIsKnownNothingCanBeChosenOrAdded) {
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
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());

    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(m_committed.empty()) << "skipping reports nothing";
    EXPECT_EQ(storedCount(), 2);
}

TEST_F(ReplacementSuggestionSheetTest, TheSwitchesChooseAndTheCountAddedReachesTheCaller) {
    auto sheet = sheetFor(suggestions({{"cubernetes", "Kubernetes"}, {"clustr", "cluster"}, {"stagng", "staging"}}));
    EXPECT_EQ(sheet->addButton()->text(), QStringLiteral("Add 3 to Dictionary"));
    sheet->switches()[1]->click();
    EXPECT_EQ(sheet->addButton()->text(), QStringLiteral("Add 2 to Dictionary"));
    // A word that entered the dictionary while the sheet was open is not added twice.
    add(QStringLiteral("Stagng"), QStringLiteral("staging"));

    QTest::keyClick(sheet.get(), Qt::Key_Return);

    EXPECT_EQ(m_committed, std::vector<int>{1});
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(stored().contains(QStringLiteral("cubernetes|Kubernetes|1|autoLearned")));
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
    sheet->addButton()->click();
    EXPECT_EQ(m_committed, std::vector<int>{1});
    EXPECT_EQ(storedCount(), 1);
}

}  // namespace
