#include "insertion/AppProfileManager.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/settings/AppProfileEditor.h"
#include "ui/settings/AppProfileList.h"
#include "ui/settings/AppProfileRow.h"
#include "ui/common/Appearance.h"
#include "ui/common/DisclosureChevron.h"
#include "ui/common/QVColors.h"
#include "ui/common/QuelvoxStyle.h"

#include "platform/base/UserDefaults.h"
#include "support/FakeApplicationWorkspace.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "ui/UiTestHelpers.h"
#include "ui/ApplicationFont.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// The profile rows and their editor, used as a user would (clicks and typing): what they show and
// what a click stores.

namespace {

const QString kId = QStringLiteral("org.example.Mail");

class AppProfileEditorTest : public ::testing::Test {
protected:
    AppProfileEditorTest()
        : defaults(folder.filePath(QStringLiteral("defaults.json"))), manager(defaults, workspace, clock) {}

    DetectedApp mail(bool withIcon = true) {
        QPixmap icon(32, 32);
        icon.fill(Qt::darkCyan);
        return {kId, QStringLiteral("Mail"), withIcon ? QIcon(icon) : QIcon(), clock.wallNow()};
    }
    std::unique_ptr<AppProfileRow> rowFor(const DetectedApp& app) {
        auto row = std::make_unique<AppProfileRow>(app, manager.profile(app.bundleID), manager);
        row->resize(480, 300);
        row->show();
        return row;
    }
    // Opens the row and lets its animation finish, so that the editor's controls can be clicked.
    AppProfileEditor* open(AppProfileRow& row) {
        QTest::mouseClick(row.header(), Qt::LeftButton);
        if (!waitUntil([&] { return row.editor() != nullptr; })) {
            ADD_FAILURE() << "the row opened no editor";
            return nullptr;
        }
        runEventLoop(AppProfileRow::kAnimationMs * 2);
        return row.editor();
    }
    void choose(AppProfileEditor& editor, const QString& label, const QString& choice) {
        SegmentedPicker* picker = editor.picker(label);
        ASSERT_NE(picker, nullptr) << label.toStdString();
        const int index = static_cast<int>(picker->choices().indexOf(choice));
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(index).center());
    }
    QStringList shown(AppProfileEditor& editor) {
        QStringList choices;
        for (const char* label : {"Add Space After Paste", "Smart Insert", "Remove Filler Words"}) {
            choices << editor.picker(QLatin1String(label))->currentText();
        }
        choices << (editor.customPromptToggle()->isChecked() ? QStringLiteral("prompt on") : QStringLiteral("off"));
        return choices;
    }
    QJsonObject stored() {
        return QJsonDocument::fromJson(defaults.data(AppProfileManager::kStorageKey)).object().value(kId).toObject();
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    FakeApplicationWorkspace workspace;
    FakeClock clock;
    AppProfileManager manager;
};

// The summary names each override with the state a flag is set to, so a flag set to off does not read as on;
// its tooltip names each overridden setting as the editor's rows do. A long summary wraps in a narrow row
// rather than running under the chevron.
TEST_F(AppProfileEditorTest, SummariesSayWhatAProfileOverrides) {
    struct Case {
        AppProfile profile;
        QString summary;
        QString detail;
    };
    const QString name = QStringLiteral("Mail");
    const Case cases[] = {
        {{kId, name, {}, {}, {}, {}, {}}, QStringLiteral("Using defaults"), QString()},
        {{kId, name, {}, {}, {}, false, {}}, QStringLiteral("Custom: filler removal off"),
         QStringLiteral("Set for this app: Remove Filler Words Off")},
        {{kId, name, {}, {}, false, {}, QStringLiteral("x")}, QStringLiteral("Custom: smart insert off, prompt"),
         QStringLiteral("Set for this app: Smart Insert Off, Custom Prompt")},
        {{kId, name, {}, true, false, {}, {}}, QStringLiteral("Custom: space after paste on, smart insert off"),
         QStringLiteral("Set for this app: Add Space After Paste On, Smart Insert Off")},
        {{kId, name, QStringLiteral("email"), true, true, true, QString()},
         QStringLiteral("Custom: space after paste on, smart insert on, filler removal on, preset, prompt"),
         QStringLiteral("Set for this app: Add Space After Paste On, Smart Insert On, Remove Filler Words On, "
                        "Formatting Preset, Custom Prompt")},
        {{kId, name, {}, {}, {}, {}, QString()}, QStringLiteral("Custom: prompt"),  // an empty prompt counts
         QStringLiteral("Set for this app: Custom Prompt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary.toStdString());
        AppProfileRow row(mail(), c.profile, manager);
        EXPECT_EQ(row.summaryText(), c.summary);
        EXPECT_EQ(row.summaryDetail(), c.detail);
        row.resize(300, row.heightForWidth(300));
        row.show();
        QLabel* summary = nullptr;
        for (QLabel* label : row.header()->findChildren<QLabel*>()) {
            if (label->text() == c.summary) {
                summary = label;
            }
        }
        ASSERT_NE(summary, nullptr);
        EXPECT_GE(summary->height(), summary->heightForWidth(summary->width())) << "shown whole";
        auto* chevron = row.header()->findChild<DisclosureChevron*>();
        EXPECT_LE(summary->mapTo(&row, QPoint(summary->width(), 0)).x(), chevron->mapTo(&row, QPoint()).x());
    }
    AppProfileRow none(mail(), std::nullopt, manager);
    EXPECT_EQ(none.summaryText(), QStringLiteral("Using defaults"));
    EXPECT_EQ(none.summaryDetail(), QString());
    // A profile saved back to no override loses the tooltip with its summary.
    AppProfileRow changed(mail(), cases[1].profile, manager);
    changed.setProfile(cases[0].profile);
    EXPECT_EQ(changed.summaryDetail(), QString());
}

TEST_F(AppProfileEditorTest, WithoutAProfileEverythingIsDefaultAndSavingThatStoresNoOverride) {
    auto row = rowFor(mail());
    AppProfileEditor* editor = open(*row);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(shown(*editor), (QStringList{"Default", "Default", "Default", "off"}));
    EXPECT_EQ(editor->picker(QStringLiteral("Smart Insert"))->choices(), (QStringList{"Default", "On", "Off"}));
    EXPECT_FALSE(editor->customPromptEditor()->isVisible());

    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_EQ(stored(), (QJsonObject{{"bundleID", kId}, {"displayName", "Mail"}}));
    EXPECT_EQ(row->summaryText(), QStringLiteral("Using defaults"));
}

TEST_F(AppProfileEditorTest, SaveStoresThePickersAndThePrompt) {
    AppProfileList list(manager);
    workspace.frontmost = FakeApplicationWorkspace::app(kId, QStringLiteral("Mail"));
    manager.captureCurrentApp();
    ASSERT_EQ(list.rowCount(), 1);
    list.resize(480, 400);
    list.show();
    AppProfileEditor* editor = open(*list.row(0));
    choose(*editor, QStringLiteral("Add Space After Paste"), QStringLiteral("Off"));
    choose(*editor, QStringLiteral("Smart Insert"), QStringLiteral("On"));
    QTest::mouseClick(editor->customPromptToggle(), Qt::LeftButton);
    ASSERT_TRUE(editor->customPromptEditor()->isVisible());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);  // an empty prompt is stored as present
    EXPECT_EQ(stored(), (QJsonObject{{"bundleID", kId},
                                     {"displayName", "Mail"},
                                     {"appendTrailingSpace", false},
                                     {"smartInsertEnabled", true},
                                     {"transcriptionPrompt", ""}}));
    // The row shows the new summary at once, and stays open with the same editor.
    EXPECT_EQ(list.row(0)->summaryText(), QStringLiteral("Custom: space after paste off, smart insert on, prompt"));
    EXPECT_EQ(list.row(0)->editor(), editor);

    QTest::keyClicks(editor->customPromptEditor(), QStringLiteral("Formal English."));
    QTest::mouseClick(editor->customPromptToggle(), Qt::LeftButton);  // off: saved without a prompt
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(stored().contains(QStringLiteral("transcriptionPrompt")));
    EXPECT_EQ(editor->customPrompt(), QStringLiteral("Formal English."));  // kept until the row closes
}

TEST_F(AppProfileEditorTest, ResetClearsEveryOverrideAtOnceAndKeepsTheEntry) {
    manager.setProfile({kId, QStringLiteral("Mail"), QStringLiteral("email"), true, false, false, QStringLiteral("p")});
    auto row = rowFor(mail());
    AppProfileEditor* editor = open(*row);
    EXPECT_EQ(shown(*editor), (QStringList{"On", "Off", "Off", "prompt on"}));
    EXPECT_EQ(editor->customPrompt(), QStringLiteral("p"));
    QTest::mouseClick(editor->resetButton(), Qt::LeftButton);
    EXPECT_EQ(stored(), (QJsonObject{{"bundleID", kId}, {"displayName", "Mail"}}));
    EXPECT_EQ(shown(*editor), (QStringList{"Default", "Default", "Default", "off"}));
    EXPECT_EQ(editor->customPrompt(), QString());

    // Saving never keeps a preset either: the editor has no control for it.
    manager.setProfile({kId, QStringLiteral("Mail"), QStringLiteral("email"), {}, {}, {}, {}});
    row->setProfile(manager.profile(kId));
    EXPECT_EQ(row->summaryText(), QStringLiteral("Custom: preset"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(stored().contains(QStringLiteral("formattingPreset")));
}

TEST_F(AppProfileEditorTest, ClosingDropsUnsavedEdits) {
    manager.setProfile({kId, QStringLiteral("Mail"), {}, {}, {}, false, {}});
    auto row = rowFor(mail());
    AppProfileEditor* editor = open(*row);
    EXPECT_EQ(shown(*editor), (QStringList{"Default", "Default", "Off", "off"}));
    choose(*editor, QStringLiteral("Remove Filler Words"), QStringLiteral("On"));
    QTest::mouseClick(row->header(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return row->editor() == nullptr; }));
    editor = open(*row);
    EXPECT_EQ(shown(*editor), (QStringList{"Default", "Default", "Off", "off"}));
    EXPECT_EQ(stored().value(QStringLiteral("removeFillerWords")), false);
}

// An application without an icon gets a tile with its initial, filled like an icon: an empty outlined
// square would read as a box nobody ticked. At the design's font and a larger one, its tile is as large as
// another row's icon and the names beside them line up.
TEST_F(AppProfileEditorTest, AnApplicationWithoutIconGetsAFilledTileThatLinesUpWithIcons) {
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        auto with = rowFor(mail(true));
        auto without = rowFor(mail(false));
        auto* icon = with->header()->findChild<QWidget*>(QStringLiteral("appIcon"));
        auto* tile = without->header()->findChild<QWidget*>(QStringLiteral("appInitial"));
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->geometry(), icon->geometry());
        EXPECT_GE(tile->height() * 13, 24 * pixels - 13) << "it grows with the name beside it";
        const auto nameLeft = [](AppProfileRow& row) {
            for (const QLabel* label : row.header()->findChildren<QLabel*>()) {
                if (label->text() == QStringLiteral("Mail")) {
                    return label->mapTo(row.header(), QPoint(0, 0)).x();
                }
            }
            return -1;
        };
        EXPECT_EQ(nameLeft(*without), nameLeft(*with));
        EXPECT_GE(nameLeft(*with), 0);

        const QImage picture = tile->grab().toImage();
        const QColor corner = picture.pixelColor(0, 0);
        const QColor inside = picture.pixelColor(picture.width() / 6, picture.height() / 2);
        EXPECT_NE(inside.rgba(), corner.rgba()) << "filled, not an outline";
    }
}

// A tile that has no colour of its own (a dark terminal icon, a light one, the initial's plate) is told
// from the card only by its lightness: its edge stands out from the card at 3:1 in either appearance,
// also where the icon leaves a see-through margin around its plate.
TEST_F(AppProfileEditorTest, GreyTilesStandOutFromTheCardInBothAppearances) {
    struct Case {
        const char* what;
        std::optional<QColor> icon;  // none: the initial's tile
        int margin;                  // a see-through margin around the icon's plate, of 64 pixels
    };
    const Case cases[] = {{"dark icon", QColor(0x3a, 0x3a, 0x3c), 0},
                          {"dark icon with a margin", QColor(0x3a, 0x3a, 0x3c), 4},
                          {"light icon", QColor(0xf2, 0xf2, 0xf4), 0},
                          {"black icon", QColor(Qt::black), 0},
                          {"no icon", std::nullopt, 0}};
    for (const bool dark : {false, true}) {
        const QPalette palette = dark ? Appearance::darkPalette() : Appearance::lightPalette();
        const QColor card = QVColors::cardSurfaces(palette).constFirst();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (dark ? ", dark" : ", light"));
            DetectedApp app = mail(false);
            if (c.icon) {
                QPixmap picture(64, 64);
                picture.fill(Qt::transparent);
                QPainter(&picture).fillRect(QRect(0, 0, 64, 64).adjusted(c.margin, c.margin, -c.margin, -c.margin),
                                            *c.icon);
                app.icon = QIcon(picture);
            }
            auto row = rowFor(app);
            row->setPalette(palette);
            QWidget* tile = row->header()->findChild<QWidget*>(
                c.icon ? QStringLiteral("appIcon") : QStringLiteral("appInitial"));
            ASSERT_NE(tile, nullptr);
            QImage onCard(tile->size(), QImage::Format_ARGB32_Premultiplied);
            onCard.fill(card);
            tile->render(&onCard, QPoint(), QRegion(), QWidget::DrawChildren);
            // What meets the card in the middle of the top and of the leading side, within its outer pixels.
            for (const QPoint step : {QPoint(0, 1), QPoint(1, 0)}) {
                const QPoint start = step.y() != 0 ? QPoint(tile->width() / 2, 0) : QPoint(0, tile->height() / 2);
                double strongest = 1.0;
                for (int in = 0; in < 3; ++in) {
                    strongest = std::max(strongest, QVColors::contrast(onCard.pixelColor(start + step * in), card));
                }
                EXPECT_GE(strongest, QVColors::kControlContrast) << (step.y() != 0 ? "top" : "side");
            }
        }
    }
}

// A custom prompt is prose: it is written in the text font every other field uses, not in monospace.
TEST_F(AppProfileEditorTest, TheCustomPromptIsSetInTheTextFont) {
    auto row = rowFor(mail());
    AppProfileEditor* editor = open(*row);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->customPromptToggle(), Qt::LeftButton);
    const QFontInfo shown(editor->customPromptEditor()->font());
    EXPECT_FALSE(shown.fixedPitch()) << shown.family().toStdString();
    EXPECT_EQ(shown.family(), QFontInfo(QApplication::font()).family());
}

// The chevron that opens a row is drawn as large as the name beside it grows, not a speck at a large
// desktop font; "Reset to Defaults" is drawn as a button, its edge as plain as any control's.
TEST_F(AppProfileEditorTest, TheChevronGrowsWithTheNameAndResetLooksPressable) {
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        auto row = rowFor(mail());
        auto* chevron = row->header()->findChild<DisclosureChevron*>();
        ASSERT_NE(chevron, nullptr);
        QImage drawn(chevron->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        chevron->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        int top = drawn.height();
        int bottom = -1;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (qAlpha(drawn.pixel(x, y)) > 127) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // As tall as the name's capitals and more, at either size: not a mark smaller than the letters.
        EXPECT_GE((bottom - top + 1) * 10, pixels * 8) << "ink " << top << "…" << bottom;
    }

    QuelvoxStyle style;
    auto row = rowFor(mail());
    AppProfileEditor* editor = open(*row);
    ASSERT_NE(editor, nullptr);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QPalette palette = dark ? Appearance::darkPalette() : Appearance::lightPalette();
        auto* reset = qobject_cast<QPushButton*>(editor->resetButton());
        ASSERT_NE(reset, nullptr);
        reset->setStyle(&style);
        reset->setPalette(palette);
        const QColor window = palette.color(QPalette::Window);
        QImage drawn(reset->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(window);
        reset->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        double edge = 1.0;  // the strongest mark along the middle of its top, where no letter is
        for (int y = 0; y < 3; ++y) {
            edge = std::max(edge, QVColors::contrast(drawn.pixelColor(drawn.width() / 2, y), window));
        }
        EXPECT_GE(edge, QVColors::kControlContrast);
        reset->setStyle(nullptr);
    }
}

}  // namespace
