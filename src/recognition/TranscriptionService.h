#pragma once

#include "app/TranscriptionError.h"
#include "platform/Result.h"
#include "recognition/TranscriptionModel.h"

#include <QCoroTask>
#include <QString>

// The recognised text (untrimmed; empty when the recording held no speech), or why there is none.
using TranscriptionResult = Result<QString, TranscriptionError>;

// A recognition engine: turns one recording file into text with one model. Engines live on the main
// thread; the work itself runs wherever the engine likes, and the task resumes on the main thread.
class TranscriptionService {
public:
    virtual ~TranscriptionService() = default;

    // `audioURL` is a file path.
    virtual QCoro::Task<TranscriptionResult> transcribe(QString audioURL, TranscriptionModel model) = 0;
};
