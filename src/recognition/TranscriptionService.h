#pragma once

#include "core/TranscriptionError.h"
#include "platform/base/Result.h"
#include "recognition/TranscriptionModel.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class LiveAudioFeed;

// Why an engine gave no text: one of the shared cases, with the engine's own words when it has more
// to say than the case's general text ("the selected language is not supported").
struct TranscriptionFailure {
    TranscriptionError error = TranscriptionError::transcriptionFailed;
    QString engineDescription;

    TranscriptionFailure(TranscriptionError kind = TranscriptionError::transcriptionFailed, QString description = {})
        : error(kind), engineDescription(std::move(description)) {}

    // The engine's words when given, else the case's description.
    QString description() const {
        return engineDescription.isEmpty() ? transcriptionErrorDescription(error) : engineDescription;
    }
    // The case's suggestion, which fits only its own description: none with the engine's words.
    QString recoverySuggestion() const {
        return engineDescription.isEmpty() ? transcriptionErrorRecoverySuggestion(error) : QString();
    }

    friend bool operator==(const TranscriptionFailure& failure, TranscriptionError kind) {
        return failure.error == kind;
    }
    friend bool operator==(const TranscriptionFailure&, const TranscriptionFailure&) = default;
};

// The recognised text (untrimmed; empty when the recording held no speech), or why there is none.
using TranscriptionResult = Result<QString, TranscriptionFailure>;

// A recognition engine: turns one recording file into text with one model. Engines live on the main
// thread; the work itself runs wherever the engine likes, and the task resumes on the main thread.
class TranscriptionService {
public:
    virtual ~TranscriptionService() = default;

    // `audioURL` is a file path.
    virtual QCoro::Task<TranscriptionResult> transcribe(QString audioURL, TranscriptionModel model) = 0;

    // Loads what a transcription with the model will need, in the background; the default has nothing to load.
    virtual void prepare(const TranscriptionModel& model) { static_cast<void>(model); }

    // Offered when a recording into `audioURL` starts. An engine that decodes while the user speaks returns
    // the feed the recorder is to fill, and its transcribe() of that file then uses what it decoded (or the
    // file, when the feed broke off). Null (the default): transcribe() decodes the file.
    virtual std::shared_ptr<LiveAudioFeed> startLiveTranscription(const QString& audioURL,
                                                                  const TranscriptionModel& model) {
        static_cast<void>(audioURL);
        static_cast<void>(model);
        return nullptr;
    }
};
