#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

class ModelContext;
class ModelStore;

// The history a screenshot shows: fixed entries in our own words, newest first, spread over today,
// yesterday, the last week and older days before `now`, every one finished (complete, failed, or from
// before statuses were kept), both ratings, entries with playable audio (small generated WAVs in
// `recordingsFolder`), one whose audio file is gone, and one without audio. More than the fixed set repeats
// their texts further back in time, without audio.
namespace DemoEntries {

// Inserts `count` entries into `context` and saves; false when the store refused them.
bool seed(ModelContext& context, int count, const QDateTime& now, const QString& recordingsFolder);
// Adds the dictation being transcribed at `now`, its recording in `recordingsFolder`, and saves.
bool transcribing(ModelContext& context, const QDateTime& now, const QString& recordingsFolder);
// Adds a dictation finished at `now` that came to no words (complete, no text), its recording in
// `recordingsFolder` silent as a muted microphone leaves it, and saves.
bool nothingHeard(ModelContext& context, const QDateTime& now, const QString& recordingsFolder);
// The same, its recording holding speech the model found no words in.
bool noWords(ModelContext& context, const QDateTime& now, const QString& recordingsFolder);
// The ids of those two entries.
QUuid nothingHeardId();
QUuid noWordsId();
// The disk fills up: from now on the store takes nothing, and the dictation finished at `now` (its recording
// in `recordingsFolder`) waits in the store's main context, never saved. False when the store took it.
bool notSaved(ModelStore& store, const QDateTime& now, const QString& recordingsFolder);
// Adds a dictation that failed when its recording was cut off, a little before `now`, as a retry of it finds
// it: pending again, with the failure still its text, its recording in `recordingsFolder`; and saves.
bool retrying(ModelContext& context, const QDateTime& now, const QString& recordingsFolder);
// The ids of those two entries.
QUuid notSavedId();
QUuid retryingId();

}  // namespace DemoEntries
