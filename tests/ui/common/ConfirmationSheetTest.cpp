// The app's own alert: Cancel leading and the default, so neither Return nor Escape destroys anything; the
// destructive action trailing with its word in red; a notice's one OK the default; words that wrap to their
// full height at the design size and at a larger desktop font, well inside the sheet's edge.
#include "ui/ApplicationFont.h"
#include "ui/common/Appearance.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/common/QVColors.h"
#include "ui/common/QuelvoxStyle.h"
#include "ui/common/TextFit.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kTitle = QStringLiteral("Reset App");
const QString kMessage = QStringLiteral(
    "This will erase all settings, transcription history, downloaded models, and audio files. The app will restart "
    "with the onboarding guide. This cannot be undone.");

std::unique_ptr<ConfirmationSheet> confirmation() {
    return std::unique_ptr<ConfirmationSheet>(
        ConfirmationSheet::confirmation(nullptr, kTitle, kMessage, QStringLiteral("Reset Everything")));
}

class ConfirmationSheetTest : public ::testing::Test {
protected:
    void SetUp() override { Appearance::apply(QStringLiteral("light")); }
    void TearDown() override { Appearance::apply(QStringLiteral("light")); }
};

TEST_F(ConfirmationSheetTest, CancelLeadsAndIsTheDefaultTheDestructiveActionTrailsInRed) {
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        auto sheet = confirmation();
        sheet->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(sheet->buttons().size(), 2);
        QPushButton* cancel = sheet->buttons().first();
        QPushButton* destroy = sheet->buttons().last();
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(destroy->text(), QStringLiteral("Reset Everything"));
        EXPECT_LT(cancel->geometry().right(), destroy->geometry().left()) << "Cancel on the leading side";
        EXPECT_EQ(sheet->defaultButton(), cancel);
        const QColor red = QVColors::hue(QVColors::Hue::red, sheet->palette());
        EXPECT_EQ(destroy->palette().color(QPalette::ButtonText), red);
        EXPECT_NE(cancel->palette().color(QPalette::ButtonText), red);
        // The default is drawn filled with the accent, the other on the plain plate.
        const QImage picture = sheet->grab().toImage();
        const auto fillOf = [&picture, &sheet](const QPushButton* button) {
            const QPoint inside = button->mapTo(sheet.get(), QPoint(6, button->height() / 2));
            return picture.pixelColor(inside);
        };
        EXPECT_EQ(fillOf(cancel), QuelvoxStyle::defaultButtonColor(sheet->palette()));
        EXPECT_NE(fillOf(destroy), QuelvoxStyle::defaultButtonColor(sheet->palette()));
    }
}

TEST_F(ConfirmationSheetTest, OnlyTheDestructiveButtonConfirms) {
    const struct {
        const char* name;
        std::function<void(ConfirmationSheet&)> answer;
        bool confirmed;
    } answers[] = {
        {"Return", [](ConfirmationSheet& sheet) { QTest::keyClick(&sheet, Qt::Key_Return); }, false},
        {"Escape", [](ConfirmationSheet& sheet) { QTest::keyClick(&sheet, Qt::Key_Escape); }, false},
        {"Cancel", [](ConfirmationSheet& sheet) { sheet.cancelButton()->click(); }, false},
        {"closing the window", [](ConfirmationSheet& sheet) { sheet.close(); }, false},
        {"the destructive button", [](ConfirmationSheet& sheet) { sheet.actionButton()->click(); }, true},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.name);
        auto sheet = confirmation();
        QSignalSpy confirmed(sheet.get(), &ConfirmationSheet::confirmed);
        sheet->show();
        QCoreApplication::processEvents();
        answer.answer(*sheet);
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(sheet->wasConfirmed(), answer.confirmed);
        EXPECT_EQ(confirmed.size(), answer.confirmed ? 1 : 0);
    }
}

TEST_F(ConfirmationSheetTest, ANoticeHasOneDefaultOk) {
    std::unique_ptr<ConfirmationSheet> notice(
        ConfirmationSheet::notice(nullptr, QString(), QStringLiteral("Quelvox could not restart itself.")));
    QSignalSpy done(notice.get(), &ConfirmationSheet::confirmed);
    notice->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(notice->buttons().size(), 1);
    EXPECT_EQ(notice->cancelButton(), nullptr);
    EXPECT_EQ(notice->defaultButton(), notice->button(QStringLiteral("OK")));
    EXPECT_EQ(notice->message(), QStringLiteral("Quelvox could not restart itself."));
    QTest::keyClick(notice.get(), Qt::Key_Return);
    EXPECT_EQ(done.size(), 1);
    EXPECT_FALSE(notice->isVisible());
}

// A warning about a file kept aside: a way to see the file on the leading side and a second answer beside
// OK, neither closing the sheet by itself; OK still the default and the one way out; new words grow the open
// sheet to hold them.
TEST_F(ConfirmationSheetTest, AWarningsOtherButtonsActWithoutClosingAndOkStaysTheDefault) {
    std::unique_ptr<ConfirmationSheet> warning(ConfirmationSheet::warning(
        nullptr, QStringLiteral("Your history file was damaged"), QStringLiteral("The damaged copy is kept.")));
    QPushButton* reveal = warning->addLeadingButton(QStringLiteral("Show in file manager"));
    QPushButton* beside = warning->addTrailingButton(QStringLiteral("Quit Quelvox"));
    int revealed = 0;
    int besideClicks = 0;
    QObject::connect(reveal, &QPushButton::clicked, [&revealed] { ++revealed; });
    QObject::connect(beside, &QPushButton::clicked, [&besideClicks] { ++besideClicks; });
    warning->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(warning->buttons(), (QList<QPushButton*>{reveal, beside, warning->actionButton()}));
    EXPECT_LT(reveal->geometry().right(), beside->geometry().left());
    EXPECT_LT(beside->geometry().right(), warning->actionButton()->geometry().left());
    // Beside OK, not drifting toward the leading one: whatever room is left lies between the two sides.
    EXPECT_LE(warning->actionButton()->geometry().left() - beside->geometry().right(),
              beside->geometry().left() - reveal->geometry().right());
    EXPECT_EQ(warning->defaultButton(), warning->actionButton());

    reveal->click();
    beside->click();
    EXPECT_EQ(revealed, 1);
    EXPECT_EQ(besideClicks, 1);
    EXPECT_TRUE(warning->isVisible()) << "the caller decides what these buttons close";
    EXPECT_FALSE(warning->wasConfirmed());

    const int shortHeight = warning->height();
    const QString longer = QString(QStringLiteral("Nothing was deleted. ")).repeated(12);
    warning->setMessage(longer);
    QCoreApplication::processEvents();
    EXPECT_EQ(warning->message(), longer);
    EXPECT_GT(warning->height(), shortHeight);

    QTest::keyClick(warning.get(), Qt::Key_Return);
    EXPECT_TRUE(warning->wasConfirmed());
    EXPECT_FALSE(warning->isVisible());
}

// Every word shows, well inside the edge, at the design size and with a larger desktop font.
TEST_F(ConfirmationSheetTest, ItsWordsWrapToTheirFullHeightAtEitherFontSize) {
    const ApplicationFont restore;
    for (const int pixels : {13, 16, 20}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        auto sheet = confirmation();
        sheet->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(TextFit::problems(sheet.get()).isEmpty())
            << TextFit::problems(sheet.get()).join(QLatin1Char('\n')).toStdString();
        for (const QWidget* child : sheet->findChildren<QWidget*>()) {
            const QRect at(child->mapTo(sheet.get(), QPoint(0, 0)), child->size());
            EXPECT_GE(at.left(), 16) << child->metaObject()->className();
            EXPECT_LE(at.right(), sheet->width() - 16) << child->metaObject()->className();
        }
    }
}

}  // namespace
