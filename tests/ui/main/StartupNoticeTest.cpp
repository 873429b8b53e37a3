#include "cleanup/WordReplacement.h"
#include "core/Transcription.h"
#include "platform/store/DataStoreOpening.h"
#include "ui/ApplicationFont.h"
#include "ui/UiTestHelpers.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/common/LineClamp.h"
#include "ui/main/DataStoreNotice.h"
#include "ui/main/DataStoreNoticePresenter.h"
#include "ui/main/SettingsNotice.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

// The notices a start shows when the history or the settings file could not be used, as the user reads
// them in their sheet.

namespace {

using Cause = DataStoreOpening::Cause;
using Mode = DataStoreOpening::Mode;

DataStoreNotice historyNotice(Mode mode, Cause cause, const QString& kept, int entries = 3, int words = 0) {
    DataStoreOpening opening;
    opening.mode = mode;
    opening.cause = cause;
    opening.keptAsidePath = kept;
    opening.recovered.insert(Transcription::schema().name(), entries);
    opening.recovered.insert(WordReplacement::schema().name(), words);
    std::optional<DataStoreNotice> notice = DataStoreNotice::about(opening);
    return notice ? *notice : DataStoreNotice{};
}

const QLabel* messageLabel(const ConfirmationSheet& sheet) {
    for (const QLabel* label : sheet.findChildren<QLabel*>()) {
        if (label->text() == sheet.message()) {
            return label;
        }
    }
    return nullptr;
}

// The message's lines as the sheet lays them out, blank lines between paragraphs left out.
QStringList shownLines(const QLabel& message) {
    QStringList lines =
        LineClamp::clamp(message.text(), message.font(), message.contentsRect().width(), 100).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

bool isOneWord(const QString& line) {
    return !line.contains(QLatin1Char(' ')) && !line.contains(QChar(0x00A0));
}

// Where a notice names a folder, the folder closes it on a line of its own, after the words that lead to
// it: a folder that fits the sheet's width is never broken inside ("in /" over "home/…"), no full stop
// sticks to it, and, at any desktop font, no line of the notice is one word left alone ("folder:" over the
// folder, "needed." closing a paragraph).
TEST(StartupNoticeTest, TheFolderOfAKeptFileIsALineOfItsOwnAndNoLineIsAWordAlone) {
    const QString data = QStringLiteral("/home/sam/.local/share/com.quelvox.app");
    const QString config = QStringLiteral("/home/sam/.config/com.quelvox.app");
    struct Case {
        const char* what;
        QString title;
        QString text;
        QString folder;
    };
    const QString damagedFile = data + QStringLiteral("/default.store.damaged-20261217T101500Z");
    const DataStoreNotice rebuilt = historyNotice(Mode::rebuilt, Cause::damaged, damagedFile, 47, 3);
    const DataStoreNotice rebuiltAgain =
        historyNotice(Mode::rebuilt, Cause::damaged, damagedFile + QStringLiteral("-12"), 1, 0);
    const DataStoreNotice rebuiltEmpty = historyNotice(Mode::rebuilt, Cause::damaged, damagedFile, 0, 0);
    // Kept aside, but the disk had no room for a new file: this run keeps its history in memory.
    const DataStoreNotice inMemory = historyNotice(Mode::inMemory, Cause::diskFull, damagedFile);
    const SettingsNotice keptAside = SettingsNotice::of(
        config + QStringLiteral("/defaults.json"), config + QStringLiteral("/defaults.json.corrupt-20261217-101500"));
    const SettingsNotice keptAsideAgain = SettingsNotice::of(
        config + QStringLiteral("/defaults.json"), config + QStringLiteral("/defaults.json.corrupt-20261217-101500-3"));
    const SettingsNotice leftInPlace = SettingsNotice::of(config + QStringLiteral("/defaults.json"), QString());
    const Case cases[] = {
        {"damaged history", rebuilt.title, rebuilt.text, data},
        {"damaged history, a later set kept aside", rebuiltAgain.title, rebuiltAgain.text, data},
        {"damaged history, nothing came back", rebuiltEmpty.title, rebuiltEmpty.text, data},
        {"damaged history kept in memory", inMemory.title, inMemory.text, data},
        {"settings kept aside", keptAside.title, keptAside.text, config},
        {"settings kept aside, a later set", keptAsideAgain.title, keptAsideAgain.text, config},
        {"settings left in place", leftInPlace.title, leftInPlace.text, config},
    };
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        ApplicationFont::setPixels(pixels);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(pixels) + " px");
            EXPECT_TRUE(c.text.endsWith(QLatin1Char('\n') + c.folder)) << c.text.toStdString();
            EXPECT_EQ(c.text.count(c.folder), 1) << "said once, where it can be read whole";

            std::unique_ptr<ConfirmationSheet> sheet(
                DataStoreNoticePresenter::makeDialog(c.title, c.text, c.folder + QStringLiteral("/x"), nullptr));
            sheet->show();
            ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
            const QLabel* message = messageLabel(*sheet);
            ASSERT_NE(message, nullptr);
            const QStringList lines = shownLines(*message);
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_EQ(lines.constLast(), c.folder) << "the folder fits the line it stands on";
            for (const QString& line : lines.mid(0, lines.size() - 1)) {
                EXPECT_FALSE(isOneWord(line)) << "a word alone: " << line.toStdString() << "\nin\n"
                                              << lines.join(QLatin1Char('\n')).toStdString();
            }
        }
    }
}

// A notice that asks the user to start Quelvox again once the cause is gone offers the first half of it,
// "Quit Quelvox", beside OK (which stays the default); one whose cause a new start does not mend asks for
// none and offers only OK. The quit closes the notice first.
// Settings that could not be read are kept aside under a name of their own: the notice says what became of
// them in its title's words, and names the kept file once.
TEST(StartupNoticeTest, UnreadableSettingsAreToldInTheTitlesWords) {
    const QString config = QStringLiteral("/home/sam/.config/com.quelvox.app");
    const SettingsNotice notice = SettingsNotice::of(config + QStringLiteral("/defaults.json"),
                                                     config + QStringLiteral("/defaults.json.corrupt-20261217-101500"));
    EXPECT_EQ(notice.title, QStringLiteral("Quelvox could not read your settings"));
    EXPECT_TRUE(notice.text.contains(QStringLiteral(
        "The file Quelvox could not read is kept, unchanged, as \u201Cdefaults.json.corrupt-20261217-101500\u201D")))
        << notice.text.toStdString();
    EXPECT_FALSE(notice.text.contains(QStringLiteral("damaged"))) << notice.text.toStdString();
}

TEST(StartupNoticeTest, AQuitButtonStandsBesideOkWhereTheNoticeAsksForANewStart) {
    struct Case {
        Cause cause;
        const char* told;
        bool asksForANewStart;
    };
    const Case cases[] = {
        {Cause::busy, "Another program is using the history file.", true},
        {Cause::readOnly, "read-only", true},
        {Cause::diskFull, "The disk is full", true},
        {Cause::ioError, "The disk reported an error", true},
        {Cause::newerSchema, "written by a newer version of Quelvox", false},
        {Cause::notAFile, "not a history file", false},
        {Cause::damaged, "could not put it aside", false},
        {Cause::folderUnusable, "cannot look into the folder of its history", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        const DataStoreNotice notice = historyNotice(Mode::inMemory, c.cause, QString(), 202, 3);
        EXPECT_TRUE(notice.text.contains(QLatin1String(c.told))) << notice.text.toStdString();
        EXPECT_EQ(notice.text.contains(QLatin1String("quit Quelvox and open it again.")), c.asksForANewStart)
            << notice.text.toStdString();
        EXPECT_FALSE(notice.text.contains(QLatin1String("restart"))) << notice.text.toStdString();

        int quits = 0;
        bool closedBeforeTheQuit = false;
        QPointer<ConfirmationSheet> made;
        std::unique_ptr<ConfirmationSheet> sheet(DataStoreNoticePresenter::makeDialog(notice, nullptr, [&] {
            ++quits;
            closedBeforeTheQuit = made && !made->isVisible();
        }));
        made = sheet.get();
        sheet->show();
        ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
        QStringList labels;
        for (const QPushButton* button : sheet->buttons()) {
            labels << button->text();
        }
        const QStringList expected = c.asksForANewStart
                                         ? QStringList{QStringLiteral("Quit Quelvox"), QStringLiteral("OK")}
                                         : QStringList{QStringLiteral("OK")};
        EXPECT_EQ(labels, expected);
        EXPECT_EQ(sheet->defaultButton(), sheet->actionButton());
        if (QPushButton* quit = sheet->button(QStringLiteral("Quit Quelvox"))) {
            quit->click();
            EXPECT_EQ(quits, 1);
            EXPECT_TRUE(closedBeforeTheQuit);
            EXPECT_FALSE(sheet->wasConfirmed());
        }
    }
}

// A damaged history is told in one account, on the toast of a start in the tray and in the dialog the
// window shows later: the same new history with the same entries; the word replacements that came back
// are the dictionary's, said apart from the history's entries.
TEST(StartupNoticeTest, TheToastAndTheDialogTellOneAccountOfADamagedHistory) {
    struct Case {
        int entries;
        int words;
        const char* dialogSays;
        const char* toastSays;
    };
    const Case cases[] = {
        {47, 3,
         "Quelvox started a new history with the 47 entries it could still read. It also kept the 3 word "
         "replacements of your dictionary that it could still read.",
         "Quelvox started a new history with the 47 entries it could still read."},
        {1, 0, "Quelvox started a new history with the 1 entry it could still read.\n",
         "Quelvox started a new history with the 1 entry it could still read."},
        {0, 1,
         "Nothing in it could be read any more, so your history starts empty. It also kept the 1 word "
         "replacement of your dictionary that it could still read.",
         "Quelvox kept it and started a new history."},
        {0, 0, "Nothing in it could be read any more, so your history starts empty.",
         "Quelvox kept it and started a new history."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, " << c.words << " words");
        const DataStoreNotice notice =
            historyNotice(Mode::rebuilt, Cause::damaged, QStringLiteral("/data/default.store.damaged-20261217T101500Z"),
                          c.entries, c.words);
        EXPECT_EQ(notice.title, QStringLiteral("Your history file was damaged"));
        EXPECT_TRUE(notice.text.startsWith(QString::fromUtf8(c.dialogSays))) << notice.text.toStdString();
        EXPECT_EQ(notice.toastText, notice.title + QStringLiteral(". ") + QString::fromUtf8(c.toastSays));
        EXPECT_TRUE(notice.text.contains(QStringLiteral(
            "The damaged file is kept, unchanged, as \u201Cdefault.store.damaged-20261217T101500Z\u201D")))
            << notice.text.toStdString();
        EXPECT_FALSE(notice.offersQuit) << "the new history is saved as usual";
    }
}

}  // namespace
