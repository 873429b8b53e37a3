#include "DictationFixture.h"

#include "audio/AudioFileConverter.h"
#include "audio/WavFileRepair.h"
#include "audio/WavFileWriter.h"
#include "cleanup/WordReplacement.h"
#include "controller/RecordingJournal.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/UnreachableFolder.h"
#include "support/Watchdog.h"
#include "support/WholeFile.h"
#include "support/WithoutFileOverride.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The launch reset and its three cleanup stages on a real store and real files, with the fake clock's
// wall time as "now".

namespace {

constexpr double kHour = 3600;
constexpr double kDay = 86400;
const QString kInterrupted =
    QStringLiteral("Transcription Failed: The recording was interrupted before it could be transcribed.");

// A recording as a killed process leaves it: `seconds` of 16 kHz audio under a header that states
// `statedSeconds` (the last periodic update), or "length unknown" when absent.
QByteArray cutOffRecording(double seconds, std::optional<double> statedSeconds) {
    const auto bytes = [](double s) { return static_cast<std::uint32_t>(s * WavFileWriter::kByteRate); };
    const auto header = WavFileWriter::header(statedSeconds ? bytes(*statedSeconds) : WavFileWriter::kUnknownSize);
    QByteArray file(reinterpret_cast<const char*>(header.data()), static_cast<qsizetype>(header.size()));
    for (std::uint32_t i = 0; i < bytes(seconds) / 2; ++i) {
        const auto sample = static_cast<std::int16_t>((i * 37) % 2000 - 1000);
        file.append(static_cast<char>(sample & 0xFF)).append(static_cast<char>((sample >> 8) & 0xFF));
    }
    return file;
}

class LaunchResetTest : public DictationFixture {
protected:
    LaunchResetTest() : m_log("com.quelvox.app.TranscriptionState") {}

    QDateTime ago(double seconds) { return m_clock.wallNow().addMSecs(-static_cast<qint64>(seconds * 1000)); }

    // A recording file in "Recordings", last written `age` seconds ago.
    QString recording(const QString& name, double age, const QByteArray& content = QByteArrayLiteral("RIFF")) {
        const QString file = state().recordingsDirectory() + u'/' + name;
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.flush();  // a write still buffered at close() would date the file now
        EXPECT_TRUE(out.setFileTime(ago(age), QFileDevice::FileModificationTime));
        out.close();
        return file;
    }

    Transcription* entry(const QString& status, double age, const std::optional<QString>& file) {
        auto* made = m_context->insert(std::make_unique<Transcription>(
            QStringLiteral("text"), 1.0,
            file ? std::optional<QString>(QUrl::fromLocalFile(*file).toString()) : std::nullopt,
            *transcriptionStatusFromText(status), m_clock));
        made->setTimestamp(ago(age));
        EXPECT_TRUE(m_context->save().ok());
        return made;
    }

    // Runs the launch reset to its end, conversions of recordings left as WAV included; `eachTurn` before
    // every turn of the event loop.
    void reset(const std::function<void()>& eachTurn = {}, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        auto done = std::make_shared<bool>(false);
        [](TranscriptionState& s, std::shared_ptr<bool> ended) -> QCoro::Task<> {
            co_await s.resetOnLaunch();
            *ended = true;
        }(state(), done);
        ASSERT_TRUE(eventually(
            [&] {
                if (eachTurn) {
                    eachTurn();
                }
                settle();
                return *done;
            },
            limit))
            << "the launch reset did not end";
    }

    // The recordings an ended run was writing when it was cut off, as its list of recordings under way
    // names them; the next controller made reads the list.
    void listAsUnderWay(const std::vector<QString>& files) {
        RecordingJournal journal(state().recordingsDirectory());
        for (const QString& file : files) {
            journal.add(file);
        }
        m_state.reset();
    }

    Transcription* entryNaming(const QString& file) {
        for (Transcription* e : entries()) {
            if (e->audioFileURL() == QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)) {
                return e;
            }
        }
        return nullptr;
    }

    LogCapture m_log;
};

TEST_F(LaunchResetTest, UnreferencedRecordingsGoOnlyWhenOlderThanADay) {
    struct Case {
        const char* name;
        double age;
        bool referenced;
        bool stays;
    };
    const Case cases[] = {
        {"old-orphan.wav", 25 * kHour, false, false},  {"young-orphan.wav", 23 * kHour, false, true},
        {"old-referenced.wav", 30 * kDay, true, true}, {"old-orphan.m4a", 25 * kHour, false, false},
        {"UPPER.WAV", 25 * kHour, false, true},        {"notes.txt", 25 * kHour, false, true},
    };
    m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), -1);
    std::vector<QString> files;
    for (const Case& c : cases) {
        files.push_back(recording(QString::fromLatin1(c.name), c.age));
        if (c.referenced) {
            entry(QStringLiteral("complete"), 0, files.back());
        }
    }
    reset();
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(QFileInfo::exists(files[i]), cases[i].stays) << cases[i].name;
    }
    EXPECT_TRUE(m_log.contains(QStringLiteral("Cleaned up orphaned recording: old-orphan.wav")));
}

TEST_F(LaunchResetTest, AWavWhoseEntryMovedToItsM4AIsAnOrphan) {
    const QString wav = recording(QStringLiteral("A.wav"), 2 * kDay);
    const QString m4a = recording(QStringLiteral("A.m4a"), 2 * kDay);
    m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), -1);
    entry(QStringLiteral("complete"), 2 * kDay, m4a);
    reset();
    EXPECT_FALSE(QFileInfo::exists(wav));
    EXPECT_TRUE(QFileInfo::exists(m4a));
}

// The conversion writes the M4A, points the entry at it, and only then deletes the WAV. A quit between
// any two of these steps leaves an entry naming a file that exists; the next start finishes the work
// (a conversion once more, where the entry still names its WAV) and deletes no audio an entry needs.
// Retention takes both files with their entry.
TEST_F(LaunchResetTest, AConversionCutShortLeavesEveryEntryWithItsAudio) {
    m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), 7);
    // Quit once the M4A was written, before the entry was pointed at it.
    const QString writtenWav = recording(QStringLiteral("B.wav"), 2 * kDay, cutOffRecording(1.0, 1.0));
    const QString writtenM4a = recording(QStringLiteral("B.m4a"), 2 * kDay);
    Transcription* written = entry(QStringLiteral("complete"), 2 * kDay, writtenWav);
    // Quit once the entry named the M4A, before the WAV was deleted.
    const QString pointedWav = recording(QStringLiteral("C.wav"), 2 * kDay);
    const QString pointedM4a = recording(QStringLiteral("C.m4a"), 2 * kDay);
    Transcription* pointed = entry(QStringLiteral("complete"), 2 * kDay, pointedM4a);
    // Past the retention, its M4A goes with it.
    const QString expiredWav = recording(QStringLiteral("D.wav"), 8 * kDay);
    const QString expiredM4a = recording(QStringLiteral("D.m4a"), 8 * kDay);
    entry(QStringLiteral("complete"), 8 * kDay, expiredWav);

    reset();
    EXPECT_FALSE(QFileInfo::exists(writtenWav));
    EXPECT_TRUE(QFileInfo::exists(writtenM4a));
    EXPECT_EQ(written->audioFileURL(), QUrl::fromLocalFile(writtenM4a).toString(QUrl::FullyEncoded));
    EXPECT_GT(QFileInfo(writtenM4a).size(), 4) << "made anew from the WAV";
    EXPECT_FALSE(QFileInfo::exists(pointedWav));
    EXPECT_TRUE(QFileInfo::exists(pointedM4a));
    EXPECT_EQ(pointed->audioFileURL(), QUrl::fromLocalFile(pointedM4a).toString());
    EXPECT_FALSE(QFileInfo::exists(expiredWav));
    EXPECT_FALSE(QFileInfo::exists(expiredM4a));
    EXPECT_EQ(entries().size(), 2U);
}

// A kill in the middle of a conversion leaves its partial file under a hidden name and its entry naming
// the WAV. The next start removes exactly such files, and nothing that only looks like one, and converts
// every complete entry's recording still left as WAV (a failed one keeps its WAV for a retry); the
// entries are stored naming their M4A.
TEST_F(LaunchResetTest, AConversionKilledMidwayIsCleanedUpAndDoneAgain) {
    m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), -1);
    const QString folder = state().recordingsDirectory();
    const QString outside = m_dir.filePath(QStringLiteral("elsewhere.m4a"));
    ASSERT_TRUE(writeWholeFile(outside, QByteArrayLiteral("someone else's")));

    struct Leftover {
        const char* name;
        bool removed;
    };
    const Leftover leftovers[] = {
        // of E.wav, and of a recording whose WAV went since (a recording's name)
        {".E.m4a-AbCdEf", true},
        {".5F0C6A52-7D0B-4C1E-9A54-2B1D7E7C3E11.m4a-QwErTy", true},
        // of the same form, but nothing of ours
        {".notes.m4a-backup", false},
        // near misses
        {".E.m4a-AbCdE", false},
        {".E.m4a-AbCdEfG", false},
        {".E.m4a-AbC1Ef", false},
        {"E.m4a-AbCdEf", false},
        {".E.wav-AbCdEf", false},
        {".E.m4a.AbCdEf", false},
        {".E.mp4-AbCdEf", false},
    };
    for (const Leftover& l : leftovers) {
        recording(QString::fromLatin1(l.name), 10, QByteArrayLiteral("partial"));
    }
    // Not plain files: never removed, nor followed.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral(".E.m4a-FoLdEr")));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/.E.m4a-LiNkEd")));

    const QString cutShort = recording(QStringLiteral("E.wav"), 10, cutOffRecording(1.0, 1.0));
    Transcription* converted = entry(QStringLiteral("complete"), 10, cutShort);
    const QString retryable = recording(QStringLiteral("H.wav"), 10, cutOffRecording(1.0, 1.0));
    Transcription* failed = entry(QStringLiteral("failed"), 10, retryable);
    const QString elsewhere = m_dir.filePath(QStringLiteral("I.wav"));
    ASSERT_TRUE(writeWholeFile(elsewhere, cutOffRecording(1.0, 1.0)));
    Transcription* foreign = entry(QStringLiteral("complete"), 10, elsewhere);

    reset();

    for (const Leftover& l : leftovers) {
        EXPECT_EQ(QFileInfo::exists(folder + u'/' + QLatin1String(l.name)), !l.removed) << l.name;
    }
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/.E.m4a-FoLdEr")).isDir());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/.E.m4a-LiNkEd")).isSymLink());
    QFile outsideFile(outside);
    ASSERT_TRUE(outsideFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(outsideFile.readAll(), QByteArrayLiteral("someone else's"));
    EXPECT_TRUE(m_log.contains(QStringLiteral("Removed the unfinished conversion .E.m4a-AbCdEf")));

    const QString m4a = folder + QStringLiteral("/E.m4a");
    EXPECT_EQ(converted->audioFileURL(), QUrl::fromLocalFile(m4a).toString(QUrl::FullyEncoded));
    EXPECT_TRUE(QFileInfo::exists(m4a));
    EXPECT_FALSE(QFileInfo::exists(cutShort));
    EXPECT_EQ(failed->audioFileURL(), QUrl::fromLocalFile(retryable).toString());
    EXPECT_TRUE(QFileInfo::exists(retryable));
    EXPECT_EQ(foreign->audioFileURL(), QUrl::fromLocalFile(elsewhere).toString());
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("I.m4a"))));

    ModelContext reread(*m_store);
    const auto stored = reread.fetch<Transcription>(
        {.predicate =
             Predicate::equal(QStringLiteral("audioFileURL"), QUrl::fromLocalFile(m4a).toString(QUrl::FullyEncoded))});
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.value().size(), 1U);
}

// Conversions a crash or a quit left undone are made again at the next start: the newest first (the
// dictation the crash cut short is always among them), a hundred at most per start, and one after the
// other so that a start after many of them keeps the machine usable. The entries are stored in an order
// that is neither newest nor oldest first; the one past the hundred stays a WAV for the next start.
TEST_F(LaunchResetTest, RecordingsLeftAsWavAreConvertedNewestFirstOneAtATimeAHundredPerStart) {
    m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), -1);
    constexpr int kLeft = 101;
    const QByteArray audio = cutOffRecording(0.2, 0.2);
    QList<QString> wavs(kLeft);  // by age: the newest first
    QList<Transcription*> left(kLeft);
    for (int n = 0; n < kLeft; ++n) {
        const int rank = (n * 37) % kLeft;
        const double age = 60.0 * (rank + 1);
        wavs[rank] = recording(QStringLiteral("left-%1.wav").arg(rank, 3, 10, QLatin1Char('0')), age, audio);
        left[rank] = entry(QStringLiteral("complete"), age, wavs[rank]);
    }
    const auto namesM4a = [&](int rank) {
        return left[rank]->audioFileURL() ==
               QUrl::fromLocalFile(AudioFileConverter::destinationFor(wavs[rank])).toString(QUrl::FullyEncoded);
    };

    // Looked at after every save (each conversion stores its entry) and every turn of the event loop.
    QList<int> convertedInOrder;
    QList<bool> seen(kLeft, false);
    qsizetype mostAtOnce = 0;
    const auto look = [&] {
        mostAtOnce = std::max(mostAtOnce, state().conversionsUnderWay().size());
        for (int rank = 0; rank < kLeft; ++rank) {
            if (!seen[rank] && namesM4a(rank)) {
                seen[rank] = true;
                convertedInOrder.push_back(rank);
            }
        }
    };
    struct Looking {
        QMetaObject::Connection connection;
        ~Looking() { QObject::disconnect(connection); }
    };
    const Looking looking{QObject::connect(m_context.get(), &ModelContext::didSave, look)};

    reset(look, std::chrono::seconds(90));
    if (HasFatalFailure()) {
        return;
    }
    look();
    QObject::disconnect(looking.connection);

    EXPECT_LE(mostAtOnce, 1) << "conversions under way at once";
    QList<int> newestHundred(100);
    std::iota(newestHundred.begin(), newestHundred.end(), 0);
    EXPECT_EQ(convertedInOrder, newestHundred) << "converted in this order, by age from the newest";
    for (int rank = 0; rank < 100; ++rank) {
        EXPECT_FALSE(QFileInfo::exists(wavs[rank])) << rank;
        EXPECT_TRUE(QFileInfo(AudioFileConverter::destinationFor(wavs[rank])).size() > 4) << rank;
    }
    EXPECT_TRUE(left[100]->audioFileURL() == QUrl::fromLocalFile(wavs[100]).toString()) << "the oldest waits";
    EXPECT_TRUE(QFileInfo::exists(wavs[100]));
    EXPECT_FALSE(QFileInfo::exists(AudioFileConverter::destinationFor(wavs[100])));
    EXPECT_TRUE(m_log.contains(QStringLiteral("Converting 100 recording(s) left as WAV")));

    // The next start converts the one left.
    m_state.reset();
    reset();
    EXPECT_TRUE(namesM4a(100));
    EXPECT_FALSE(QFileInfo::exists(wavs[100]));
}

// Nothing finishes a pending entry once its run has ended: at launch each one is a dictation cut off
// by a crash or a kill, and what was said stays in the history as a failure that can be retried.
TEST_F(LaunchResetTest, PendingEntriesOfAnEndedRunTurnFailedAndKeepTheirAudio) {
    struct Case {
        const char* name;
        const char* status;
        double age;
        enum { none, cutOff, missing } audio;
        const char* statusAfter;
    };
    const Case cases[] = {
        {"pending, seconds old, file cut off", "pending", 10, Case::cutOff, "failed"},
        {"pending, hours old", "pending", 2 * kHour, Case::cutOff, "failed"},
        {"pending without audio", "pending", 10, Case::none, "failed"},
        {"pending, audio gone", "pending", 10, Case::missing, "failed"},
        {"failed stays as it is", "failed", 2 * kHour, Case::cutOff, "failed"},
        {"complete stays as it is", "complete", 10, Case::cutOff, "complete"},
    };
    std::vector<std::pair<Transcription*, QString>> made;
    int n = 0;
    for (const Case& c : cases) {
        const QString file = state().recordingsDirectory() + QStringLiteral("/%1.wav").arg(n++);
        if (c.audio == Case::cutOff) {
            recording(QFileInfo(file).fileName(), c.age, cutOffRecording(1.5, std::nullopt));
        }
        made.emplace_back(entry(QString::fromLatin1(c.status), c.age,
                                c.audio == Case::none ? std::nullopt : std::optional<QString>(file)),
                          file);
    }
    reset();
    ASSERT_EQ(entries().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto& [e, file] = made[i];
        EXPECT_EQ(e->transcriptionStatus(), QString::fromLatin1(cases[i].statusAfter));
        const bool wasPending = QByteArray(cases[i].status) == "pending";
        EXPECT_EQ(e->text(), wasPending ? kInterrupted : QStringLiteral("text"));
        if (cases[i].audio == Case::cutOff && QByteArray(cases[i].status) == "complete") {
            // A finished dictation's recording becomes its M4A, as the dictation would have made it.
            EXPECT_TRUE(e->audioFileURL().value_or(QString()).endsWith(QStringLiteral("/5.m4a")));
            EXPECT_FALSE(QFileInfo::exists(file));
        } else if (cases[i].audio == Case::cutOff) {
            // The audio stays; a pending entry's file is made whole for the retry.
            const auto found = WavFileRepair::inspect(file);
            EXPECT_EQ(found.frameCount, 24000U);
            EXPECT_EQ(found.status, wasPending ? WavFileRepair::Status::intact : WavFileRepair::Status::sizesDisagree);
        }
    }
    EXPECT_TRUE(m_log.contains(QStringLiteral("Marked 4 stale pending transcription(s) as failed")));

    // The change is stored, not only held in memory.
    ModelContext reread(*m_store);
    const auto stored = reread.fetch<Transcription>({});
    ASSERT_TRUE(stored.ok());
    for (Transcription* e : stored.value()) {
        EXPECT_NE(e->transcriptionStatus(), QStringLiteral("pending"));
    }
}

// A recording cut off before its key was released has no entry yet, and is still listed as under way.
// Those that hold audio come back as failed entries with their audio made whole, however long ago they
// were cut off (the next start may come after a weekend); one too short to hold a word goes. One not
// listed was cancelled (its deletion failed) or predates the list: it never comes back, and goes by age.
TEST_F(LaunchResetTest, InterruptedRecordingsWithoutEntriesComeBackAsFailures) {
    struct Case {
        const char* name;
        double age;
        QByteArray content;
        bool listed;
        bool stays;
        std::optional<double> recoveredSeconds;
    };
    const Case cases[] = {
        {"length-unknown.wav", 2 * kHour, cutOffRecording(2.0, std::nullopt), true, true, 2.0},
        {"stale-length.wav", 10, cutOffRecording(3.0, 1.0), true, true, 3.0},
        {"closed-whole.wav", 10, cutOffRecording(1.0, 1.0), true, true, 1.0},
        {"header-only.wav", 10, cutOffRecording(0, std::nullopt), true, false, std::nullopt},
        {"too-short.wav", 10, cutOffRecording(0.1, std::nullopt), true, false, std::nullopt},
        {"day-old.wav", 25 * kHour, cutOffRecording(2.0, std::nullopt), true, true, 2.0},
        {"after-a-weekend.wav", 3 * kDay, cutOffRecording(1.5, 0.5), true, true, 1.5},
        {"young.m4a", 10, cutOffRecording(2.0, std::nullopt), true, true, std::nullopt},
        // Left by the conversion of a dictation that finished: not an interrupted one.
        {"converted.wav", 10, cutOffRecording(2.0, std::nullopt), true, true, std::nullopt},
        {"cancelled.wav", 10, cutOffRecording(2.0, std::nullopt), false, true, std::nullopt},
        {"cancelled-long-ago.wav", 25 * kHour, cutOffRecording(2.0, std::nullopt), false, false, std::nullopt},
    };
    recording(QStringLiteral("converted.m4a"), 10);
    m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), 7);
    std::vector<QString> files;
    std::vector<QString> listed;
    for (const Case& c : cases) {
        files.push_back(recording(QString::fromLatin1(c.name), c.age, c.content));
        if (c.listed) {
            listed.push_back(files.back());
        }
    }
    listAsUnderWay(listed);
    const QDateTime written = QFileInfo(files[0]).lastModified();
    reset();
    EXPECT_FALSE(
        QFileInfo::exists(state().recordingsDirectory() + u'/' + QString::fromLatin1(RecordingJournal::kFileName)))
        << "every listed recording was dealt with";

    std::size_t recovered = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFileInfo::exists(files[i]), c.stays);
        Transcription* e = entryNaming(files[i]);
        ASSERT_EQ(e != nullptr, c.recoveredSeconds.has_value());
        if (!e) {
            continue;
        }
        ++recovered;
        EXPECT_EQ(e->transcriptionStatus(), QStringLiteral("failed"));
        EXPECT_EQ(e->text(), kInterrupted);
        EXPECT_DOUBLE_EQ(e->duration(), *c.recoveredSeconds);
        EXPECT_FALSE(e->transcriptionModelName());
        const auto found = WavFileRepair::inspect(files[i]);
        EXPECT_EQ(found.status, WavFileRepair::Status::intact);
        EXPECT_EQ(found.frameCount, static_cast<std::uint64_t>(*c.recoveredSeconds * 16000));
    }
    EXPECT_EQ(entries().size(), recovered);
    EXPECT_EQ(entryNaming(files[0])->timestamp().toSecsSinceEpoch(), written.toSecsSinceEpoch());
    EXPECT_FALSE(m_log.contains(QStringLiteral("Cleaned up orphaned recording: day-old.wav")));

    // A second launch finds them named by their entries: nothing more is made or trimmed.
    reset();
    EXPECT_EQ(entries().size(), recovered);

    // Retry reads the repaired file whole.
    Transcription* first = entryNaming(files[0]);
    ASSERT_NE(first, nullptr) << "the second launch lost the entry of " << files[0].toStdString();
    engine().answers.push_back(TranscriptionResult(QStringLiteral("what was said")));
    [](TranscriptionState& s, Transcription* e) -> QCoro::Task<> { co_await s.retryTranscription(e); }(state(), first);
    settle();
    EXPECT_EQ(first->transcriptionStatus(), QStringLiteral("complete"));
    EXPECT_EQ(first->text(), QStringLiteral("what was said"));
    EXPECT_NEAR(first->duration(), 2.0, 0.01);
}

// A dictation taken back is in the history for a run before its age counts: retention would otherwise
// delete one cut off longer ago than the history is kept, unseen, in the very launch that took it back.
TEST_F(LaunchResetTest, ARecordingTakenBackShowsInTheHistoryBeforeRetentionCountsIt) {
    m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), 1);
    const QString file = recording(QStringLiteral("cut-off.wav"), 3 * kDay, cutOffRecording(1.0, std::nullopt));
    listAsUnderWay({file});
    reset();
    Transcription* taken = entryNaming(file);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->text(), kInterrupted);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(m_log.contains(QStringLiteral("Retention cleanup")));

    reset();
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The list of recordings under way is not always what the app wrote: damaged, replaced by a folder or a
// link, grown huge, unreadable. It is kept aside as it is (never deleted, never followed), a new list is
// begun, and the launch goes on; every recording nobody names, of any age, may be a dictation cut off
// meanwhile and comes back as one.
TEST_F(LaunchResetTest, AnUnusableListOfRecordingsUnderWayLosesNoRecording) {
    enum class Kept { file, folder, link };
    struct Case {
        const char* name;
        std::function<void(const QString& list, const QString& outside)> make;
        Kept kept;
    };
    const auto write = [](const QString& path, const QByteArray& bytes) { ASSERT_TRUE(writeWholeFile(path, bytes)); };
    const Case cases[] = {
        {"garbage bytes",
         [&](const QString& list, const QString&) { write(list, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); },
         Kept::file},
        {"a file far too large",
         [&](const QString& list, const QString&) {
             write(list, QByteArrayLiteral("young.wav\n"));
             QFile file(list);
             ASSERT_TRUE(file.resize(qint64(4) << 20));  // the rest is a hole: zeros that take no room
         },
         Kept::file},
        {"a folder",
         [&](const QString& list, const QString&) {
             ASSERT_TRUE(QDir().mkpath(list));
             write(list + QStringLiteral("/inside"), QByteArrayLiteral("kept"));
         },
         Kept::folder},
        {"a link to a list elsewhere",
         [&](const QString& list, const QString& outside) {
             write(outside, QByteArrayLiteral("other.wav\n"));
             ASSERT_TRUE(QFile::link(outside, list));
         },
         Kept::link},
        {"unreadable",
         [&](const QString& list, const QString&) {
             write(list, QByteArrayLiteral("other.wav\n"));
             ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), 0), 0);
         },
         Kept::file},
    };
    m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state.reset();
        for (Transcription* e : entries()) {
            m_context->remove(e);
        }
        ASSERT_TRUE(m_context->save().ok());
        const QString folder = state().recordingsDirectory();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString young = recording(QStringLiteral("young.wav"), 10, cutOffRecording(2.0, std::nullopt));
        const QString old = recording(QStringLiteral("old.wav"), 3 * kDay, cutOffRecording(1.0, 1.0));
        const QString list = folder + u'/' + QString::fromLatin1(RecordingJournal::kFileName);
        const QString outside = m_dir.filePath(QStringLiteral("elsewhere.txt"));
        m_state.reset();
        c.make(list, outside);

        {
            const WithoutFileOverride asUser;  // root would read an unreadable file all the same
            makeState();
        }
        const QFileInfo begun(list);
        EXPECT_TRUE(begun.isFile() && !begun.isSymLink()) << "a new list is begun";
        reset();

        for (const auto& [file, seconds] : {std::pair{young, 2.0}, std::pair{old, 1.0}}) {
            SCOPED_TRACE(file.toStdString());
            Transcription* taken = entryNaming(file);
            ASSERT_NE(taken, nullptr);
            EXPECT_EQ(taken->transcriptionStatus(), QStringLiteral("failed"));
            EXPECT_EQ(taken->text(), kInterrupted);
            EXPECT_DOUBLE_EQ(taken->duration(), seconds);
        }
        const QStringList aside =
            QDir(folder).entryList({QString::fromLatin1(RecordingJournal::kFileName) + QStringLiteral(".unusable-*")},
                                   QDir::AllEntries | QDir::Hidden | QDir::System);
        ASSERT_EQ(aside.size(), 1) << aside.join(u' ').toStdString();
        const QFileInfo kept(folder + u'/' + aside.first());
        switch (c.kept) {
        case Kept::file:
            EXPECT_TRUE(kept.isFile() && !kept.isSymLink());
            break;
        case Kept::folder:
            EXPECT_TRUE(QFileInfo::exists(kept.filePath() + QStringLiteral("/inside")));
            break;
        case Kept::link:
            EXPECT_TRUE(kept.isSymLink());
            EXPECT_EQ(kept.symLinkTarget(), outside);
            QFile target(outside);
            ASSERT_TRUE(target.open(QIODevice::ReadOnly));
            EXPECT_EQ(target.readAll(), QByteArrayLiteral("other.wav\n"));
            break;
        }
        EXPECT_FALSE(QFileInfo::exists(list) || QFileInfo(list).isSymLink()) << "nothing is under way any more";
        EXPECT_TRUE(m_log.contains(QStringLiteral("The list of recordings under way was unusable")));
        QFile::remove(outside);
    }
}

// A run that keeps its history in memory cleans nothing up. A list it found unusable is still known to
// have been lost at the next start that does, even when the cut-off recording is a day old by then.
TEST_F(LaunchResetTest, AListLostInARunThatCleanedNothingUpIsStillKnownLost) {
    m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), -1);
    const QString folder = state().recordingsDirectory();
    const QString cutOff = recording(QStringLiteral("cut-off.wav"), 10, cutOffRecording(1.0, std::nullopt));
    m_state.reset();
    ASSERT_TRUE(writeWholeFile(folder + u'/' + QString::fromLatin1(RecordingJournal::kFileName),
                               QByteArrayLiteral("\xff\xfe\0\n")));

    m_storeMode = DataStoreOpening::Mode::inMemory;
    reset();
    EXPECT_TRUE(entries().empty());

    m_state.reset();
    m_storeMode = DataStoreOpening::Mode::normal;
    advance(2 * kDay);
    reset();
    ASSERT_NE(entryNaming(cutOff), nullptr);
    EXPECT_EQ(entryNaming(cutOff)->text(), kInterrupted);
}

// A file in Recordings that holds hours of audio (here a WAV header over 2 GB, sparse on the disk) is no
// recording of ours: it is neither adopted as an entry (opening it in History or retrying it would read
// hours of audio), nor repaired, nor deleted when old; a log line says so. Recordings within the hour
// are taken in as before, and an entry that names such a file anyway refuses a retry with a message.
TEST_F(LaunchResetTest, RecordingsLongerThanAnHourAreLeftAsTheyAre) {
    constexpr qint64 kHugeBytes = qint64(2) << 30;
    const auto huge = [&](const QString& name, double age) {
        const QString file = recording(name, age, cutOffRecording(0, std::nullopt));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::ReadWrite));
        EXPECT_TRUE(out.resize(kHugeBytes));  // the rest is a hole: zeros that take no room
        EXPECT_TRUE(out.setFileTime(ago(age), QFileDevice::FileModificationTime));
        return file;
    };
    const auto headerOf = [](const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.read(44) : QByteArray();
    };
    for (const DataStoreOpening::Mode mode : {DataStoreOpening::Mode::normal, DataStoreOpening::Mode::rebuilt}) {
        SCOPED_TRACE(static_cast<int>(mode));
        m_state.reset();
        for (Transcription* e : entries()) {
            m_context->remove(e);
        }
        ASSERT_TRUE(m_context->save().ok());
        QDir(state().recordingsDirectory()).removeRecursively();
        QDir().mkpath(state().recordingsDirectory());
        m_storeMode = mode;
        const QString young = huge(QStringLiteral("young-huge.wav"), 10);
        const QString old = huge(QStringLiteral("old-huge.wav"), 3 * kDay);
        const QString ordinary = recording(QStringLiteral("ordinary.wav"), 10, cutOffRecording(2.0, std::nullopt));
        listAsUnderWay({young, ordinary});
        const QByteArray header = headerOf(young);

        reset();

        for (const QString& file : {young, old}) {
            SCOPED_TRACE(file.toStdString());
            EXPECT_TRUE(QFileInfo::exists(file));
            EXPECT_EQ(QFileInfo(file).size(), kHugeBytes);
            EXPECT_EQ(headerOf(file), header) << "rewritten";
            EXPECT_EQ(entryNaming(file), nullptr);
            EXPECT_TRUE(m_log.contains(
                QStringLiteral("Left %1 in Recordings as it is: 18.6 h of audio").arg(QFileInfo(file).fileName())))
                << m_log.everything().toStdString();
        }
        ASSERT_NE(entryNaming(ordinary), nullptr);
        EXPECT_EQ(entries().size(), 1U);
    }

    // An entry naming such a file (a history from elsewhere): a retry says why it cannot, and reads nothing.
    const QString named = state().recordingsDirectory() + QStringLiteral("/young-huge.wav");
    Transcription* e = entry(QStringLiteral("failed"), 10, named);
    const QString textBefore = e->text();
    [](TranscriptionState& s, Transcription* t) -> QCoro::Task<> { co_await s.retryTranscription(t); }(state(), e);
    settle();
    EXPECT_TRUE(noteTitles().contains(QString::fromLatin1(TranscriptionState::kRecordingTooLongText)))
        << noteTitles().join(u',').toStdString();
    EXPECT_TRUE(engine().heardFiles.isEmpty());
    EXPECT_EQ(e->transcriptionStatus(), QStringLiteral("failed"));
    EXPECT_EQ(e->text(), textBefore);
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
}

// An entry may name any path (an edited or foreign store): the cleanup deletes only our recordings.
TEST_F(LaunchResetTest, CleanupNeverDeletesOrRewritesOutsideTheRecordingsFolder) {
    const QString outside = m_dir.filePath(QStringLiteral("precious.wav"));
    const QByteArray content = cutOffRecording(1.0, std::nullopt);
    QFile out(outside);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    Transcription* pending = entry(QStringLiteral("pending"), 2 * kHour, outside);
    entry(QStringLiteral("complete"), 30 * kDay, outside);
    entry(QStringLiteral("complete"), 30 * kDay, state().recordingsDirectory() + QStringLiteral("/../precious.wav"));
    reset();
    EXPECT_EQ(entries(), std::vector<Transcription*>{pending});
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), content);
}

TEST_F(LaunchResetTest, RetentionDeletesOldHistoryFiveHundredPerLaunch) {
    struct Case {
        qint64 days;
        std::size_t left;
    };
    for (const Case c : {Case{-1, 3}, Case{0, 3}, Case{7, 2}}) {
        SCOPED_TRACE(c.days);
        for (Transcription* e : entries()) {
            m_context->remove(e);
        }
        ASSERT_TRUE(m_context->save().ok());
        m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), c.days);
        const QString file = recording(QStringLiteral("eight-days.m4a"), 8 * kDay);
        entry(QStringLiteral("failed"), 8 * kDay, file);
        entry(QStringLiteral("complete"), 6 * kDay, std::nullopt);
        entry(QStringLiteral("complete"), 1 * kDay, std::nullopt);
        reset();
        EXPECT_EQ(entries().size(), c.left);
        EXPECT_EQ(QFileInfo::exists(file), c.left == 3);
    }

    for (Transcription* e : entries()) {
        m_context->remove(e);
    }
    ASSERT_TRUE(m_context->save().ok());
    for (int i = 0; i < 650; ++i) {
        m_context
            ->insert(
                std::make_unique<Transcription>(QString(), 1.0, std::nullopt, TranscriptionStatus::complete, m_clock))
            ->setTimestamp(ago(10 * kDay));
    }
    ASSERT_TRUE(m_context->save().ok());
    reset();
    EXPECT_EQ(entries().size(), 150U);
    EXPECT_TRUE(m_log.contains(QStringLiteral("Retention cleanup: deleted 500 transcription(s) older than 7 days")));
    reset();
    EXPECT_TRUE(entries().empty());
}

TEST_F(LaunchResetTest, ResetLeavesAnIdleControllerMigratesShortcutsAndEntersStandbyOnlyWhenAllowed) {
    auto* shortcut = m_context->insert(std::make_unique<WordReplacement>(
        QStringLiteral("my address"), QStringLiteral("1 Main St"), WordReplacement::Source::shortcut));
    ASSERT_TRUE(m_context->save().ok());
    struct Case {
        bool keepReady;
        MicrophonePermission permission;
        int standby;
    };
    int expected = 0;
    for (const Case c : {Case{true, MicrophonePermission::denied, 0}, Case{false, MicrophonePermission::authorized, 0},
                         Case{true, MicrophonePermission::authorized, 1}}) {
        m_defaults.setBool(QStringLiteral("KeepMicReady"), c.keepReady);
        m_peers.permission = c.permission;
        reset();
        expected += c.standby;
        EXPECT_EQ(recorder().standbyEntries, expected);
    }
    EXPECT_EQ(state().recordingState(), RecordingState::idle);
    EXPECT_FALSE(state().isMiniRecorderVisible());
    EXPECT_FALSE(state().miniRecorderError());
    EXPECT_EQ(shortcut->originalText(), QStringLiteral("insert my address"));
    EXPECT_EQ(m_peers.bootstraps, 3);
    EXPECT_TRUE(m_log.contains(QStringLiteral("Resetting recording state on launch")));
}

// The reset waits for the window's first showing; a key pressed before then starts a dictation the
// reset must not end, whether the microphone is still starting or already recording.
TEST_F(LaunchResetTest, ADictationBegunBeforeTheResetGoesOnToItsEntry) {
    for (const bool startStillUnderWay : {true, false}) {
        SCOPED_TRACE(startStillUnderWay);
        m_state.reset();
        if (startStillUnderWay) {
            recorder().startGate.close();
        }
        engine().answers.push_back(TranscriptionResult(QStringLiteral("spoken before the window showed")));
        trigger();
        reset();
        EXPECT_EQ(recorder().stops, 0);
        EXPECT_EQ(state().recordingState(), RecordingState::recording);
        EXPECT_TRUE(state().isMiniRecorderVisible());
        recorder().startGate.open();
        advance(2);
        trigger();
        EXPECT_EQ(recorder().stops, 1);
        EXPECT_EQ(state().recordingState(), RecordingState::idle);
    }
    const auto stored = entries();
    ASSERT_EQ(stored.size(), 2U);
    for (Transcription* entry : stored) {
        EXPECT_EQ(entry->transcriptionStatus(), QStringLiteral("complete"));
        EXPECT_EQ(entry->text(), QStringLiteral("spoken before the window showed"));
    }
}

// A history in memory, or one rebuilt from a damaged file, may lack entries whose recordings are on
// disk: no recording goes, by age or by retention, and a rebuilt history takes the unnamed ones back.
TEST_F(LaunchResetTest, NoRecordingIsDeletedWhenTheHistoryDidNotOpenAsUsual) {
    struct Case {
        DataStoreOpening::Mode mode;
        bool adopts;
        const char* pendingAfter;
    };
    for (const Case c : {Case{DataStoreOpening::Mode::inMemory, false, "pending"},
                         Case{DataStoreOpening::Mode::rebuilt, true, "failed"}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        m_state.reset();
        for (Transcription* e : entries()) {
            m_context->remove(e);
        }
        ASSERT_TRUE(m_context->save().ok());
        m_storeMode = c.mode;
        m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), 7);
        const QString unnamedWav = recording(QStringLiteral("unnamed.wav"), 3 * kDay, cutOffRecording(2.0, 2.0));
        const QString unnamedM4a = recording(QStringLiteral("unnamed.m4a"), 3 * kDay);
        const QString old = recording(QStringLiteral("old.m4a"), 30 * kDay);
        entry(QStringLiteral("complete"), 30 * kDay, old);
        Transcription* pending = entry(QStringLiteral("pending"), 2 * kHour, std::nullopt);
        const int bootstrapsBefore = m_peers.bootstraps;

        reset();

        for (const QString& file : {unnamedWav, unnamedM4a, old}) {
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        }
        EXPECT_EQ(pending->transcriptionStatus(), QString::fromLatin1(c.pendingAfter));
        EXPECT_EQ(m_peers.bootstraps, bootstrapsBefore);  // lifetime counts are not seeded from part of it
        EXPECT_EQ(entries().size(), c.adopts ? 4U : 2U);
        for (const QString& file : {unnamedWav, unnamedM4a}) {
            Transcription* adopted = entryNaming(file);
            ASSERT_EQ(adopted != nullptr, c.adopts);
            if (adopted) {
                EXPECT_EQ(adopted->transcriptionStatus(), QStringLiteral("failed"));
                EXPECT_TRUE(adopted->text().contains(QStringLiteral("lost when the history file was damaged")));
            }
        }
        if (c.adopts) {
            EXPECT_DOUBLE_EQ(entryNaming(unnamedWav)->duration(), 2.0);
            EXPECT_EQ(entryNaming(unnamedWav)->timestamp().toSecsSinceEpoch(),
                      QFileInfo(unnamedWav).lastModified().toSecsSinceEpoch());
        }
    }
}

// Entries name their recordings by path; a history copied into another home still names the old one.
// The files are found by name here, none is deleted, and the entries are pointed at them.
TEST_F(LaunchResetTest, AHistoryRestoredIntoAnotherHomeKeepsItsAudio) {
    m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), -1);
    const QString otherHome = QStringLiteral("/home/before/.local/share/com.quelvox.app/Recordings/");
    const QString converted = recording(QStringLiteral("5F0C6A52-7D0B-4C1E-9A54-2B1D7E7C3E11.m4a"), 40 * kDay);
    const QString cutOff =
        recording(QStringLiteral("0D3E8B0A-55C6-4E39-8D8A-8C4F8A6A2F77.wav"), 2 * kDay, cutOffRecording(1.0, 1.0));
    Transcription* first = entry(QStringLiteral("complete"), 40 * kDay, otherHome + QFileInfo(converted).fileName());
    Transcription* second = entry(QStringLiteral("failed"), 2 * kDay, otherHome + QFileInfo(cutOff).fileName());
    Transcription* elsewhere = entry(QStringLiteral("complete"), 2 * kDay, otherHome + QStringLiteral("gone.m4a"));

    reset();

    EXPECT_TRUE(QFileInfo::exists(converted));
    EXPECT_TRUE(QFileInfo::exists(cutOff));
    EXPECT_EQ(first->audioFileURL(), QUrl::fromLocalFile(converted).toString(QUrl::FullyEncoded));
    EXPECT_EQ(second->audioFileURL(), QUrl::fromLocalFile(cutOff).toString(QUrl::FullyEncoded));
    // A recording that is not here is still named where it was.
    EXPECT_EQ(elsewhere->audioFileURL(),
              QUrl::fromLocalFile(otherHome + QStringLiteral("gone.m4a")).toString(QUrl::FullyEncoded));
    EXPECT_EQ(entries().size(), 3U);
    EXPECT_TRUE(m_log.contains(QStringLiteral("Pointed 2 entries at the recordings of this folder")));

    ModelContext reread(*m_store);
    const auto stored = reread.fetch<Transcription>({});
    ASSERT_TRUE(stored.ok());
    for (Transcription* row : stored.value()) {
        EXPECT_FALSE(row->audioFileURL()->contains(QStringLiteral("/home/before/")) &&
                     !row->audioFileURL()->endsWith(QStringLiteral("gone.m4a")));
    }
}

// A hand-edited retention beyond any lifetime keeps everything; it never wraps round to "delete all".
TEST_F(LaunchResetTest, ARetentionBeyondALifetimeKeepsEverything) {
    struct Case {
        qint64 days;
        bool eightDaysOldStays;
    };
    const Case cases[] = {
        {qint64{1} << 62, true}, {std::numeric_limits<qint64>::max(), true}, {36500, true}, {36501, true}, {7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        for (Transcription* e : entries()) {
            m_context->remove(e);
        }
        ASSERT_TRUE(m_context->save().ok());
        m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), c.days);
        entry(QStringLiteral("complete"), 8 * kDay, std::nullopt);
        entry(QStringLiteral("complete"), 1 * kDay, std::nullopt);
        reset();
        EXPECT_EQ(entries().size(), c.eightDaysOldStays ? 2U : 1U);
    }
    EXPECT_TRUE(m_log.contains(QStringLiteral("TranscriptionRetentionDays 4611686018427387904 is beyond 36500")));
}

// Only plain files are recordings. A pipe by a recording's name would hang the launch for ever, and a
// second name of a file outside would let the cleanup delete or rewrite it.
TEST_F(LaunchResetTest, WhatIsNotAPlainRecordingIsLeftAloneAndTheLaunchGoesOn) {
    m_defaults.setInteger(QStringLiteral("TranscriptionRetentionDays"), -1);
    const QString folder = state().recordingsDirectory();
    const QString outsideOld = m_dir.filePath(QStringLiteral("kept-elsewhere.wav"));
    const QString outsidePending = m_dir.filePath(QStringLiteral("also-elsewhere.wav"));
    const QByteArray cutOff = cutOffRecording(1.0, std::nullopt);
    for (const QString& outside : {outsideOld, outsidePending}) {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cutOff);
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe.wav")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("folder.wav")));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(folder + QStringLiteral("/socket.wav"));
    std::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::link(QFile::encodeName(outsideOld).constData(),
                     QFile::encodeName(folder + QStringLiteral("/linked.wav")).constData()),
              0);
    ASSERT_EQ(::link(QFile::encodeName(outsidePending).constData(),
                     QFile::encodeName(folder + QStringLiteral("/pending-linked.wav")).constData()),
              0);
    Transcription* pending =
        entry(QStringLiteral("pending"), 2 * kHour, folder + QStringLiteral("/pending-linked.wav"));

    {
        const Watchdog watchdog("the launch reset", std::chrono::seconds(20));
        reset();
    }
    ::close(socket);

    for (const char* name : {"pipe.wav", "folder.wav", "socket.wav", "linked.wav", "pending-linked.wav"}) {
        EXPECT_TRUE(QFileInfo(folder + u'/' + QLatin1String(name)).exists()) << name;
    }
    for (const QString& outside : {outsideOld, outsidePending}) {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), cutOff) << outside.toStdString();
    }
    EXPECT_EQ(pending->transcriptionStatus(), QStringLiteral("failed"));
    EXPECT_TRUE(m_log.contains(QStringLiteral("Skipped pipe.wav in Recordings - not a regular file")));
    EXPECT_TRUE(m_log.contains(QStringLiteral("Skipped linked.wav in Recordings - a file with another name")));
}

TEST_F(LaunchResetTest, AMissingRecordingsFolderSkipsOnlyTheFirstStage) {
    QDir(state().recordingsDirectory()).removeRecursively();
    Transcription* pending = entry(QStringLiteral("pending"), 2 * kHour, std::nullopt);
    entry(QStringLiteral("complete"), 8 * kDay, std::nullopt);
    reset();
    EXPECT_EQ(entries(), std::vector<Transcription*>{pending});
    EXPECT_EQ(pending->transcriptionStatus(), QStringLiteral("failed"));
}

}  // namespace

namespace {

// A Recordings folder that cannot be used does not hold up the start: the controller is made at once
// (its list of recordings under way, in that folder, used to search for ever for a name to keep itself
// aside under), says which folder and what is wrong, and the launch reset still does what needs no
// folder. What the folder holds is left as it was.
TEST_F(LaunchResetTest, ARecordingsFolderThatCannotBeUsedIsToldAndTheStartGoesOn) {
    using Kind = UnreachableFolder::Kind;
    const std::map<Kind, QString> told{
        {Kind::notAFolder, QStringLiteral("is a file")},
        {Kind::permissionDenied, QStringLiteral("cannot be read")},
        {Kind::loopOfLinks, QStringLiteral("lies behind links that lead round in a loop")},
        {Kind::nameTooLong, QStringLiteral("cannot be used (file name too long)")},
    };
    for (const UnreachableFolder& fault : UnreachableFolder::all()) {
        SCOPED_TRACE(fault.name);
        m_state.reset();
        m_shownNotes.clear();
        for (Transcription* e : entries()) {
            m_context->remove(e);
        }
        ASSERT_TRUE(m_context->save().ok());
        const QString folder = m_dir.filePath(QStringLiteral("app/Recordings"));
        UnreachableFolder::undoAt(folder);
        QFile::remove(folder);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("app"))));
        QByteArray listed;
        if (fault.kind == Kind::permissionDenied) {
            ASSERT_TRUE(QDir().mkpath(folder));
            listed = QByteArrayLiteral("cut-off.wav\n");
            ASSERT_TRUE(writeWholeFile(folder + u'/' + QString::fromLatin1(RecordingJournal::kFileName), listed));
        }
        ASSERT_TRUE(fault.makeAt(folder));
        Transcription* pending = entry(QStringLiteral("pending"), 2 * kHour, std::nullopt);
        {
            const WithoutFileOverride asUser;
            const Watchdog watchdog(fault.name, std::chrono::seconds(30));
            makeState();
            reset();
        }
        EXPECT_EQ(pending->transcriptionStatus(), QStringLiteral("failed")) << "the history is seen to all the same";
        UnreachableFolder::undoAt(folder);
        ASSERT_FALSE(m_shownNotes.empty()) << "no note told that the Recordings folder cannot be used";
        EXPECT_EQ(m_shownNotes.front().title, TranscriptionState::recordingsFolderText(folder, told.at(fault.kind)));
        EXPECT_EQ(m_shownNotes.front().type, NotificationType::error);
        if (fault.kind == Kind::permissionDenied) {
            QFile list(folder + u'/' + QString::fromLatin1(RecordingJournal::kFileName));
            ASSERT_TRUE(list.open(QIODevice::ReadOnly));
            EXPECT_EQ(list.readAll(), listed);
        }
    }
}

// A dictation that cannot start for the Recordings folder says why in the words the start said it: one
// reason for each cause (a file in its place is not a folder that refuses writing).
TEST_F(LaunchResetTest, AFailedStartInTheRecordingsFolderGivesTheReasonTheStartGave) {
    struct Case {
        const char* name;
        std::function<bool(const QString& folder)> make;
        const char* reason;
    };
    const auto folderWithMode = [](mode_t mode) {
        return [mode](const QString& folder) {
            return QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), mode) == 0;
        };
    };
    const Case cases[] = {
        {"a file", [](const QString& folder) { return writeWholeFile(folder, "not a folder\n"); }, "is a file"},
        {"a link to nothing",
         [](const QString& folder) {
             return ::symlink(QFile::encodeName(folder + QStringLiteral("-gone")).constData(),
                              QFile::encodeName(folder).constData()) == 0;
         },
         "is a link to something that is not there"},
        {"a folder that refuses writing", folderWithMode(0500), "cannot be written to"},
        {"a folder that refuses its lookup", folderWithMode(0), "cannot be read"},
    };
    const QString folder = m_dir.filePath(QStringLiteral("app/Recordings"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state.reset();
        m_shownNotes.clear();
        UnreachableFolder::undoAt(folder);
        QFile::remove(folder);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("app"))));
        ASSERT_TRUE(c.make(folder));
        {
            const WithoutFileOverride asUser;
            makeState();
            recorder().startFailure = Recorder::RecorderError::recordingsFolderUnusable;
            trigger();
        }
        const QString reason = QString::fromUtf8(c.reason);
        ASSERT_EQ(noteTitles().size(), 2) << noteTitles().join(u'|').toStdString();
        EXPECT_EQ(noteTitles().at(0), TranscriptionState::recordingsFolderText(folder, reason));
        EXPECT_EQ(noteTitles().at(1),
                  QStringLiteral("Recording failed to start: the Recordings folder (%1) %2.").arg(folder, reason));
        UnreachableFolder::undoAt(folder);
    }
}

}  // namespace
