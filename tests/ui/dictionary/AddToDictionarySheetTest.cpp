#include "DictionaryFixture.h"
#include "support/ContrastRatio.h"
#include "ui/common/Appearance.h"
#include "ui/dictionary/AddToDictionarySheet.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class AddToDictionarySheetTest : public DictionaryFixture {};

TEST_F(AddToDictionarySheetTest, TheWordIsShownReadOnlyAndAddFollowsTheReplacementTrimmedOfSpacesAndTabs) {
    AddToDictionarySheet sheet(QStringLiteral("Kube Ctl"), context());
    EXPECT_EQ(sheet.originalField()->text(), QStringLiteral("Kube Ctl"));
    EXPECT_TRUE(sheet.originalField()->isReadOnly());
    EXPECT_EQ(sheet.originalField()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(sheet.originalField()->placeholderText(), QString());
    EXPECT_EQ(sheet.replacementField()->placeholderText(), QStringLiteral("Type the correct word or phrase"));

    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"   ", false}, {"\t ", false}, {" x ", true}, {"\n", true}, {"\u00a0", true},
    };
    for (const auto& [typed, enabled] : cases) {
        sheet.replacementField()->setText(QString::fromUtf8(typed));
        EXPECT_EQ(sheet.addButton()->isEnabled(), enabled) << '"' << typed << '"';
    }
}

// The word the rule is for is read, not edited: it reads at 4.5:1 on its field in both appearances.
TEST_F(AddToDictionarySheetTest, TheWordReadsOnItsField) {
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        AddToDictionarySheet sheet(QStringLiteral("Kubernetes"), context());
        sheet.show();
        QCoreApplication::processEvents();
        const QImage shot = sheet.grab().toImage();
        const QLineEdit* field = sheet.originalField();
        const QRect area(field->mapTo(&sheet, QPoint(0, 0)), field->size());
        EXPECT_GE(strongestContrast(shot, imagePixels(shot, area.adjusted(4, 4, -4, -4))), 4.5) << look;
    }
    Appearance::apply(QStringLiteral("light"));
}

TEST_F(AddToDictionarySheetTest, AddStoresAManualRuleWithTheWordAsGivenAndCloses) {
    add(QStringLiteral("Kube Ctl"), QStringLiteral("kubectl"));
    AddToDictionarySheet sheet(QStringLiteral("Kube Ctl"), context());
    sheet.open();
    sheet.replacementField()->setText(QStringLiteral("\t kube-control "));

    QTest::keyClick(sheet.replacementField(), Qt::Key_Return);

    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(stored(), QStringList({"Kube Ctl|kube-control|1|manual", "Kube Ctl|kubectl|1|manual"}))
        << "no duplicate check: a second rule for the same word";
}

TEST_F(AddToDictionarySheetTest, AFailedSaveStaysOpenWithTheReasonAndARetryAddsOneRule) {
    AddToDictionarySheet sheet(QStringLiteral("kube"), context());
    sheet.open();
    sheet.replacementField()->setText(QStringLiteral("Kubernetes"));
    refuse(QStringLiteral("INSERT"));

    sheet.addButton()->click();
    sheet.addButton()->click();

    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(sheet.errorText().startsWith(QStringLiteral("Failed to save: "))) << sheet.errorText().toStdString();
    EXPECT_TRUE(sheet.errorText().contains(refusal()));
    EXPECT_EQ(sheet.replacementField()->text(), QStringLiteral("Kubernetes"));
    EXPECT_FALSE(context().hasChanges());

    lift(QStringLiteral("INSERT"));
    sheet.addButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(storedCount(), 1) << "the failed attempts left no second copy behind";
}

TEST_F(AddToDictionarySheetTest, CancelWritesNothing) {
    AddToDictionarySheet sheet(QStringLiteral("kube"), context());
    sheet.open();
    sheet.replacementField()->setText(QStringLiteral("Kubernetes"));
    QTest::keyClick(sheet.replacementField(), Qt::Key_Escape);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(storedCount(), 0);
}

}  // namespace
