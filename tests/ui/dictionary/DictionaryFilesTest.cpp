#include "DictionaryFixture.h"
#include "cleanup/WordReplacementService.h"
#include "support/Eventually.h"
#include "support/FakeFileManager.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/dictionary/DictionaryExport.h"
#include "ui/dictionary/DictionaryImport.h"
#include "ui/dictionary/ImportProgressSheet.h"
#include "ui/dictionary/ImportTemplate.h"
#include "ui/dictionary/RuleFields.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

class DictionaryFilesTest : public DictionaryPageFixture {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }

    // Imports the file through the page's menu, as a user does, and answers the alert's message.
    QString importThroughThePage(WordReplacementView& view, const QString& file) {
        m_importPath = file;
        view.importFromChosenFile();
        EXPECT_TRUE(eventually([&] { return !view.isImporting(); }));
        QCoreApplication::processEvents();
        return closeAlert(view);
    }

    // The alert's own message; the paragraph of ours under it, if any, is kept in m_detail.
    QString closeAlert(WordReplacementView& view) {
        m_detail.clear();
        ConfirmationSheet* alert = view.alert();
        if (alert == nullptr || !alert->isVisible()) {
            return {};
        }
        const QString shown = alert->message();
        alert->actionButton()->click();
        const qsizetype gap = shown.indexOf(QStringLiteral("\n\n"));
        if (gap < 0) {
            return shown;
        }
        m_detail = shown.mid(gap + 2);
        return shown.left(gap);
    }

    QString m_detail;

    // Every stored rule with its date to the second: what survives a round trip.
    QStringList storedWithDates() {
        QStringList rules;
        auto fetched = context().fetch<WordReplacement>({.sortBy = {{QStringLiteral("originalText")}}});
        EXPECT_TRUE(fetched);
        for (const WordReplacement* rule : fetched.value()) {
            rules << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(rule->originalText(), rule->replacementText())
                         .arg(rule->isEnabled())
                         .arg(rule->sourceRaw(), ExportedReplacement::dateText(rule->dateAdded()));
        }
        return rules;
    }

    static QByteArray entry(const char* original, const char* extra = "") {
        return QByteArray(R"({"originalText": ")") + original +
               R"(", "replacementText": "x", "isEnabled": true, "dateAdded": "2026-01-15T00:00:00Z")" + extra + "}";
    }
};

TEST_F(DictionaryFilesTest, ExportThenImportIntoAnEmptyStoreRestoresEveryRule) {
    add(QStringLiteral("gonna"), QStringLiteral("going to"), Source::manual, 3);
    add(QStringLiteral("wanna, wana"), QStringLiteral("want to"), Source::autoLearned, 40, false);
    add(QStringLiteral("my email"), QStringLiteral("me@example.com\nsecond line"), Source::shortcut, 1);
    add(QStringLiteral("hippa"), QStringLiteral("HIPAA"), Source::dictionaryPack, 2);
    addWithRawSource(QStringLiteral("odd"), QStringLiteral("custom"));
    const QStringList before = storedWithDates();
    auto view = page();

    m_exportPath = path(QStringLiteral("out/word-replacements.json"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
    view->prepareExport();
    EXPECT_EQ(m_proposedNames, QStringList({"word-replacements.json"}));
    EXPECT_EQ(closeAlert(*view), QStringLiteral("Export successful"));
    EXPECT_EQ(m_detail, QString()) << "an export's message stands alone";
    ASSERT_TRUE(QFile::exists(*m_exportPath));

    // Into the same store: every entry is a duplicate. Under the alert's count, the file it came from
    // and that the entries already there were not touched; "duplicates" is not explained twice.
    EXPECT_EQ(importThroughThePage(*view, *m_exportPath),
              QStringLiteral("Import completed: 0 added, 5 skipped (duplicates)"));
    EXPECT_EQ(m_detail, QStringLiteral("Read from \u201Cword-replacements.json\u201D. Entries your dictionary "
                                       "already had were left as they were."));

    ASSERT_TRUE(RuleChanges::deleteAllRules(context()));
    EXPECT_EQ(importThroughThePage(*view, *m_exportPath),
              QStringLiteral("Import completed: 5 added, 0 skipped (duplicates)"));
    QStringList expected = before;
    // An unknown source comes back as the user's own rule.
    expected.replaceInStrings(QStringLiteral("|custom|"), QStringLiteral("|manual|"));
    EXPECT_EQ(storedWithDates(), expected);
}

TEST_F(DictionaryFilesTest, DuplicatesCompareTheWholeTriggerIgnoringLetterCase) {
    add(QStringLiteral("gonna"), QStringLiteral("going to"));
    auto view = page();
    const QString file = writeFile(QStringLiteral("in.json"), "[" + entry("Gonna") + "," + entry("gonna, gotta") + "," +
                                                                  entry("wanna") + "," + entry("wanna") + "]");
    EXPECT_EQ(importThroughThePage(*view, file), QStringLiteral("Import completed: 3 added, 1 skipped (duplicates)"))
        << "two wanna in one file are both new";
    EXPECT_EQ(storedCount(), 4);
}

TEST_F(DictionaryFilesTest, ABrokenFileFailsWholeAndChangesNothing) {
    QByteArray good = "[";
    for (int i = 0; i < 1000; ++i) {
        good += entry(QByteArray::number(i).constData()) + ",";
    }
    const QByteArray longTrigger(1001, 'a');
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"no isEnabled", R"([{"originalText": "a", "replacementText": "b", "dateAdded": "2026-01-15T00:00:00Z"}])",
         "missing. (entry 1, “isEnabled”)"},
        {"isEnabled as 1",
         R"([{"originalText": "a", "replacementText": "b", "isEnabled": 1, "dateAdded": "2026-01-15T00:00:00Z"}])",
         "correct format. (entry 1, “isEnabled”)"},
        {"an object", entry("a"), "correct format"},
        {"not JSON", "gonna -> going to", "correct format"},
        {"empty", "", "correct format"},
        {"a bad date",
         R"([{"originalText": "a", "replacementText": "b", "isEnabled": true, "dateAdded": "2026-02-30T00:00:00Z"}])",
         "(entry 1, “dateAdded”)"},
        {"a bad entry after 1,000 good ones", good + R"({"originalText": 5})" + "]", "(entry 1001, “originalText”)"},
        {"a trigger over 1,000 characters", "[" + entry(longTrigger.constData()) + "]",
         "The original of entry 1 is longer than 1,000 characters."},
        {"over 8 MB", QByteArray(DictionaryImport::kMaximumFileBytes + 1, ' '), "larger than 8 MB"},
    };
    add(QStringLiteral("gonna"), QStringLiteral("going to"));
    auto view = page();
    const QStringList before = stored();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = importThroughThePage(*view, writeFile(QStringLiteral("broken.json"), c.bytes));
        EXPECT_TRUE(message.startsWith(QStringLiteral("Import failed: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
        EXPECT_EQ(m_detail, QStringLiteral("Nothing was imported from \u201Cbroken.json\u201D."));
        EXPECT_EQ(stored(), before);
        EXPECT_FALSE(context().hasChanges());
    }
    EXPECT_TRUE(importThroughThePage(*view, path(QStringLiteral("missing.json")))
                    .startsWith(QStringLiteral("Import failed: ")));
    EXPECT_TRUE(importThroughThePage(*view, m_folder.path()).startsWith(QStringLiteral("Import failed: ")))
        << "a folder is no file";
}

TEST_F(DictionaryFilesTest, AByteOrderMarkIsSkippedAndExtraKeysAndMissingSourcesAreFine) {
    auto view = page();
    const QString file =
        writeFile(QStringLiteral("bom.json"), "\xEF\xBB\xBF[" + entry("a", R"(, "id": 7, "source": null)") + "," +
                                                  entry("b", R"(, "source": "shortcut")") + "," + entry("c") + "]");
    EXPECT_EQ(importThroughThePage(*view, file), QStringLiteral("Import completed: 3 added, 0 skipped (duplicates)"));
    EXPECT_EQ(stored(), QStringList({"a|x|1|manual", "b|x|1|shortcut", "c|x|1|manual"}));
}

// Each entry must be a rule the add sheet would take: blank, comma-only or white-space-only triggers (a tab
// and a line break among them), blank replacements and replacements past the limit are refused one by one,
// counted and named, and the rest come in.
TEST_F(DictionaryFilesTest, EntriesTheAddSheetWouldRefuseAreRefusedOneByOneAndNamed) {
    const auto rule = [](const QByteArray& original, const QByteArray& replacement) {
        return R"({"originalText": ")" + original + R"(", "replacementText": ")" + replacement +
               R"(", "isEnabled": true, "dateAdded": "2026-01-15T00:00:00Z"})";
    };
    const QByteArray longest(RuleFields::kMaximumReplacementCharacters, 'w');
    const QByteArray entries[] = {
        rule("a", "x"),             // 1
        rule("", "x"),              // 2: no trigger
        rule("   ", "x"),           // 3
        rule(" , ,,", "x"),         // 4
        rule("c", ""),              // 5: no replacement
        rule("d", "  \t "),         // 6
        rule("e", longest + "w"),   // 7: one character too many
        rule("Gonna", "going to"),  // 8: a duplicate
        rule(" f , g ", longest),   // 9: at the limit, with its variants as written
        rule("\\t\\n", "x"),         // 10: a tab and a line break are no trigger either
        rule(" \\n ,\\u00a0", "x"),  // 11: nor are a line break and a no-break space
    };
    add(QStringLiteral("gonna"), QStringLiteral("going to"));
    auto view = page();
    QByteArray file = "[";
    for (const QByteArray& entry : entries) {
        file += entry + (&entry == &entries[std::size(entries) - 1] ? "]" : ",");
    }
    EXPECT_EQ(importThroughThePage(*view, writeFile(QStringLiteral("mixed.json"), file)),
              QStringLiteral("Import completed: 2 added, 1 skipped (duplicates), 8 refused (entry 2: no original; "
                             "entry 3: no original; entry 4: no original; entry 5: no replacement; entry 6: no "
                             "replacement; entry 7: a replacement longer than %1 characters; entry 10: no original; "
                             "entry 11: no original)")
                  .arg(QLocale().toString(RuleFields::kMaximumReplacementCharacters)));
    EXPECT_EQ(stored(),
              QStringList({QStringLiteral(" f , g |") + QString::fromLatin1(longest) + QStringLiteral("|1|manual"),
                           "a|x|1|manual", "gonna|going to|1|manual"}));

    // Past ten, the refused are counted.
    QByteArray blanks = "[";
    for (int i = 0; i < 13; ++i) {
        blanks += rule("", "x") + ",";
    }
    blanks += rule("h", "x") + "]";
    const QString message = importThroughThePage(*view, writeFile(QStringLiteral("blanks.json"), blanks));
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("Import completed: 1 added, 0 skipped (duplicates), 13 refused (entry 1: "
                                          "no original;")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("entry 10: no original; and 3 more)"))) << message.toStdString();
}

// The progress sheet stays while the import runs (Escape does not take it away), closes with the import,
// and leaves nothing behind that could hold the page or keep Quelvox from quitting, whatever the outcome.
TEST_F(DictionaryFilesTest, TheSheetClosesWithItsImportAndNothingHoldsUpAQuit) {
    auto view = page();
    const QString files[] = {
        writeFile(QStringLiteral("good.json"), "[" + entry("good") + "]"),
        writeFile(QStringLiteral("broken.json"), "[" + entry("broken")),
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        m_importPath = file;
        view->importFromChosenFile();
        QPointer<ImportProgressSheet> sheet = view->importSheet();
        ASSERT_FALSE(sheet.isNull());
        ASSERT_TRUE(sheet->isVisible());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(sheet.data(), &escape);
        EXPECT_TRUE(sheet->isVisible()) << "the import is still running";

        ASSERT_TRUE(eventually([&] { return !view->isImporting(); }));
        EXPECT_TRUE(sheet.isNull() || !sheet->isVisible()) << "closed with the import";
        EXPECT_FALSE(closeAlert(*view).isEmpty());
        EXPECT_TRUE(eventually([&] { return sheet.isNull(); }));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing modal is left over the page";
    }

    // Qt gives up a quit when a window refuses to close: the quit must end the event loop by itself.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the quit was refused";
}

// A large dictionary is read and checked on a worker under a progress sheet: the page's event loop keeps
// running meanwhile, and the rules are saved once it is done.
TEST_F(DictionaryFilesTest, ALargeFileIsReadOffThePagesThreadWithProgress) {
    constexpr int kEntries = 80'000;
    QByteArray file = "[";
    for (int i = 0; i < kEntries; ++i) {
        // Written tight: 80,000 rules fit the file limit only without spaces.
        file += R"({"originalText":"form )" + QByteArray::number(i) +
                R"(","replacementText":"x","isEnabled":true,"dateAdded":"2026-01-15T00:00:00Z"})" +
                (i + 1 < kEntries ? "," : "]");
    }
    auto view = page();
    m_importPath = writeFile(QStringLiteral("large.json"), file);
    bool ranMeanwhile = false;
    QTimer::singleShot(0, view.get(), [&] { ranMeanwhile = view->isImporting(); });
    int lastProgress = -1;
    view->importFromChosenFile();
    ASSERT_TRUE(view->isImporting());
    ASSERT_NE(view->importSheet(), nullptr);
    EXPECT_TRUE(view->importSheet()->isVisible());
    EXPECT_EQ(storedCount(), 0) << "nothing is written before the whole file is checked";
    EXPECT_TRUE(eventually(
        [&] {
            if (view->importSheet() != nullptr) {
                lastProgress = std::max(lastProgress, view->importSheet()->progress());
            }
            return !view->isImporting();
        },
        std::chrono::seconds(60)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ranMeanwhile) << "the page waited for the file";
    EXPECT_GT(lastProgress, 0);
    EXPECT_EQ(closeAlert(*view), QStringLiteral("Import completed: 80000 added, 0 skipped (duplicates)"));
    EXPECT_EQ(storedCount(), kEntries);
    // So large a dictionary is read back in pieces, the page live between them.
    EXPECT_TRUE(eventually([&] { return !view->isReading(); }, std::chrono::seconds(60)));
    EXPECT_EQ(view->replacements().size(), static_cast<std::size_t>(kEntries));
}

TEST_F(DictionaryFilesTest, ImportedRulesReachTheCleanupAndThePageWhereverTheStoreIs) {
    const QString file = writeFile(QStringLiteral("in.json"), "[" + entry("wanna") + "]");
    auto memory = ModelStore::openInMemory(ModelSchema(QVersionNumber(1, 0, 0), {WordReplacement::schema()}));
    ASSERT_TRUE(memory);
    struct Case {
        const char* name;
        ModelContext& context;
    };
    for (const Case& where : {Case{"file", context()}, Case{"memory", memory.value()->mainContext()}}) {
        SCOPED_TRACE(where.name);
        WordReplacementService& cleanup = WordReplacementService::shared();
        // The cleanup has read the rules before the import.
        ASSERT_EQ(cleanup.applyReplacements(QStringLiteral("i wanna go"), where.context), QStringLiteral("i wanna go"));
        const WordReplacementView::Services usual = services();
        WordReplacementView view(WordReplacementView::Services{
            .context = where.context,
            .defaults = usual.defaults,
            .clock = usual.clock,
            .chooseImportFile = usual.chooseImportFile,
            .chooseExportFile = usual.chooseExportFile,
            .templateFolder = usual.templateFolder,
            .revealFile = usual.revealFile,
        });
        EXPECT_EQ(importThroughThePage(view, file),
                  QStringLiteral("Import completed: 1 added, 0 skipped (duplicates)"));
        EXPECT_EQ(cleanup.applyReplacements(QStringLiteral("i wanna go"), where.context), QStringLiteral("i x go"));
        ASSERT_EQ(view.replacements().size(), 1u);
        EXPECT_EQ(view.replacements().front()->originalText(), QStringLiteral("wanna"));
        EXPECT_FALSE(where.context.hasChanges());
    }
}

// The import writes its rules through a connection of its own; a save of the app meanwhile (a dictation's
// entry, a rule edited) must wait for that one write rather than fail after the usual short wait.
TEST_F(DictionaryFilesTest, TheAppsOwnSavesDuringAnImportsWriteWaitForItInsteadOfFailing) {
    DictionaryImport::Plan planned;
    const QDateTime added(QDate(2026, 1, 15), QTime(0, 0), QTimeZone::utc());
    for (int i = 0; i < 80000; ++i) {
        planned.additions.push_back({.originalText = QStringLiteral("imported %1").arg(i),
                                     .replacementText = QStringLiteral("rule %1").arg(i),
                                     .dateAdded = added,
                                     .source = std::nullopt});
    }
    auto importing = DictionaryImport::applyLater(planned, context());
    int saves = 0;
    while (!importing.isFinished()) {
        context().insert(std::make_unique<WordReplacement>(QStringLiteral("own %1").arg(saves), QStringLiteral("x")));
        const auto saved = context().save();
        ASSERT_TRUE(saved) << "save " << saves
                           << " while the import wrote: " << saved.error().description.toStdString();
        ++saves;
        // The import's last step runs on this thread.
        QCoreApplication::processEvents();
    }
    const auto outcome = importing.result();
    ASSERT_TRUE(outcome) << outcome.error().description.toStdString();
    EXPECT_EQ(outcome.value().added, 80000);
    EXPECT_EQ(storedCount(), 80000 + saves);
}

TEST_F(DictionaryFilesTest, AFailedSaveImportsNothingAndARetryImportsOnce) {
    auto view = page();
    const QString file = writeFile(QStringLiteral("in.json"), "[" + entry("a") + "," + entry("b") + "]");
    refuse(QStringLiteral("INSERT"));
    const QString message = importThroughThePage(*view, file);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Import failed: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(refusal()));
    EXPECT_EQ(m_detail, QStringLiteral("Nothing was imported from \u201Cin.json\u201D."));
    EXPECT_FALSE(context().hasChanges()) << "no half import waits for a later save";
    lift(QStringLiteral("INSERT"));
    EXPECT_EQ(importThroughThePage(*view, file), QStringLiteral("Import completed: 2 added, 0 skipped (duplicates)"));
    EXPECT_EQ(storedCount(), 2);
}

TEST_F(DictionaryFilesTest, ExportOutcomes) {
    add(QStringLiteral("gonna"), QStringLiteral("going to"));
    auto view = page();
    // A cancelled dialog shows nothing.
    m_exportPath.reset();
    view->prepareExport();
    EXPECT_EQ(closeAlert(*view), QString());

    // A folder that does not exist: nothing is written, and the reason is given.
    m_exportPath = path(QStringLiteral("no/such/folder/word-replacements.json"));
    view->prepareExport();
    const QString failed = closeAlert(*view);
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Export failed: "))) << failed.toStdString();
    EXPECT_FALSE(QFile::exists(*m_exportPath));

    // An existing file is replaced whole.
    m_exportPath = writeFile(QStringLiteral("existing.json"), QByteArray(10000, 'z'));
    view->prepareExport();
    EXPECT_EQ(closeAlert(*view), QStringLiteral("Export successful"));
    QFile written(*m_exportPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const auto decoded = ExportedReplacement::decodeArray(written.readAll());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value().size(), 1);
}

TEST_F(DictionaryFilesTest, TheTemplateIsWrittenImportedAndRevealed) {
    auto view = page();
    m_templateFolder = path(QStringLiteral("Downloads"));
    ASSERT_TRUE(QDir().mkpath(m_templateFolder));

    view->downloadImportTemplate();
    view->downloadImportTemplate();  // twice: the second replaces the first

    const QString file = QDir(m_templateFolder).filePath(QStringLiteral("word-replacements-template.json"));
    EXPECT_EQ(m_revealed, QStringList({file, file}));
    EXPECT_EQ(closeAlert(*view), QString()) << "success shows no alert";
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes.size(), 273);
    EXPECT_EQ(bytes, ImportTemplate::contents());
    EXPECT_FALSE(bytes.endsWith('\n'));

    EXPECT_EQ(importThroughThePage(*view, file), QStringLiteral("Import completed: 2 added, 0 skipped (duplicates)"));
    EXPECT_EQ(storedWithDates(), QStringList({"gonna|going to|1|manual|2026-01-15T00:00:00Z",
                                              "wanna|want to|1|manual|2026-01-15T00:00:00Z"}));
    EXPECT_EQ(importThroughThePage(*view, file), QStringLiteral("Import completed: 0 added, 2 skipped (duplicates)"));

    m_templateFolder = path(QStringLiteral("no/such/folder"));
    view->downloadImportTemplate();
    EXPECT_TRUE(closeAlert(*view).startsWith(QStringLiteral("Could not save template: ")));
}

TEST_F(DictionaryFilesTest, TheTemplateGoesToTheDownloadFolderOrElseTheTemporaryOne) {
    const QString downloads = path(QStringLiteral("Downloads"));
    EXPECT_EQ(ImportTemplate::folder(downloads), QDir::tempPath()) << "not there yet";
    ASSERT_TRUE(QDir().mkpath(downloads));
    EXPECT_EQ(ImportTemplate::folder(downloads), downloads);
    EXPECT_EQ(ImportTemplate::folder(QString()), QDir::tempPath());
}

TEST_F(DictionaryFilesTest, TheRevealReachesTheFileManagerOnTheBus) {
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.registered());
    m_revealOnTheBus = true;
    auto view = page();

    view->downloadImportTemplate();

    ASSERT_TRUE(eventually([&] { return !fileManager.shown().isEmpty(); }));
    const QString file = QDir(m_templateFolder).filePath(QStringLiteral("word-replacements-template.json"));
    EXPECT_EQ(fileManager.shown().front(), QStringList({QUrl::fromLocalFile(file).toString()}));
}

}  // namespace
