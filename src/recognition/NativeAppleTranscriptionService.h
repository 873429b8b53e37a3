#pragma once

#include "platform/base/Result.h"
#include "recognition/AudioSampleReader.h"
#include "recognition/SpeechAnalyzerError.h"
#include "recognition/TranscriptionService.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

class SpeechAnalyzer;
class UserDefaults;

// The engine behind the built-in system speech model ("apple-speech", shown as "System Speech"): it
// maps the user's language to a locale, makes sure the engine has that locale, runs the analyzer over
// the recording and returns the joined, trimmed text, shaped as the system recogniser gives it (an
// English sentence starts with a capital and ends with a full stop). The registry makes one and keeps it.
// Main thread only; the analyzer does the heavy work on its own thread.
//
// A dictation is decoded while the user speaks: startLiveTranscription() gives the recorder a feed that
// the analyzer decodes as it fills, and transcribe() of that recording takes the text of that decode. The
// recording file is decoded instead for every other request (a retry) and whenever the feed broke off.
class NativeAppleTranscriptionService : public TranscriptionService {
public:
    enum class ServiceError {
        unsupportedOS,        // kept for the error's full vocabulary; the engine is always built in here
        transcriptionFailed,  // not raised by this service
        localeNotSupported,
        invalidModel,
        assetAllocationFailed,  // not raised by this service
    };
    static QString serviceErrorDescription(ServiceError error);

    // Why a transcription failed, as precisely as it is known: this service's own error, the
    // recording's, or the engine's.
    struct Failure {
        std::variant<ServiceError, AudioSampleReader::Failure, SpeechAnalyzerError> reason;

        QString description() const;
        // The nearest of the shared recognition errors, for callers of the common interface.
        TranscriptionError transcriptionError() const;
    };

    // The user-defaults key of the dictation language ("en", "auto", …).
    static const QString kSelectedLanguageKey;

    NativeAppleTranscriptionService(SpeechAnalyzer& analyzer, UserDefaults& defaults);
    // On an analyzer of its own, which frees the recogniser with the service.
    explicit NativeAppleTranscriptionService(UserDefaults& defaults);
    NativeAppleTranscriptionService(std::unique_ptr<SpeechAnalyzer> analyzer, UserDefaults& defaults);
    // The same on the standard defaults.
    NativeAppleTranscriptionService();
    ~NativeAppleTranscriptionService() override;

    QCoro::Task<TranscriptionResult> transcribe(QString audioURL, TranscriptionModel model) override;
    // Loads the recogniser in the background, so that the first dictation does not wait for it.
    void prepare(const TranscriptionModel& model) override;
    // Null for another model than the system one, or a locale the engine cannot decode (the transcription
    // of the file then says why). Replaces the decode of an earlier recording that nobody asked for.
    std::shared_ptr<LiveAudioFeed> startLiveTranscription(const QString& audioURL,
                                                          const TranscriptionModel& model) override;
    // The same, keeping the failure's own reason and text.
    QCoro::Task<Result<QString, Failure>> transcribeDetailed(QString audioURL, TranscriptionModel model);

    // Makes sure the engine has the locale's model. Linux cannot fetch it on request (it comes with the
    // distribution's package), so a missing model is only reported here and the analysis reports the error.
    QCoro::Task<Result<void, Failure>> ensureModelIsAvailable(QString locale);

    // Language code → BCP 47 locale identifier; anything outside the table, "auto" included, is "en-US".
    static QString mapToAppleLocale(const QString& language);
    // The locale a dictation in `language` is recognised in by an engine that has `installed`: the
    // language's own when the engine has it, else the engine's (the Models page offers this engine no
    // other language, and shows the one it uses). With nothing installed, the language's own, which the
    // analysis then reports as missing.
    static QString recognitionLocale(const QString& language, const QStringList& installed);
    // The language codes of the table whose locale is in `installed`, "auto" never: what this engine can
    // be asked for.
    static QStringList languagesFor(const QStringList& installed);
    // The analyzer's words as the system recogniser returns them: an English sentence, cased and ended
    // with a full stop; the words of another language as they came, trimmed.
    static QString resultText(const QStringList& words, const QString& locale);

private:
    struct LiveDecode {
        QString audioURL;
        QString locale;
        QFuture<Result<QStringList, SpeechAnalyzerError>> results;
    };

    QString selectedLocale() const;

    std::unique_ptr<SpeechAnalyzer> m_ownAnalyzer;
    SpeechAnalyzer& m_analyzer;
    UserDefaults& m_defaults;
    std::optional<LiveDecode> m_liveDecode;
};
