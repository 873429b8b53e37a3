#pragma once

#include "Gate.h"
#include "recognition/TranscriptionService.h"

#include <QStringList>

#include <deque>

// A recognition engine that answers what the test queued, optionally held at a gate so that a test can
// act while recognition "runs".
class ScriptedEngine final : public TranscriptionService {
public:
    std::deque<TranscriptionResult> answers;
    Gate gate;
    QStringList heardFiles;

    QCoro::Task<TranscriptionResult> transcribe(QString audioURL, TranscriptionModel) override {
        heardFiles << audioURL;
        auto held = gate.pass();
        co_await held;
        if (answers.empty()) {
            co_return TranscriptionResult(QString());
        }
        TranscriptionResult answer = answers.front();
        answers.pop_front();
        co_return answer;
    }
};
