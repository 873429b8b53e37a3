#include "controller/DictationPeers.h"

#include "core/RecorderPanel.h"

std::unique_ptr<RecorderPanel> NullDictationPeers::makeFloatingRecorder(TranscriptionState&, Recorder&) {
    return nullptr;
}

std::unique_ptr<RecorderPanel> NullDictationPeers::makeNotchRecorder(TranscriptionState&, Recorder&) {
    return nullptr;
}

QCoro::Task<QString> NullDictationPeers::polish(QString text, LocalPolishMode, double, CancellationToken) {
    co_return text;
}

QCoro::Task<bool> NullDictationPeers::requestMicrophoneAccess() {
    co_return false;
}

DictationPeers& DictationPeers::none() {
    static NullDictationPeers peers;
    return peers;
}
