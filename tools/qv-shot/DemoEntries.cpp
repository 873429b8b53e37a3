/*
 * Fills a store with made-up dictations and writes the recordings they point to. seed() turns the
 * table of demos into a history of the wanted length, while the functions after it each add one
 * special entry: in progress, refused by the database, being retried, or finished without words.
 * They share one path: write the sound as a WAV file, build the entry with the file's URL, insert
 * it and save, reporting the outcome as a bool. Times are counted back from the `now` passed in
 * and ids are derived from fixed names, so the same arguments give the same entries. notSaved()
 * makes the store's connection refuse new entries, so it has to come after the others.
 */
#include "DemoEntries.h"

#include "audio/WavFileWriter.h"
#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "platform/store/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUuid>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace DemoEntries {

namespace {

// A recording on disk, none, one whose file was deleted, or one whose file cannot be decoded.
enum class Audio { none, file, missing, unreadable };

// One row of the demo history. `seconds` is the length of the recording and `processing` the time
// its transcription took.
struct Demo {
    // Counted back from the moment given to seed(). The row written as 60 * 24 - 6 * 60 + 40 is
    // 1120 minutes, or 18 hours 40: from 10:41 it falls at 16:01 the day before.
    qint64 minutesAgo;
    const char* text;
    double seconds;
    // Empty stands for an entry that has no status at all, which is different from a failed one.
    std::optional<TranscriptionStatus> status;
    int rating;
    Audio audio;
    const char* model;
    double processing;
};

// The names the Models page shows: an entry keeps the display name of the model that transcribed it.
constexpr const char* kBase = "Whisper Lite";
constexpr const char* kTurbo = "Whisper Fast";
constexpr const char* kSystem = "System Speech";

// Newest first. Minutes before "now" (10:41 on a Thursday): today, yesterday, this week, older. Every
// dictation is finished: an app at rest has none being transcribed (transcribing() adds the one that is).
// The complete ones add up to figures whose averages and rates agree with the rounded totals shown
// beside them, and so does the newest alone. Each lasts whole seconds, so that the length an entry shows
// and the words a minute beside it agree for a reader who works one out from the other.
const std::array<Demo, 14> kDemos = {{
    {2,
     "Can we move the Thursday call to the morning? I have the dentist at eleven, so anything before ten would "
     "work for me, or after two. Tell me which suits you.",
     13.0, TranscriptionStatus::complete, 0, Audio::file, kBase, 0.95},
    {3, "Remind me to water the tomatoes before the heat comes back on Saturday.", 4.0, TranscriptionStatus::complete,
     0, Audio::file, kBase, 0.38},
    {26,
     "Hi Priya, thanks for sending the draft over so quickly. I read it on the train this morning and I "
     "think the second section needs a clearer opening, but the numbers look right to me. Could we go "
     "through the charts together tomorrow after lunch?",
     15.0, TranscriptionStatus::complete, 1, Audio::file, kTurbo, 1.42},
    {98, "Add oat milk, lemons, a loaf of rye bread and the good coffee to the shopping list.", 5.0,
     TranscriptionStatus::complete, 0, Audio::file, kBase, 0.41},
    {187,
     "The meeting moved to Friday at half past two in the small room on the third floor. Bring the "
     "printed agenda.",
     8.0, TranscriptionStatus::complete, -1, Audio::file, kSystem, 0.92},
    {214, "Transcription Failed: The audio file could not be read.", 3.0, TranscriptionStatus::failed, 0,
     Audio::unreadable, kBase, 0.05},
    {60 * 24 - 6 * 60 + 40,
     "Notes for the design review.\n\nFirst, the sidebar feels crowded on small screens. Second, the "
     "export button should say what it exports. Third, we still need a better empty state for the "
     "search results, something friendlier than a blank list.",
     21.0, TranscriptionStatus::complete, 1, Audio::missing, kTurbo, 2.18},
    {60 * 24 + 95, "Call the garage about the noise from the front left wheel.", 4.0, TranscriptionStatus::complete, 0,
     Audio::file, kBase, 0.33},
    {60 * 24 * 2 + 310, "Happy birthday, Tomasz! I hope the new year brings you long walks and short queues.", 6.0,
     TranscriptionStatus::complete, 0, Audio::none, kBase, 0.52},
    {60 * 24 * 3 + 45,
     "Let's keep the release on Tuesday, but move the translation freeze one day earlier so the reviewers "
     "have a full day.",
     8.0, TranscriptionStatus::complete, 0, Audio::file, kTurbo, 0.87},
    {60 * 24 * 5 + 600, "Book two seats for the concert on the twenty-first, somewhere near the aisle.", 5.0,
     TranscriptionStatus::complete, 0, Audio::none, kBase, 0.44},
    {60 * 24 * 9 + 120, "The invoice number is 40-17-2293 and it is due at the end of the month.", 5.0, std::nullopt, 0,
     Audio::none, kBase, 0.47},
    {60 * 24 * 16 + 30, "Quick idea: a weekly summary of what I dictated, grouped by application.", 4.0,
     TranscriptionStatus::complete, 1, Audio::none, kSystem, 0.71},
    {60 * 24 * 41 + 200, "Pick up the parcel from the post office, the slip is on the fridge.", 4.0,
     TranscriptionStatus::complete, 0, Audio::none, kBase, 0.36},
}};

// A voice-like signal: a low hum with a few harmonics, shaped into syllables and pauses, so the
// waveform has the peaks and gaps of speech. Deterministic: the same entry gives the same file.
QByteArray speechLikeSamples(double seconds, int seed) {
    // The fraction of a sample is dropped. Two bytes are then reserved for each sample, as the
    // recordings are 16-bit mono.
    const int count = static_cast<int>(seconds * WavFileWriter::kSampleRate);
    QByteArray bytes(count * 2, '\0');
    auto* samples = reinterpret_cast<std::int16_t*>(bytes.data());
    // The seed picks one of five pitches from 110 to 178 Hz: seed 7 leaves 2, which gives 144 Hz.
    const double pitch = 110.0 + 17.0 * (seed % 5);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / WavFileWriter::kSampleRate;
        // Negative halves are cut to zero before squaring; squared as they are, they would become
        // bursts too and fill the gaps between syllables. At 3.1 one burst and its gap last about
        // 0.65 seconds.
        const double syllable = std::pow(std::max(0.0, std::sin(M_PI * t * (3.1 + 0.2 * (seed % 3)))), 2.0);
        // A slow swell between 0.10 and 1.00, one turn in a little over four seconds. The seed
        // shifts where it starts.
        const double phrase = 0.55 + 0.45 * std::sin(2 * M_PI * t * 0.23 + seed);
        // Each 2.7 seconds hold 0.35 seconds at a twentieth of the loudness. With seed 0 the quiet
        // stretches begin at 0 and at 2.7 seconds.
        const double pause = std::fmod(t + 0.37 * seed, 2.7) < 0.35 ? 0.05 : 1.0;
        const double voice = 0.6 * std::sin(2 * M_PI * pitch * t) + 0.25 * std::sin(2 * M_PI * 2 * pitch * t) +
                             0.15 * std::sin(2 * M_PI * 3.5 * pitch * t);
        // The three weights of the voice add up to 1 and the other factors do not exceed 1, so a
        // sample stays within 12000 either way and fits 16 bits. Raise a weight or the 12000 only
        // with that limit in mind.
        samples[i] = static_cast<std::int16_t>(12000.0 * voice * syllable * phrase * pause);
    }
    return bytes;
}

// The folder has to exist already, since opening a file does not create it; the callers make it
// first. A file left at the same path by an earlier run is replaced.
bool writeWav(const QString& path, const QByteArray& samples) {
    // The header is given the length in bytes, not in samples.
    const auto header = WavFileWriter::header(static_cast<std::uint32_t>(samples.size()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    file.write(reinterpret_cast<const char*>(header.data()), static_cast<qint64>(header.size()));
    file.write(samples);
    return file.error() == QFileDevice::NoError;
}

}  // namespace

// Adds `count` entries, going through the table again from the top when it runs out. A recording
// that cannot be written ends it with false before save() is reached. A count of zero adds nothing
// and still saves.
bool seed(ModelContext& context, int count, const QDateTime& now, const QString& recordingsFolder) {
    QDir().mkpath(recordingsFolder);
    const int fixed = static_cast<int>(kDemos.size());
    for (int i = 0; i < count; ++i) {
        const Demo& demo = kDemos[static_cast<std::size_t>(i % fixed)];
        // Entry 30 is row 2 in round 2: 26 + 2 * 64937 = 129900 minutes ago, about 90 days. A
        // round's step of 64937 minutes is longer than the oldest row's 59240, so rounds follow
        // one another without overlapping.
        const int round = i / fixed;
        // Later rounds go further back, a few hours apart, so that long histories still group by day.
        const qint64 minutesAgo = demo.minutesAgo + static_cast<qint64>(round) * (60 * 24 * 45 + 137);

        std::optional<QString> url;
        // Only the first pass through the table gets recordings, which keeps a long history from
        // writing hundreds of files. Later entries have no URL, like rows marked none.
        if (round == 0 && demo.audio != Audio::none) {
            const QString path =
                QDir(recordingsFolder)
                    .filePath(QUuid::createUuidV5(QUuid(), QString::number(i)).toString(QUuid::WithoutBraces) +
                              QStringLiteral(".wav"));
            // A missing recording passes both this test and the next: it gets a path and a URL,
            // but nothing is written there. The entry's index is the seed, so neighbouring entries
            // sound different.
            if (demo.audio == Audio::file && !writeWav(path, speechLikeSamples(demo.seconds, i))) {
                return false;
            }
            // A file that exists and opens but holds plain text instead of a WAV header, so that
            // decoding it is what fails.
            if (demo.audio == Audio::unreadable) {
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("not a recording") < 0) {
                    return false;
                }
            }
            url = QUrl::fromLocalFile(path).toString();
        }

        // The constructor wants a status, so a row without one is built as complete and has it
        // cleared below. The clearing must stay after this line.
        auto entry = std::make_unique<Transcription>(QString::fromUtf8(demo.text), demo.seconds, url,
                                                     demo.status.value_or(TranscriptionStatus::complete));
        entry->setId(QUuid::createUuidV5(QUuid(), QStringLiteral("demo-%1").arg(i)));
        entry->setTimestamp(now.addSecs(-minutesAgo * 60));
        if (!demo.status) {
            entry->setTranscriptionStatus(std::optional<QString>());  // an entry from before statuses existed
        }
        entry->setQualityRating(demo.rating);
        entry->setTranscriptionModelName(QString::fromUtf8(demo.model));
        entry->setTranscriptionDuration(demo.processing);
        context.insert(std::move(entry));
    }
    // One save for the whole history, after the last insert.
    return static_cast<bool>(context.save());
}

// Adds the dictation still being worked on: empty text, pending status and the time `now`. No
// transcription time is set, as there is none yet.
bool transcribing(ModelContext& context, const QDateTime& now, const QString& recordingsFolder) {
    QDir().mkpath(recordingsFolder);
    constexpr double kSeconds = 6.1;
    const QString path = QDir(recordingsFolder).filePath(QStringLiteral("transcribing.wav"));
    // Seed 99 lies outside the table's own row numbers and gives the highest of the five pitches,
    // 178 Hz.
    if (!writeWav(path, speechLikeSamples(kSeconds, 99))) {
        return false;
    }
    auto entry = std::make_unique<Transcription>(QString(), kSeconds, QUrl::fromLocalFile(path).toString(),
                                                 TranscriptionStatus::pending);
    entry->setId(QUuid::createUuidV5(QUuid(), QStringLiteral("demo-transcribing")));
    entry->setTimestamp(now);
    entry->setTranscriptionModelName(QString::fromUtf8(kBase));
    context.insert(std::move(entry));
    return static_cast<bool>(context.save());
}

namespace {

// A dictation finished at `now` without words, its recording `samples` (16-bit mono).
bool finishedWithoutWords(ModelContext& context, const QDateTime& now, const QString& recordingsFolder, const QUuid& id,
                          const QByteArray& samples) {
    QDir().mkpath(recordingsFolder);
    // Named after the entry's id, so the two kinds of wordless dictation do not overwrite each
    // other's recording.
    const QString path = QDir(recordingsFolder).filePath(id.toString(QUuid::WithoutBraces) + QStringLiteral(".wav"));
    if (!writeWav(path, samples)) {
        return false;
    }
    // The length is worked out from the samples, two bytes each, so what the entry states agrees
    // with its file whatever the caller passes.
    const double seconds = static_cast<double>(samples.size() / 2) / WavFileWriter::kSampleRate;
    // Empty text with a complete status is what marks a dictation that ended without words; with a
    // pending status it would be one still in progress.
    auto entry = std::make_unique<Transcription>(QString(), seconds, QUrl::fromLocalFile(path).toString(),
                                                 TranscriptionStatus::complete);
    entry->setId(id);
    entry->setTimestamp(now);
    entry->setTranscriptionModelName(QString::fromUtf8(kBase));
    entry->setTranscriptionDuration(0.31);
    context.insert(std::move(entry));
    return static_cast<bool>(context.save());
}

}  // namespace

// The id is computed from the name, so it is the same at each call and in each run, and the entry
// can be looked up without being handed back. Another name would give another id.
QUuid notSavedId() {
    return QUuid::createUuidV5(QUuid(), QStringLiteral("demo-not-saved"));
}

QUuid retryingId() {
    return QUuid::createUuidV5(QUuid(), QStringLiteral("demo-retrying"));
}

// Takes the store and not just a context because it sets a trigger in the database. The trigger is
// temporary but lasts as long as the connection, so from then on any insert into Transcription
// through it is refused, not just this one.
bool notSaved(ModelStore& store, const QDateTime& now, const QString& recordingsFolder) {
    QDir().mkpath(recordingsFolder);
    constexpr double kSeconds = 7.0;
    const QString path = QDir(recordingsFolder).filePath(QStringLiteral("not-saved.wav"));
    if (!writeWav(path, speechLikeSamples(kSeconds, 41))) {
        return false;
    }
    // A full disk for this connection alone, gone with it: every new entry is refused as SQLite refuses a
    // write that finds no room.
    if (!store.database().execute(QStringLiteral("CREATE TEMP TRIGGER demo_full_disk BEFORE INSERT ON Transcription "
                                                 "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"))) {
        return false;
    }
    auto entry = std::make_unique<Transcription>(
        QStringLiteral("Send the slides to Marta before the stand-up, and ask whether the client signed off on "
                       "the new logo."),
        kSeconds, QUrl::fromLocalFile(path).toString(), TranscriptionStatus::complete);
    entry->setId(notSavedId());
    entry->setTimestamp(now);
    entry->setTranscriptionModelName(QString::fromUtf8(kBase));
    entry->setTranscriptionDuration(0.58);
    // Inserting only hands the entry to the context. The refusal comes at save(), when the row is
    // written.
    store.mainContext().insert(std::move(entry));
    // The result is turned round compared with the other functions: true means the save failed, as
    // this case wants.
    return !store.mainContext().save();
}

// Adds an entry whose text is still the message of the earlier failure while its status is already
// pending, the mix that stands for a second attempt under way.
bool retrying(ModelContext& context, const QDateTime& now, const QString& recordingsFolder) {
    QDir().mkpath(recordingsFolder);
    constexpr double kSeconds = 9.0;
    const QString path = QDir(recordingsFolder).filePath(QStringLiteral("retrying.wav"));
    if (!writeWav(path, speechLikeSamples(kSeconds, 57))) {
        return false;
    }
    auto entry = std::make_unique<Transcription>(
        QStringLiteral("Transcription Failed: The recording was interrupted before it could be transcribed."), kSeconds,
        QUrl::fromLocalFile(path).toString(), TranscriptionStatus::pending);
    entry->setId(retryingId());
    // Twelve minutes back puts it between the table's rows at 3 and 26 minutes when both are given
    // the same `now`.
    entry->setTimestamp(now.addSecs(-12 * 60));
    context.insert(std::move(entry));
    return static_cast<bool>(context.save());
}

QUuid nothingHeardId() {
    return QUuid::createUuidV5(QUuid(), QStringLiteral("demo-nothing-heard"));
}

QUuid noWordsId() {
    return QUuid::createUuidV5(QUuid(), QStringLiteral("demo-no-words"));
}

// Three seconds of silence: the sample rate times three, at two bytes a sample, from which
// finishedWithoutWords() works out a length of 3.0.
bool nothingHeard(ModelContext& context, const QDateTime& now, const QString& recordingsFolder) {
    // A muted microphone records zeros.
    return finishedWithoutWords(context, now, recordingsFolder, nothingHeardId(),
                                QByteArray(3 * WavFileWriter::kSampleRate * 2, '\0'));
}

// The counterpart of nothingHeard(): the recording has a waveform with peaks and pauses, four
// seconds long, yet the entry has no text. The sound alone tells the two cases apart, as the
// status is complete in both.
bool noWords(ModelContext& context, const QDateTime& now, const QString& recordingsFolder) {
    return finishedWithoutWords(context, now, recordingsFolder, noWordsId(), speechLikeSamples(4.0, 7));
}

}  // namespace DemoEntries
