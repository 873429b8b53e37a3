#pragma once

#include "core/TranscriptionStatus.h"
#include "platform/base/Clock.h"
#include "platform/store/EntitySchema.h"
#include "platform/store/ModelResult.h"
#include "platform/store/PersistentModel.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class ModelContext;

// The history entry of one dictation. Fields, stored under exactly these names and in this order:
// id, text, timestamp, duration, audioFileURL, transcriptionModelName, transcriptionDuration,
// transcriptionStatus, qualityRating. Only qualityRating declares a default (0).
//
// Two entries are the same entry only if they are the same object (see PersistentModel); `id` is the
// entry's identity for list rows, selection and deletion.
class Transcription : public PersistentModel {
    Q_OBJECT

public:
    // A new, unsaved entry: fresh id, the text, timestamp = now, the duration, the recording's file URL
    // (the absolute "file://" form, not a path) and the status's stored text. The caller inserts it
    // into a context and saves.
    Transcription(const QString& text, double duration, const std::optional<QString>& audioFileURL,
                  TranscriptionStatus status, Clock& clock = Clock::system());

    static const EntitySchema& schema();
    // The entry with the latest timestamp, whatever its status, also one the store could not take yet (a
    // full disk: it waits in the context until there is room); null when the history is empty.
    static ModelResult<Transcription*> newest(ModelContext& context);
    // Entries the store has never taken, which wait in the context for room on the disk.
    static std::vector<Transcription*> neverSaved(const ModelContext& context);

    // What this entry shows is not in the store yet: it was never saved, or newer values of it wait for
    // room on the disk. Readers read it when the store announces a save or a failed one.
    bool isNotSavedYet() const { return hasChanges(); }

    QUuid id() const;
    void setId(const QUuid& id);
    QString text() const;
    void setText(const QString& text);
    QDateTime timestamp() const;
    void setTimestamp(const QDateTime& timestamp);
    // Seconds.
    double duration() const;
    void setDuration(double duration);
    std::optional<QString> audioFileURL() const;
    void setAudioFileURL(const std::optional<QString>& url);
    std::optional<QString> transcriptionModelName() const;
    void setTranscriptionModelName(const std::optional<QString>& name);
    // Seconds of recognition and post-processing.
    std::optional<double> transcriptionDuration() const;
    void setTranscriptionDuration(std::optional<double> seconds);
    // The stored text; compare it with transcriptionStatusText().
    std::optional<QString> transcriptionStatus() const;
    void setTranscriptionStatus(const std::optional<QString>& statusText);
    void setTranscriptionStatus(TranscriptionStatus status);
    // 0 no rating, 1 good, -1 bad.
    qint64 qualityRating() const;
    void setQualityRating(qint64 rating);

private:
    // A blank record for the store to fill with a stored row.
    Transcription();
};
