// qv-transcribe: runs one recording through the app's whisper.cpp engine, for debugging and benchmarks.
//
//   qv-transcribe --model <file.bin> [--language <code>|auto] [--prompt <text>] [--no-vad] [--repeat <n>]
//                 [--processors <n>] <audio>
//
// The recognised text goes to standard output, the phase summary and timing to standard error. Settings are
// kept in memory only: nothing of the user's configuration is read or changed.
#include "core/TranscriptionError.h"
#include "recognition/BundleResources.h"
#include "recognition/LocalTranscriptionService.h"
#include "recognition/WhisperContext.h"

#include "platform/base/UserDefaults.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<int> run(LocalTranscriptionService& service, QString audio, TranscriptionModel model, int repeat) {
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        const TranscriptionResult result = co_await service.transcribe(audio, model);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (!result) {
            std::fprintf(stderr, "failed: %s (%s)\n", qPrintable(result.error().description()),
                         qPrintable(transcriptionErrorId(result.error().error)));
            co_return 1;
        }
        std::printf("%s\n", result.value().toUtf8().constData());
        std::fprintf(stderr, "run %d: %.3f s; %s\n", i + 1, seconds, qPrintable(WhisperContext::lastPhasesSummary()));
    }
    co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qv-transcribe"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Transcribes an audio file with a whisper.cpp model."));
    parser.addHelpOption();
    const QCommandLineOption modelOption(QStringLiteral("model"), QStringLiteral("The model file (.bin)."),
                                         QStringLiteral("file"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("Language code, or \"auto\" (default: en)."),
                                            QStringLiteral("code"), QStringLiteral("en"));
    const QCommandLineOption promptOption(QStringLiteral("prompt"), QStringLiteral("The decoder's initial prompt."),
                                          QStringLiteral("text"));
    const QCommandLineOption noVadOption(QStringLiteral("no-vad"), QStringLiteral("Skip the silence gate."));
    const QCommandLineOption repeatOption(QStringLiteral("repeat"), QStringLiteral("Transcribe this many times."),
                                          QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption processorsOption(
        QStringLiteral("processors"), QStringLiteral("Plan threads as if the machine had this many processors."),
        QStringLiteral("n"));
    parser.addOptions({modelOption, languageOption, promptOption, noVadOption, repeatOption, processorsOption});
    parser.addPositionalArgument(QStringLiteral("audio"), QStringLiteral("WAV, M4A or any file FFmpeg reads."));
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (!parser.isSet(modelOption) || positional.size() != 1) {
        parser.showHelp(2);
    }
    const QFileInfo modelFile(parser.value(modelOption));
    const QString modelName = modelFile.completeBaseName();

    QTemporaryDir settingsFolder;
    UserDefaults settings(settingsFolder.filePath(QStringLiteral("defaults.json")));
    settings.setString(QStringLiteral("SelectedLanguage"), parser.value(languageOption));
    settings.setString(QStringLiteral("TranscriptionPrompt"), parser.value(promptOption));

    LocalTranscriptionService::Options options;
    options.defaults = &settings;
    options.context.processorCount = parser.value(processorsOption).toInt();
    if (parser.isSet(noVadOption)) {
        options.context.resources = BundleResources({});
    }
    LocalTranscriptionService service(
        modelFile.absolutePath(),
        [modelName, path = modelFile.absoluteFilePath()](const QString& name) -> std::optional<QString> {
            return name == modelName ? std::optional<QString>(path) : std::nullopt;
        },
        options);

    int status = 0;
    QTimer::singleShot(0, &app, [&] {
        [](LocalTranscriptionService& engine, QString audio, TranscriptionModel model, int repeat,
           int& exitStatus) -> QCoro::Task<> {
            QCoro::Task<int> work = run(engine, audio, model, repeat);
            exitStatus = co_await work;
            QCoreApplication::quit();
        }(service, positional.first(), ImportedLocalModel::forFile(modelName),
                            std::max(1, parser.value(repeatOption).toInt()), status);
    });
    app.exec();
    return status;
}
