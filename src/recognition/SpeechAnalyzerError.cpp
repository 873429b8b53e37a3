#include "recognition/SpeechAnalyzerError.h"

QString SpeechAnalyzerError::description() const {
    switch (kind) {
    case Kind::localeNotSupported:
        return QStringLiteral("The speech recognizer does not support this language.");
    case Kind::modelNotInstalled:
        return QStringLiteral("The speech recognizer’s English model is not installed (package pocketsphinx-en-us).");
    case Kind::modelLoadFailed:
        return QStringLiteral("The speech recognizer’s model could not be loaded.");
    case Kind::liveAudioBroken:
        return QStringLiteral("The recording’s live audio broke off.");
    case Kind::recognitionFailed:
        break;
    }
    return QStringLiteral("The speech recognizer could not process the recording.");
}
