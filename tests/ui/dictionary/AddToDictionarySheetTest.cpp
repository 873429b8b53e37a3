#include "cleanup/WordReplacement.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "platform/store/SqliteDatabase.h"
#include "support/MemoryStore.h"
#include "ui/dictionary/AddToDictionarySheet.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AddToDictionarySheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_store = openMemoryStore({WordReplacement::schema()});
        ASSERT_TRUE(m_store);
    }

    ModelContext& context() { return m_store->mainContext(); }

    qint64 storedRules() {
        const auto count = context().count<WordReplacement>();
        EXPECT_TRUE(count);
        return count ? count.value() : -1;
    }

    std::unique_ptr<ModelStore> m_store;
};

TEST_F(AddToDictionarySheetTest, ShowsTheWordExactlyAsAskedFor) {
    AddToDictionarySheet sheet(QStringLiteral("  Kube ctl\n"), context());

    EXPECT_EQ(sheet.originalField()->text(), QStringLiteral("  Kube ctl\n"));
    EXPECT_EQ(sheet.replacementField()->text(), QString());
    EXPECT_TRUE(sheet.addButton()->isEnabled());
    EXPECT_EQ(sheet.errorText(), QString());
}

TEST_F(AddToDictionarySheetTest, AddIsOnlyEnabledWhileTheOriginalHasMoreThanSpaces) {
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"   ", false}, {"\t", false}, {" x ", true}, {"é", true},
    };
    AddToDictionarySheet sheet(QString(), context());
    for (const auto& [original, enabled] : cases) {
        sheet.originalField()->setText(QString::fromUtf8(original));
        EXPECT_EQ(sheet.addButton()->isEnabled(), enabled) << '"' << original << '"';
    }

    sheet.originalField()->setText(QStringLiteral("  "));
    sheet.addButton()->click();
    EXPECT_EQ(storedRules(), 0);
}

TEST_F(AddToDictionarySheetTest, AddSavesOneEnabledManualRuleAndCloses) {
    AddToDictionarySheet sheet(QStringLiteral(" kube "), context());
    sheet.open();
    sheet.replacementField()->setText(QStringLiteral("Kubernetes "));

    sheet.addButton()->click();

    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(context().hasChanges()) << "everything the sheet did is saved";
    const auto rules = context().fetch<WordReplacement>();
    ASSERT_TRUE(rules);
    ASSERT_EQ(rules.value().size(), 1u);
    const WordReplacement* rule = rules.value().front();
    EXPECT_EQ(rule->originalText(), QStringLiteral("kube"));
    EXPECT_EQ(rule->replacementText(), QStringLiteral("Kubernetes"));
    EXPECT_TRUE(rule->isEnabled());
    EXPECT_EQ(rule->source(), WordReplacement::Source::manual);
    EXPECT_EQ(rule->sourceRaw(), QStringLiteral("manual"));
    EXPECT_FALSE(rule->id().isNull());
}

TEST_F(AddToDictionarySheetTest, AFailedSaveStaysOpenWithTheErrorAndARetryAddsOneRule) {
    ASSERT_TRUE(
        m_store->database().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON WordReplacement "
                                                   "BEGIN SELECT RAISE(ABORT, 'the dictionary is read-only'); END")));
    AddToDictionarySheet sheet(QStringLiteral("kube"), context());
    sheet.open();
    sheet.replacementField()->setText(QStringLiteral("Kubernetes"));

    sheet.addButton()->click();

    EXPECT_TRUE(sheet.isVisible());
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(sheet.errorText().contains(QStringLiteral("the dictionary is read-only")))
        << sheet.errorText().toStdString();
    EXPECT_EQ(storedRules(), 0);
    EXPECT_EQ(sheet.originalField()->text(), QStringLiteral("kube")) << "what the user typed is kept";
    EXPECT_EQ(sheet.replacementField()->text(), QStringLiteral("Kubernetes"));

    sheet.addButton()->click();
    EXPECT_TRUE(sheet.isVisible()) << "a second failure is no success either";

    ASSERT_TRUE(m_store->database().execute(QStringLiteral("DROP TRIGGER refuse")));
    sheet.addButton()->click();

    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(storedRules(), 1) << "the failed attempts left no second copy behind";
}

TEST_F(AddToDictionarySheetTest, CancelWritesNothing) {
    AddToDictionarySheet sheet(QStringLiteral("kube"), context());
    sheet.open();
    sheet.replacementField()->setText(QStringLiteral("Kubernetes"));

    sheet.cancelButton()->click();

    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(storedRules(), 0);
}

}  // namespace
