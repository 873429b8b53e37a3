#include "core/Transcription.h"
#include "platform/store/DataStoreOpening.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/main/DataStoreNotice.h"
#include "ui/main/DataStoreNoticePresenter.h"
#include "ui/main/SettingsNotice.h"
#include "ui/UiTestHelpers.h"

#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

// The notices a start shows when the history or the settings file could not be used, as the user reads
// them in their sheet.

namespace {

DataStoreNotice historyNotice(DataStoreOpening::Mode mode, DataStoreOpening::Cause cause, const QString& kept) {
    DataStoreOpening opening;
    opening.mode = mode;
    opening.cause = cause;
    opening.keptAsidePath = kept;
    opening.recovered.insert(Transcription::schema().name(), 3);
    std::optional<DataStoreNotice> notice = DataStoreNotice::about(opening);
    return notice ? *notice : DataStoreNotice{};
}

// Where a notice names a folder, the folder closes it on a line of its own, after a sentence that leads
// to it with a colon: a folder that fits the sheet's width is never broken inside ("in /" over "home/…"),
// and no full stop sticks to it.
TEST(StartupNoticeTest, TheFolderOfAKeptFileIsALineOfItsOwnThatFitsTheSheet) {
    const QString data = QStringLiteral("/home/sam/.local/share/com.quelvox.app");
    const QString config = QStringLiteral("/home/sam/.config/com.quelvox.app");
    struct Case {
        const char* what;
        QString title;
        QString text;
        QString folder;
    };
    const DataStoreNotice rebuilt = historyNotice(DataStoreOpening::Mode::rebuilt, DataStoreOpening::Cause::damaged,
                                                  data + QStringLiteral("/default.store.damaged-20261217-101500"));
    // Kept aside, but the disk had no room for a new file: this run keeps its history in memory.
    const DataStoreNotice inMemory = historyNotice(DataStoreOpening::Mode::inMemory, DataStoreOpening::Cause::diskFull,
                                                   data + QStringLiteral("/default.store.damaged-20261217-101500"));
    const SettingsNotice keptAside =
        SettingsNotice::of(config + QStringLiteral("/defaults.json"),
                           config + QStringLiteral("/defaults.json.corrupt-20261217-101500"));
    const SettingsNotice leftInPlace = SettingsNotice::of(config + QStringLiteral("/defaults.json"), QString());
    const Case cases[] = {
        {"damaged history", rebuilt.title, rebuilt.text, data},
        {"damaged history kept in memory", inMemory.title, inMemory.text, data},
        {"settings kept aside", keptAside.title, keptAside.text, config},
        {"settings left in place", leftInPlace.title, leftInPlace.text, config},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList lines = c.text.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << c.text.toStdString();
        EXPECT_TRUE(lines.constFirst().endsWith(QLatin1Char(':'))) << c.text.toStdString();
        EXPECT_FALSE(lines.constFirst().contains(c.folder)) << "said once, where it can be read whole";
        EXPECT_EQ(lines.constLast(), c.folder);

        std::unique_ptr<ConfirmationSheet> sheet(
            DataStoreNoticePresenter::makeDialog(c.title, c.text, c.folder + QStringLiteral("/x"), nullptr));
        sheet->show();
        ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
        const QLabel* message = nullptr;
        for (const QLabel* label : sheet->findChildren<QLabel*>()) {
            if (label->text() == c.text) {
                message = label;
            }
        }
        ASSERT_NE(message, nullptr);
        EXPECT_LE(QFontMetrics(message->font()).horizontalAdvance(c.folder), message->contentsRect().width())
            << "the folder fits the line it stands on";
    }
}

}  // namespace
