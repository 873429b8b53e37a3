// Importing and deleting model files through the controller: what is copied or removed, what is
// listed afterwards and which note the user gets.
#include "ModelDownloadHarness.h"
#include "RecognitionTestSupport.h"
#include "platform/base/UserDefaults.h"
#include "recognition/ModelDownloader.h"
#include "recognition/WhisperModelFile.h"
#include "support/Fixtures.h"
#include "support/Watchdog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs imports and deletions against a real folder, mostly from tables of cases: a case relaunches
// the harness, prepares files, awaits one controller call and compares the folder, the listing and
// the texts for the user with its row. The small model read in SetUp stands in for valid model
// content, written under whatever name a case needs. Files are put into the folder behind the
// controller's back, so the models have to be reloaded before a record of such a file can be
// looked up. The last test mixes files and links with a pipe and a folder and checks which of them
// count as models.
const QString kFast = QStringLiteral("ggml-large-v3-turbo");

QStringList names(const QList<TranscriptionModel>& models) {
    QStringList result;
    for (const TranscriptionModel& model : models) {
        result << model.name();
    }
    return result;
}

// Replaces a file that is already there, since WriteOnly truncates. A failed open is reported but
// ends only this helper, not the calling test; ASSERT_TRUE also requires the void return type. The
// bytes are flushed and the file closed when the local QFile goes out of scope.
void writeModelFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The members are public because the case tables reach them through a ModelFilesTest& from lambdas
// inside TEST_F bodies. Those bodies belong to derived classes, which may not use protected
// members through a reference to the base.
class ModelFilesTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_FIXTURE(tiny, "speech/for-tests-ggml-tiny.bin");
        m_tiny = ModelDownloadHarness::fileBytes(tiny);
    }

    // Only builds the path, without checking that anything is there, so it serves equally for
    // files about to be created and files expected to be gone.
    QString modelPath(const QString& fileName) const { return QDir(m_harness.modelsDirectory()).filePath(fileName); }

    ModelDownloadHarness m_harness;
    QTemporaryDir m_picked;  // where the user's files are
    QByteArray m_tiny;
};

// A text as expected, or starting as expected when the expectation ends in "…".
bool matches(const QString& actual, const QString& expected) {
    // The ellipsis is a single character, so chopped(1) leaves exactly the prefix. The size check
    // demands at least one character in its place: "ab…" has size 3, so "abc" matches and a bare
    // "ab" does not. A message that breaks off before giving its detail therefore fails.
    if (expected.endsWith(QChar(0x2026))) {
        return actual.startsWith(expected.chopped(1)) && actual.size() >= expected.size();
    }
    return actual == expected;
}

TEST_F(ModelFilesTest, ImportChecksTheFileAndCopiesItUnderALowerCaseExtension) {
    struct Case {
        const char* name;
        QString picked;  // file name in the user's folder
        std::function<void(ModelFilesTest&, const QString& pickedPath)> prepare;
        QString note;  // matched by prefix when it ends in "…"
        // The whole content of the models folder after the import, not just the new file. A row
        // without a failure needs at least one entry, because the checks take the model's name
        // from front().
        QStringList folderAfter;
        // Whether the list of all models grows by one. False does not mean that the import failed:
        // the row with the catalogue name succeeds and adds no entry.
        bool listedAsImported;
        // What the caller learns of a failure (the Models page and the wizard show it): a whole sentence
        // that names the file and says why. Empty: imported.
        QString failure = {};
    };
    auto tinyFile = [](ModelFilesTest& t, const QString& path) { writeModelFile(path, t.m_tiny); };
    const Case cases[] = {
        {"upper-case extension",
         QStringLiteral("Dutch Tuned.BIN"),
         tinyFile,
         QStringLiteral("Imported Dutch Tuned.bin"),
         {QStringLiteral("Dutch Tuned.bin")},
         true},
        {"other extension",
         QStringLiteral("model.gguf"),
         tinyFile,
         QString(),
         {},
         false,
         QStringLiteral("\u201Cmodel.gguf\u201D was not imported: model files for Whisper end in .bin.")},
        {"catalogue name",
         kFast + QStringLiteral(".bin"),
         tinyFile,
         QStringLiteral("Imported ggml-large-v3-turbo.bin"),
         {kFast + QStringLiteral(".bin")},
         false},
        {"name taken",
         QStringLiteral("mine.bin"),
         [](ModelFilesTest& t, const QString& path) {
             writeModelFile(path, t.m_tiny);
             // Written after the models were loaded, so the earlier listing does not contain it
             // and the refusal cannot rest on that list alone.
             writeModelFile(t.modelPath(QStringLiteral("mine.bin")), "already here");
         },
         QStringLiteral("A model named mine.bin already exists"),
         {QStringLiteral("mine.bin")},
         false,
         QStringLiteral("A model named mine.bin already exists. Rename the file to import it as a model of another "
                        "name.")},
        {"cut-off file",
         QStringLiteral("half.bin"),
         [](ModelFilesTest& t, const QString& path) { writeModelFile(path, t.m_tiny.left(t.m_tiny.size() / 2)); },
         QStringLiteral("\u201Chalf.bin\u201D was not imported: the file ends inside\u2026"),
         {},
         false,
         QStringLiteral("\u201Chalf.bin\u201D was not imported: the file ends inside\u2026")},
        {"not a model",
         QStringLiteral("notes.bin"),
         [](ModelFilesTest&, const QString& path) { writeModelFile(path, "just some text"); },
         QStringLiteral("\u201Cnotes.bin\u201D was not imported: the file is not a Whisper model file."),
         {},
         false,
         QStringLiteral("\u201Cnotes.bin\u201D was not imported: the file is not a Whisper model file.")},
        {"file gone",
         QStringLiteral("gone.bin"),
         [](ModelFilesTest&, const QString&) {},
         QStringLiteral("\u201Cgone.bin\u201D was not imported: the file cannot be read."),
         {},
         false,
         QStringLiteral("\u201Cgone.bin\u201D was not imported: the file cannot be read.")},
        {"link to a model elsewhere",
         QStringLiteral("linked.bin"),
         [](ModelFilesTest& t, const QString& path) {
             // The target has neither the extension nor the name of the pick. The row passes only
             // if the extension and the model's name are taken from the link, "linked.bin", and
             // the bytes from the file behind it.
             writeModelFile(t.m_picked.filePath(QStringLiteral("real-model")), t.m_tiny);
             QFile::link(t.m_picked.filePath(QStringLiteral("real-model")), path);
         },
         QStringLiteral("Imported linked.bin"),
         {QStringLiteral("linked.bin")},
         true},
        {"no room on the disk",
         QStringLiteral("big.bin"),
         [](ModelFilesTest& t, const QString& path) {
             writeModelFile(path, t.m_tiny);
             // The probe answers 1024 bytes for any path, so the outcome does not depend on the
             // real disk. This is the last row, so no other import in the table runs with it.
             t.m_harness.state().modelDownloader().setFreeSpaceProbe([](const QString&) { return qint64(1024); });
         },
         QStringLiteral("\u201Cbig.bin\u201D was not imported: there is not enough free disk space for it."),
         {},
         false,
         QStringLiteral("\u201Cbig.bin\u201D was not imported: there is not enough free disk space for it.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_harness.relaunch();
        for (const QString& entry : m_harness.folderEntries()) {
            QFile::remove(modelPath(entry));
        }
        // The folder was emptied after the relaunch, so the lists are rebuilt here. Otherwise
        // models of the previous row could still be counted in modelsBefore and spoil the
        // difference checked at the end.
        m_harness.state().loadAvailableModels();
        m_harness.state().refreshAllAvailableModels();
        m_harness.notes().dismiss();
        const QString pickedPath = m_picked.filePath(c.picked);
        QFile::remove(pickedPath);
        c.prepare(*this, pickedPath);
        // Taken after prepare, so the difference covers the import alone and not the set-up of the
        // row.
        const QStringList modelsBefore = names(m_harness.state().allAvailableModels());

        const TranscriptionState::ImportOutcome outcome =
            RecognitionTest::await(m_harness.state().importLocalModel(pickedPath));

        const QString note = m_harness.lastNote();
        // The caller learns the model's name, or why there is none.
        if (c.failure.isEmpty()) {
            // completeBaseName() drops only the last extension: "Dutch Tuned.bin" gives "Dutch
            // Tuned".
            EXPECT_EQ(outcome.modelName, QFileInfo(c.folderAfter.front()).completeBaseName());
            EXPECT_TRUE(outcome.failure.isEmpty());
        } else {
            EXPECT_FALSE(outcome.modelName);
            EXPECT_TRUE(matches(outcome.failure, c.failure)) << outcome.failure.toStdString();
            // Checked apart from matches(), which says nothing about the ending when the
            // expectation is only a prefix, as for the cut-off file.
            EXPECT_TRUE(outcome.failure.endsWith(QLatin1Char('.'))) << "a whole sentence";
        }
        EXPECT_TRUE(matches(note, c.note)) << note.toStdString();
        EXPECT_EQ(m_harness.folderEntries(), c.folderAfter) << "no partial copy is left";
        // gone.bin is exempt because it never existed. For the linked pick, exists() follows the
        // link, so its target must have survived as well.
        EXPECT_TRUE(c.picked == QStringLiteral("gone.bin") || QFileInfo::exists(pickedPath)) << "the pick stays";
        const QStringList modelsAfter = names(m_harness.state().allAvailableModels());
        EXPECT_EQ(modelsAfter.size() - modelsBefore.size(), c.listedAsImported ? 1 : 0);
        // Chosen by the note rather than by listedAsImported, so that the catalogue name, which
        // adds no entry, is checked here too.
        if (c.note.startsWith(QStringLiteral("Imported"))) {
            const QString name = QFileInfo(c.folderAfter.front()).completeBaseName();
            EXPECT_TRUE(m_harness.listedNames().contains(name));
            EXPECT_EQ(ModelDownloadHarness::fileBytes(modelPath(c.folderAfter.front())), m_tiny);
            // Comparing bytes reads through a link and would pass for one, hence this separate
            // check.
            EXPECT_FALSE(QFileInfo(modelPath(c.folderAfter.front())).isSymLink()) << "a copy, not a link";
        }
    }
}

TEST_F(ModelFilesTest, DeleteRemovesOnlyFilesOfTheModelsFolderAndReportsWhatHappened) {
    QTemporaryDir outside;
    const QString outsideFile = outside.filePath(QStringLiteral("precious.bin"));
    struct Case {
        const char* name;
        // Makes the record to delete; the harness's current model is "ggml-large-v3-turbo" unless a case changes it.
        std::function<WhisperModel(ModelFilesTest&)> prepare;
        // The expected result of deleteModel. The checks on the file, the listing, the log and the
        // failure sentence are derived from it too.
        bool deleted;
        bool currentCleared;
    };
    // Returns the record as the controller itself lists it, including its url, after a fresh load.
    // If the name is missing, the failure is recorded and an empty record returned, since a lambda
    // with a return value cannot use a fatal assertion.
    auto listed = [](ModelFilesTest& t, const QString& name) {
        t.m_harness.state().loadAvailableModels();
        t.m_harness.state().refreshAllAvailableModels();
        for (const WhisperModel& model : t.m_harness.state().availableModels()) {
            if (model.name == name) {
                return model;
            }
        }
        ADD_FAILURE() << "not listed";
        return WhisperModel{};
    };
    auto listedFile = [&](ModelFilesTest& t, const QString& name) {
        writeModelFile(t.modelPath(name + QStringLiteral(".bin")), t.m_tiny);
        return listed(t, name);
    };
    const Case cases[] = {
        {"another model", [&](ModelFilesTest& t) { return listedFile(t, QStringLiteral("other")); }, true, false},
        {"the current model", [&](ModelFilesTest& t) { return listedFile(t, kFast); }, true, true},
        {"its file is gone",
         [&](ModelFilesTest& t) {
             // The record is fetched while the file still exists and the file removed afterwards,
             // which leaves the controller holding a record of nothing. The deletion must then
             // report false and keep the record listed.
             WhisperModel model = listedFile(t, QStringLiteral("gone"));
             QFile::remove(model.url);
             return model;
         },
         false, false},
        {"the current model mid-dictation",
         [&](ModelFilesTest& t) {
             WhisperModel model = listedFile(t, kFast);
             // Set only after the record has been looked up. The loop returns the state to idle at
             // its end, so the next row is not refused for the same reason.
             t.m_harness.state().setRecordingState(RecordingState::transcribing);
             return model;
         },
         false, false},
        {"a link to a file outside",
         [&](ModelFilesTest& t) {
             writeModelFile(outsideFile, "keep me");
             // The record's url is the link inside the models folder, so the deletion succeeds by
             // removing the link, while the file outside must keep its content.
             QFile::link(outsideFile, t.modelPath(QStringLiteral("linked.bin")));
             return listed(t, QStringLiteral("linked"));
         },
         true, false},
        {"a record naming a file outside",
         [&](ModelFilesTest&) {
             writeModelFile(outsideFile, "keep me");
             // Built by hand, as no listing of the models folder would yield this path. It checks
             // that deleteModel judges the url it is given.
             WhisperModel model;
             model.name = QStringLiteral("precious");
             model.url = outsideFile;
             return model;
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_harness.relaunch();
        // Chosen anew for every row, because the row that deletes the current model clears the
        // choice. Where currentCleared is false, the choice must still be there afterwards.
        m_harness.state().setDefaultTranscriptionModel(ModelDownloadHarness::catalogueModel(kFast));
        QFile::remove(outsideFile);
        RecognitionTest::LogCapture log;
        WhisperModel record = c.prepare(*this);
        // exists() follows links and is false for one whose target is gone; isSymLink() makes such
        // a link count as present too.
        const bool existedBefore = QFileInfo(record.url).exists() || QFileInfo(record.url).isSymLink();

        const bool deleted = RecognitionTest::await(m_harness.state().deleteModel(record));

        EXPECT_EQ(deleted, c.deleted);
        // For the file already gone, existedBefore is false, so nothing may be there afterwards
        // although the deletion was refused. For the record outside, true and not deleted gives
        // true: the file must remain.
        EXPECT_EQ(QFileInfo(record.url).exists() || QFileInfo(record.url).isSymLink(), existedBefore && !c.deleted);
        // The path test is for "precious", which is refused but was never listed. "gone" and the
        // model in use during dictation are refused inside the folder and must stay listed.
        EXPECT_EQ(m_harness.listedNames().contains(record.name),
                  !c.deleted && record.url.startsWith(m_harness.modelsDirectory()))
            << "a refused deletion keeps the record listed";
        EXPECT_EQ(!m_harness.state().currentTranscriptionModel(), c.currentCleared);
        // The stored setting has to agree with the state: both are cleared, or both keep the
        // choice.
        EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("SelectedTranscriptionModel")).isEmpty(),
                  c.currentCleared);
        EXPECT_EQ(log.count(QStringLiteral("Error deleting model")), c.deleted ? 0 : 1);
        // A refused deletion says on the model's card why the model is still there, in a whole sentence.
        const QString sentence = m_harness.state().modelFailures().value(record.name);
        EXPECT_EQ(sentence.isEmpty(), c.deleted) << sentence.toStdString();
        if (!c.deleted) {
            EXPECT_TRUE(sentence.contains(QStringLiteral(" not deleted: ")) && sentence.endsWith(QLatin1Char('.')))
                << sentence.toStdString();
        }
        // The file is removed before every row, so it exists only in the two rows that write it.
        if (QFileInfo::exists(outsideFile)) {
            EXPECT_EQ(ModelDownloadHarness::fileBytes(outsideFile), "keep me") << "never a link's target";
        }
        m_harness.state().setRecordingState(RecordingState::idle);
    }
}

TEST_F(ModelFilesTest, DeleteRemovesTheEncoderFolderButNeverWhatALinkPointsTo) {
    struct Case {
        const char* name;
        bool encoderIsLink;
    };
    for (const Case c : {Case{"encoder folder", false}, Case{"encoder link to a folder outside", true}}) {
        SCOPED_TRACE(c.name);
        m_harness.relaunch();
        QTemporaryDir outside;
        writeModelFile(outside.filePath(QStringLiteral("weights.bin")), "keep me");
        // The folder belongs to other.bin by its name alone: deleteModel gets only the model's
        // record and has to find "other-encoder.mlmodelc" beside it.
        const QString encoder = modelPath(QStringLiteral("other-encoder.mlmodelc"));
        if (c.encoderIsLink) {
            // A recursive removal that followed this link would empty the folder outside, and
            // weights.bin would be lost.
            ASSERT_TRUE(QFile::link(outside.path(), encoder));
        } else {
            // A nested folder with a file in it, so that removing a single empty directory is not
            // enough.
            ASSERT_TRUE(QDir().mkpath(encoder + QStringLiteral("/weights")));
            writeModelFile(encoder + QStringLiteral("/weights/w.bin"), "w");
        }
        writeModelFile(modelPath(QStringLiteral("other.bin")), m_tiny);
        m_harness.state().loadAvailableModels();
        // Guards the front() below, which must not be called on an empty list.
        ASSERT_FALSE(m_harness.state().availableModels().isEmpty()) << "other.bin is not listed";

        EXPECT_TRUE(RecognitionTest::await(m_harness.state().deleteModel(m_harness.state().availableModels().front())));

        // Shows that the model and its encoder are both gone, which also lets the second pass
        // create an encoder of the same name.
        EXPECT_EQ(m_harness.folderEntries(), QStringList{});
        EXPECT_EQ(ModelDownloadHarness::fileBytes(outside.filePath(QStringLiteral("weights.bin"))), "keep me");
    }
}

}  // namespace

namespace {

// Only files are models: a pipe by a model's name would hang whatever loads it, for ever.
TEST_F(ModelFilesTest, OnlyFilesAreListedAndCheckedAsModels) {
    const QString outside = m_picked.filePath(QStringLiteral("kept-elsewhere.bin"));
    writeModelFile(outside, m_tiny);
    writeModelFile(modelPath(QStringLiteral("plain.bin")), m_tiny);
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // here does. The bytes from encodeName() are temporaries that live until the call has
    // returned.
    ASSERT_EQ(::mkfifo(QFile::encodeName(modelPath(QStringLiteral("pipe.bin"))).constData(), 0600), 0);
    // A folder with the right extension: the name alone must not make an entry a model.
    ASSERT_TRUE(QDir().mkdir(modelPath(QStringLiteral("folder.bin"))));
    // Models kept elsewhere may stand here by a link of either kind.
    ASSERT_TRUE(QFile::link(outside, modelPath(QStringLiteral("linked.bin"))));
    // A hard link is a second name for the same file and looks like any regular one. It can only
    // be made within one file system, so the picked folder and the models folder must share
    // theirs.
    ASSERT_EQ(::link(QFile::encodeName(outside).constData(),
                     QFile::encodeName(modelPath(QStringLiteral("second-name.bin"))).constData()),
              0);
    {
        // The braces limit the watchdog to the calls that could block on the pipe.
        const Watchdog watchdog("listing and checking the models folder", std::chrono::seconds(20));
        m_harness.state().loadAvailableModels();
        EXPECT_EQ(WhisperModelFile::problem(modelPath(QStringLiteral("pipe.bin"))),
                  std::optional(QStringLiteral("is not a regular file")));
        // No value means that nothing is wrong: the link is judged by the regular file it leads
        // to.
        EXPECT_FALSE(WhisperModelFile::problem(modelPath(QStringLiteral("linked.bin"))));
    }
    QStringList listed;
    for (const WhisperModel& model : m_harness.state().availableModels()) {
        listed << model.name;
    }
    // Sorted because the order of the listing is not what is tested. Of the five entries, the pipe
    // and the folder must be missing.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("linked"), QStringLiteral("plain"), QStringLiteral("second-name")}));
    EXPECT_EQ(ModelDownloadHarness::fileBytes(outside), m_tiny);
}

}  // namespace
