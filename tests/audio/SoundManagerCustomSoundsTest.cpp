#include "SoundManagerFixture.h"
#include "SoundTestFiles.h"

#include <QFileInfo>

#include <csignal>

#include <sys/resource.h>

namespace {

class CustomSoundsTest : public SoundManagerFixture {
protected:
    // A tone file outside the custom sounds folder, where the user picks it from.
    QString sourceTone(const QString& name, int sampleRate, std::int64_t frames) {
        const QString path = dir.filePath(QStringLiteral("picked/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(SoundTestFiles::writeTone(path, sampleRate, frames));
        return path;
    }
    QString sourceBytes(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("picked/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(SoundTestFiles::writeBytes(path, bytes));
        return path;
    }
    // Leaves an earlier import of `name` in the folder, as a previous session would have.
    QByteArray placeEarlierImport(const QString& name) {
        QDir().mkpath(customFolder);
        EXPECT_TRUE(SoundTestFiles::writeTone(customFile(name), 22050, 11025));
        defaults.setStringList(QStringLiteral("customSoundNames"), {QStringLiteral("custom:") + name});
        return SoundTestFiles::readBytes(customFile(name));
    }
    QStringList folderEntries() const {
        return QDir(customFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString noteTitle() const { return notes.currentTitle().value_or(QString()); }
};

TEST_F(CustomSoundsTest, LengthLimitIsThreeSecondsInclusive) {
    struct Case {
        int sampleRate;
        std::int64_t frames;
        bool accepted;
    };
    const Case cases[] = {
        {44100, 3 * 44100, true},         // 3.0 s
        {44100, 3 * 44100 + 441, false},  // 3.01 s
        {44100, 3 * 44100 + 1, false},    // one frame over
        {48000, 3 * 48000, true},        {48000, 3 * 48000 + 480, false}, {8000, 400, true},
    };
    SoundManager& sounds = manager();
    int index = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("tone-%1.wav").arg(index++);
        const auto imported = sounds.importCustomSound(sourceTone(name, c.sampleRate, c.frames));
        const std::string label = std::to_string(c.frames) + " frames at " + std::to_string(c.sampleRate) + " Hz";
        ASSERT_EQ(imported.ok(), c.accepted) << label;
        EXPECT_EQ(QFileInfo::exists(customFile(name)), c.accepted) << label;
        EXPECT_EQ(sounds.customSoundNames().contains(QStringLiteral("custom:") + name), c.accepted) << label;
        if (c.accepted) {
            EXPECT_EQ(imported.value(), QStringLiteral("custom:") + name);
            EXPECT_EQ(noteTitle(), QStringLiteral("Imported ") + name) << label;
            EXPECT_EQ(notes.currentType(), NotificationType::success);
        } else {
            EXPECT_EQ(imported.error().kind, SoundImportError::Kind::tooLong);
            EXPECT_EQ(noteTitle(), QStringLiteral("Sound too long (max 3 seconds)")) << label;
            EXPECT_EQ(notes.currentType(), NotificationType::error);
        }
    }
}

TEST_F(CustomSoundsTest, ImportCopiesTheFileAndStoresItsKeyWithoutChangingCues) {
    const QString source = sourceTone(QStringLiteral("ding.wav"), 44100, 22050);
    SoundManager& sounds = manager();
    ASSERT_TRUE(sounds.importCustomSound(source).ok());

    EXPECT_EQ(SoundTestFiles::readBytes(customFile(QStringLiteral("ding.wav"))), SoundTestFiles::readBytes(source));
    EXPECT_EQ(defaults.stringList(QStringLiteral("customSoundNames")), QStringList{QStringLiteral("custom:ding.wav")});
    EXPECT_EQ(sounds.startSoundName(), QStringLiteral("bundled:tap-hi"));
    // Nothing but the sound itself is left in the folder: the temporary copy became it.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("ding.wav")});
}

TEST_F(CustomSoundsTest, ReimportReplacesTheFileKeepsOneEntryAndPlaysTheNewSound) {
    SoundManager& sounds = manager();
    ASSERT_TRUE(sounds.importCustomSound(sourceTone(QStringLiteral("ding.wav"), 44100, 4410)).ok());
    sounds.playPreview(QStringLiteral("custom:ding.wav"));

    const QString replacement = sourceTone(QStringLiteral("again/ding.wav"), 22050, 8000);
    ASSERT_TRUE(sounds.importCustomSound(replacement).ok());
    output.finishAll();
    sounds.playPreview(QStringLiteral("custom:ding.wav"));

    EXPECT_EQ(SoundTestFiles::readBytes(customFile(QStringLiteral("ding.wav"))),
              SoundTestFiles::readBytes(replacement));
    EXPECT_EQ(sounds.customSoundNames(), QStringList{QStringLiteral("custom:ding.wav")});
    // The player of the first file must not go on playing the sound that was replaced.
    EXPECT_EQ(journal.count(Kind::created, customFile(QStringLiteral("ding.wav"))), 2U);
}

TEST_F(CustomSoundsTest, BrokenFilesAreRefusedAndTheEarlierImportStays) {
    const std::pair<const char*, QByteArray> cases[] = {
        {"random bytes", QByteArray("\x13\x37\xC0\xDE not a sound at all, just bytes")},
        {"empty file", QByteArray()},
        {"text", QByteArray("These are my notes for the meeting.\n")},
        {"header without audio", SoundTestFiles::wavHeader(0)},
        {"no channels", SoundTestFiles::wavHeader(3200, 0) + QByteArray(3200, '\0')},
    };
    const QByteArray earlier = placeEarlierImport(QStringLiteral("ding.wav"));
    SoundManager& sounds = manager();
    for (const auto& [label, bytes] : cases) {
        const auto imported = sounds.importCustomSound(sourceBytes(QStringLiteral("ding.wav"), bytes));
        ASSERT_FALSE(imported.ok()) << label;
        EXPECT_EQ(imported.error().kind, SoundImportError::Kind::invalidAudio) << label;
        EXPECT_TRUE(noteTitle().startsWith(QStringLiteral("Invalid audio file: "))) << label;
        EXPECT_GT(noteTitle().size(), QStringLiteral("Invalid audio file: ").size()) << label;
        EXPECT_EQ(notes.currentType(), NotificationType::error) << label;
        EXPECT_EQ(SoundTestFiles::readBytes(customFile(QStringLiteral("ding.wav"))), earlier) << label;
        EXPECT_EQ(sounds.customSoundNames(), QStringList{QStringLiteral("custom:ding.wav")}) << label;
    }
}

TEST_F(CustomSoundsTest, UnreadableChoiceIsAnAccessFailure) {
    QDir().mkpath(dir.filePath(QStringLiteral("a-folder.wav")));
    SoundManager& sounds = manager();
    for (const QString& path :
         {dir.filePath(QStringLiteral("nowhere.wav")), dir.filePath(QStringLiteral("a-folder.wav"))}) {
        const auto imported = sounds.importCustomSound(path);
        ASSERT_FALSE(imported.ok());
        EXPECT_EQ(imported.error().kind, SoundImportError::Kind::accessFailed);
        EXPECT_EQ(noteTitle(), QStringLiteral("Failed to access file"));
    }
    EXPECT_TRUE(sounds.customSoundNames().isEmpty());
}

TEST_F(CustomSoundsTest, CopyThatFailsHalfwayLeavesTheEarlierImportAndNoTemporaryFile) {
    const QByteArray earlier = placeEarlierImport(QStringLiteral("ding.wav"));
    const QString source = sourceTone(QStringLiteral("ding.wav"), 44100, 2 * 44100);
    SoundManager& sounds = manager();

    // A disk that fills up mid-copy: writes past 4 KiB fail (as EFBIG) for this process only.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto imported = sounds.importCustomSound(source);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_FALSE(imported.ok());
    EXPECT_EQ(imported.error().kind, SoundImportError::Kind::copyFailed);
    EXPECT_TRUE(noteTitle().startsWith(QStringLiteral("Import failed: "))) << noteTitle().toStdString();
    EXPECT_EQ(SoundTestFiles::readBytes(customFile(QStringLiteral("ding.wav"))), earlier);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("ding.wav")});
}

TEST_F(CustomSoundsTest, StartUpKeepsOnlyListedCustomSoundsWhoseFilesExist) {
    QDir().mkpath(customFolder);
    ASSERT_TRUE(SoundTestFiles::writeTone(customFile(QStringLiteral("b.wav")), 8000, 800));
    ASSERT_TRUE(SoundTestFiles::writeTone(customFile(QStringLiteral("a.wav")), 8000, 800));
    QDir().mkpath(customFile(QStringLiteral("folder.wav")));
    defaults.setStringList(
        QStringLiteral("customSoundNames"),
        {QStringLiteral("custom:b.wav"), QStringLiteral("custom:gone.wav"), QStringLiteral("bundled:tap-hi"),
         QStringLiteral("custom:folder.wav"), QStringLiteral("a.wav"), QStringLiteral("custom:a.wav")});

    const QStringList kept{QStringLiteral("custom:b.wav"), QStringLiteral("custom:a.wav")};
    EXPECT_EQ(manager().customSoundNames(), kept);
    EXPECT_EQ(defaults.stringList(QStringLiteral("customSoundNames")), kept);
}

TEST_F(CustomSoundsTest, DeletingASoundResetsOnlyTheCuesThatUsedIt) {
    SoundManager& sounds = manager();
    ASSERT_TRUE(sounds.importCustomSound(sourceTone(QStringLiteral("ding.wav"), 44100, 4410)).ok());
    ASSERT_TRUE(sounds.importCustomSound(sourceTone(QStringLiteral("dong.wav"), 44100, 4410)).ok());
    sounds.setStartSoundName(QStringLiteral("custom:dong.wav"));
    sounds.setStopSoundName(QStringLiteral("custom:ding.wav"));
    sounds.setCancelSoundName(QStringLiteral("custom:ding.wav"));
    sounds.playPreview(QStringLiteral("custom:ding.wav"));
    output.finishAll();

    sounds.deleteCustomSound(QStringLiteral("custom:ding.wav"));

    EXPECT_FALSE(QFileInfo::exists(customFile(QStringLiteral("ding.wav"))));
    EXPECT_EQ(sounds.customSoundNames(), QStringList{QStringLiteral("custom:dong.wav")});
    EXPECT_EQ(defaults.stringList(QStringLiteral("customSoundNames")), QStringList{QStringLiteral("custom:dong.wav")});
    EXPECT_EQ(sounds.startSoundName(), QStringLiteral("custom:dong.wav"));
    EXPECT_EQ(sounds.stopSoundName(), QStringLiteral("bundled:tap-lo"));
    EXPECT_EQ(sounds.cancelSoundName(), QStringLiteral("bundled:computer-1"));
    EXPECT_EQ(defaults.string(QStringLiteral("stopSoundName")), QStringLiteral("bundled:tap-lo"));

    // Its player was cached; a deleted sound must not live on in memory.
    journal.clear();
    sounds.playPreview(QStringLiteral("custom:ding.wav"));
    EXPECT_TRUE(journal.started().empty());
}

TEST_F(CustomSoundsTest, DeletingAnythingButACustomKeyDoesNothing) {
    SoundManager& sounds = manager();
    ASSERT_TRUE(sounds.importCustomSound(sourceTone(QStringLiteral("Pop"), 44100, 4410)).ok());
    for (const char* key : {"Pop", "bundled:tap-lo", "custom", ""}) {
        sounds.deleteCustomSound(QString::fromUtf8(key));
    }
    EXPECT_TRUE(QFileInfo::exists(customFile(QStringLiteral("Pop"))));
    EXPECT_EQ(sounds.customSoundNames(), QStringList{QStringLiteral("custom:Pop")});
    EXPECT_EQ(sounds.stopSoundName(), QStringLiteral("bundled:tap-lo"));
}

TEST_F(CustomSoundsTest, StoredKeysOnlyEverNameFilesInsideTheFolder) {
    // A file the keys below try to reach, and one of the same name inside the folder.
    QDir().mkpath(customFolder);
    const QString outside = dir.filePath(QStringLiteral("data/secret.wav"));
    ASSERT_TRUE(SoundTestFiles::writeTone(outside, 8000, 800));
    const QString inside = customFile(QStringLiteral("secret.wav"));
    ASSERT_TRUE(SoundTestFiles::writeTone(inside, 8000, 800));
    const QString outsideKeys[] = {
        QStringLiteral("custom:../../secret.wav"),
        QStringLiteral("custom:") + outside,
        QStringLiteral("custom:nested/../../../secret.wav"),
    };

    SoundManager& sounds = manager();
    for (const QString& key : outsideKeys) {
        journal.clear();
        output.finishAll();
        sounds.playPreview(key);
        EXPECT_EQ(journal.started(), std::vector<QString>{inside}) << key.toStdString();
    }
    // Keys whose last part names a folder resolve to nothing at all.
    for (const char* key : {"custom:..", "custom:.", "custom:", "custom:sub/"}) {
        journal.clear();
        sounds.playPreview(QString::fromUtf8(key));
        EXPECT_TRUE(journal.started().empty()) << key;
        sounds.deleteCustomSound(QString::fromUtf8(key));
    }
    EXPECT_TRUE(QFileInfo(customFolder).isDir());

    sounds.deleteCustomSound(outsideKeys[0]);
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(inside));
}

}  // namespace
