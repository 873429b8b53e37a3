/*
 * Clicks through the pack browser sheet as a user would and checks what comes of it: the button's
 * title, the count handed to the sheet's callback, the rows in the store file and the moment the
 * sheet closes. Two small pack files, written before each of these tests, supply what gets
 * installed, and the fake clock moves the closing delay on without real waiting. One test goes
 * through the whole page instead, where the count ends up in an alert. The last test needs no
 * store: it paints a single tile at two font sizes and measures its colours.
 */
#include "../ApplicationFont.h"
#include "DictionaryFixture.h"
#include "ui/common/Appearance.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/common/QVColors.h"
#include "ui/dictionary/DictionaryPackBrowserSheet.h"
#include "ui/dictionary/PackTile.h"
#include "ui/dictionary/ReplacementListModel.h"
#include "ui/dictionary/ReplacementListView.h"

#include <QPushButton>
#include <QTest>

namespace {

class DictionaryPackBrowserSheetTest : public DictionaryPageFixture {
protected:
    void SetUp() override {
        // Has to come first: it opens the store and points the pack folder at the temporary
        // directory that writePack() then writes into.
        DictionaryPageFixture::SetUp();
        // Four entries but three triggers, as "shared term" and "Shared Term" differ only in case:
        // one pack alone adds 2 rules, both together add 3.
        writePack("medical", {{"hippa", "HIPAA"}, {"shared term", "medical"}});
        writePack("legal", {{"habeus", "habeas"}, {"Shared Term", "legal"}});
    }

    std::unique_ptr<DictionaryPackBrowserSheet> browser() {
        // The callback writes to the fixture's m_reported, which outlives the sheet because each
        // test holds the sheet in a local variable.
        auto sheet = std::make_unique<DictionaryPackBrowserSheet>(context(), m_clock,
                                                                  [this](int added) { m_reported.push_back(added); });
        sheet->open();
        return sheet;
    }

    // One element per call of the callback, so a reported 0 gives {0} and can be told from no
    // report at all, which leaves this empty.
    std::vector<int> m_reported;
};

TEST_F(DictionaryPackBrowserSheetTest, TheInstallButtonNamesHowManyPacksAreTicked) {
    auto sheet = browser();
    // Fatal on a mismatch, since constLast() below must not be called on an empty list.
    ASSERT_EQ(sheet->tiles().size(), 13);
    EXPECT_EQ(sheet->tiles().constLast()->pack().name, QStringLiteral("Creative & Design"));
    // The pack file written in SetUp() has two entries, so this figure does not come from counting
    // them.
    EXPECT_EQ(sheet->tile(QStringLiteral("medical"))->termsText(), QStringLiteral("304 terms"));

    struct Step {
        const char* tick;
        const char* title;
        bool enabled;
    };
    // The steps build on each other, as a click toggles a tile: medical on (1), legal on (2),
    // legal off (1), medical off (0). The null first step checks the sheet before any click.
    const Step steps[] = {
        {nullptr, "Install 0 Packs", false}, {"medical", "Install 1 Pack", true},   {"legal", "Install 2 Packs", true},
        {"legal", "Install 1 Pack", true},   {"medical", "Install 0 Packs", false},
    };
    for (const Step& step : steps) {
        if (step.tick != nullptr) {
            QTest::mouseClick(sheet->tile(QString::fromLatin1(step.tick)), Qt::LeftButton);
        }
        EXPECT_EQ(sheet->installButton()->text(), QString::fromUtf8(step.title));
        EXPECT_EQ(sheet->installButton()->isEnabled(), step.enabled) << step.title;
    }
    EXPECT_TRUE(sheet->selectedPacks().isEmpty());
    EXPECT_FALSE(sheet->tile(QStringLiteral("medical"))->isChecked());

    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible()) << "Return does nothing while nothing is ticked";
    EXPECT_TRUE(m_reported.empty());
}

TEST_F(DictionaryPackBrowserSheetTest, InstallingReportsTheCountShowsInstalledAndClosesAfterAMoment) {
    auto sheet = browser();
    QTest::mouseClick(sheet->tile(QStringLiteral("medical")), Qt::LeftButton);
    QTest::mouseClick(sheet->tile(QStringLiteral("legal")), Qt::LeftButton);

    sheet->installButton()->click();

    // A trigger that two ticked packs share is added once.
    EXPECT_EQ(m_reported, std::vector<int>{3});
    // Counted over the probe's own connection, so the rules have reached the file and are not
    // merely pending in the context.
    EXPECT_EQ(storedCount(), 3);
    EXPECT_TRUE(sheet->installedLabel()->isVisible());
    EXPECT_FALSE(sheet->installButton()->isVisible());
    EXPECT_TRUE(sheet->isVisible());
    // Brackets the delay: still open at 0.7 s, closed at 0.8 s in total. Time moves only when the
    // test advances the clock.
    m_clock.advanceSeconds(0.7);
    EXPECT_TRUE(sheet->isVisible());
    m_clock.advanceSeconds(0.1);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
}

TEST_F(DictionaryPackBrowserSheetTest, CancelAfterTheInstallClosesAtOnceAndKeepsTheRules) {
    auto sheet = browser();
    QTest::mouseClick(sheet->tile(QStringLiteral("medical")), Qt::LeftButton);
    sheet->installButton()->click();
    sheet->cancelButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(m_reported, std::vector<int>{2});
    // Goes past the closing delay of the install. Had that close still been pending, it would have
    // turned the result from Rejected to Accepted.
    m_clock.advanceSeconds(1);
    EXPECT_EQ(sheet->result(), QDialog::Rejected) << "the delayed close does not run again";

    // Installed again, everything is there already: 0 is still reported.
    auto again = browser();
    EXPECT_FALSE(again->tile(QStringLiteral("medical"))->isChecked()) << "each presentation starts unticked";
    QTest::mouseClick(again->tile(QStringLiteral("medical")), Qt::LeftButton);
    again->installButton()->click();
    // Both sheets report into the same vector: 2 from the first install, 0 from the second.
    EXPECT_EQ(m_reported, (std::vector<int>{2, 0}));
    EXPECT_TRUE(again->installedLabel()->isVisible());
}

TEST_F(DictionaryPackBrowserSheetTest, AFailedInstallSaysWhyStaysOpenAndReportsNothing) {
    refuse(QStringLiteral("INSERT"));
    auto sheet = browser();
    QTest::mouseClick(sheet->tile(QStringLiteral("medical")), Qt::LeftButton);
    sheet->installButton()->click();

    // The sheet's own prefix is followed by the store's message, which the next line recognises by
    // the text the trigger raises.
    EXPECT_TRUE(sheet->errorText().startsWith(QStringLiteral("Failed to save: "))) << sheet->errorText().toStdString();
    EXPECT_TRUE(sheet->errorText().contains(refusal()));
    EXPECT_TRUE(m_reported.empty()) << "no \"Added 0 new dictionary entries\"";
    EXPECT_FALSE(sheet->installedLabel()->isVisible());
    EXPECT_TRUE(sheet->installButton()->isEnabled());
    // Longer than the delay after a successful install, so a close started in spite of the failure
    // would show here.
    m_clock.advanceSeconds(1);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(storedCount(), 0);

    lift(QStringLiteral("INSERT"));
    // The tile is not clicked again: the tick has survived the failure, and the retry installs
    // both medical entries.
    sheet->installButton()->click();
    EXPECT_EQ(m_reported, std::vector<int>{2});
}

TEST_F(DictionaryPackBrowserSheetTest, ThePageReportsTheCountInItsAlert) {
    auto view = page();
    view->presentPackBrowser();
    // The page creates this sheet itself, so m_reported plays no part and the count is followed to
    // the page's alert instead.
    DictionaryPackBrowserSheet* sheet = view->packBrowser();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->tile(QStringLiteral("legal")), Qt::LeftButton);
    sheet->installButton()->click();

    const ConfirmationSheet* alert = view->alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("Import/Export"));
    EXPECT_EQ(alert->message(), QStringLiteral("Added 2 new dictionary entries"));
    EXPECT_EQ(view->content(), WordReplacementView::Content::groupedSections);
    const auto& sections = view->listView()->listModel()->sections();
    // The store was empty and legal was the sole pack ticked, so its two rules form a single
    // section.
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections.front().title, QStringLiteral("Legal"));
    EXPECT_EQ(sections.front().count(), 2);
}

}  // namespace

namespace {

// A ticked tile's check box is the app's, in the accent every other ticked check box has; the orange is the
// pack symbol's plate. Both grow with the desktop's font as the words do: at a larger font a box of the
// designed size reads as a dot beside the name.
TEST(PackTile, ItsCheckBoxIsEveryCheckBoxsAndGrowsWithTheFontAsItsSymbolDoes) {
    Appearance::apply(QStringLiteral("light"));
    // Builds a new tile on each call, so that the tile is laid out under the font in force at that
    // moment, and returns the plate's and the box's width in pixels.
    const auto solidWidths = [] {
        DictionaryPack pack;
        pack.id = QStringLiteral("medical");
        pack.name = QStringLiteral("Medical");
        pack.icon = QStringLiteral("cross.case.fill");
        pack.entryCount = 304;
        PackTile tile(pack);
        tile.setChecked(true);
        tile.resize(320, tile.heightForWidth(320));
        const QImage image = tile.grab().toImage();
        // The mask drops the alpha byte, leaving red, green and blue to compare.
        const QRgb plate = QVColors::solid(QVColors::Hue::orange).rgb() & 0xffffff;
        const QRgb box = QVColors::accent(tile.palette()).rgb() & 0xffffff;
        // The widest run of each colour in its half: the symbol's plate on the left, the box on the right.
        std::pair<int, int> widths;
        for (int y = 0; y < image.height(); ++y) {
            int left = 0;
            int right = 0;
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y) & 0xffffff;
                // Counts exact matches along one row, so pixels blended with another colour are
                // left out. In an image 320 pixels wide, columns 0 to 159 count for the plate and
                // 160 to 319 for the box.
                left += x < image.width() / 2 && pixel == plate ? 1 : 0;
                right += x >= image.width() / 2 && pixel == box ? 1 : 0;
            }
            widths = {std::max(widths.first, left), std::max(widths.second, right)};
        }
        return widths;
    };
    ApplicationFont font;
    const auto [designedPlate, designedBox] = solidWidths();
    // A width of 0 would mean the colour was not found, and the growth checks below would then
    // pass for next to nothing.
    ASSERT_GT(designedBox, 0);
    ASSERT_GT(designedPlate, 0);
    ApplicationFont::setPixels(20);
    const auto [grownPlate, grownBox] = solidWidths();
    // More than a quarter wider, in whole numbers: a box of 16 gives 16 * 5 / 4 = 20, so the grown
    // one needs at least 21.
    EXPECT_GT(grownBox, designedBox * 5 / 4);
    EXPECT_GT(grownPlate, designedPlate * 5 / 4);
}

}  // namespace
