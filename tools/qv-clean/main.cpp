// qv-clean: runs text through the app's cleanup chain (output filter, spoken numbers, paragraphs, numbered
// lists, personal dictionary), for debugging rules and trying dictionary files.
//
//   qv-clean [--dictionary <file.json>] [--fillers|--no-fillers] [--format|--no-format] [--app <id>]
//            [--prompt <text>] < dictated.txt
//
// Reads UTF-8 text on standard input and writes the cleaned text to standard output (nothing when the
// filter drops the text as noise). The dictionary is a rule file as the dictionary window exports it; its
// enabled rules apply. Settings are those of a fresh install, kept in a private folder that is removed at
// exit: the user's settings are neither read nor changed.
//
// Exit status: 0 on success, 2 for a usage error or a dictionary file that cannot be read, 1 when the
// in-memory rule store fails.
#include "cleanup/CleanupChain.h"
#include "cleanup/ExportedReplacement.h"
#include "cleanup/FillerRemovalPolicy.h"
#include "cleanup/WordReplacement.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "recognition/WhisperTextFormatter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <cstdio>
#include <memory>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitInternal = 1;

// The prompt a fresh install hands the recognizer; the filter drops text that merely echoes it.
const QString kFreshInstallPrompt = QStringLiteral("Proper punctuation and capitalization.");

void fail(const QString& message) {
    std::fprintf(stderr, "qv-clean: %s\n", qPrintable(message));
}

// The file's rules in an in-memory store, in file order; nothing (after a message) when it cannot be read.
std::unique_ptr<ModelStore> loadDictionary(const QString& path, int& exitStatus) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
        exitStatus = kExitUsage;
        return nullptr;
    }
    const auto records = ExportedReplacement::decodeArray(file.readAll());
    if (!records) {
        fail(QStringLiteral("%1: %2 (%3)").arg(path, records.error().description(), records.error().location()));
        exitStatus = kExitUsage;
        return nullptr;
    }

    auto opened = ModelStore::openInMemory(ModelSchema(QVersionNumber(1, 0, 0), {WordReplacement::schema()}));
    if (!opened) {
        fail(QStringLiteral("cannot open the rule store: %1").arg(opened.error().description));
        exitStatus = kExitInternal;
        return nullptr;
    }
    std::unique_ptr<ModelStore> store = std::move(opened.value());
    ModelContext& context = store->mainContext();
    for (const ExportedReplacement& record : records.value()) {
        auto rule =
            std::make_unique<WordReplacement>(record.originalText, record.replacementText,
                                              WordReplacement::sourceFromText(record.source.value_or(QString())));
        rule->setEnabled(record.isEnabled);
        rule->setDateAdded(record.dateAdded);
        context.insert(std::move(rule));
    }
    if (const auto saved = context.save(); !saved) {
        fail(QStringLiteral("cannot store the rules: %1").arg(saved.error().description));
        exitStatus = kExitInternal;
        return nullptr;
    }
    return store;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens the standard settings: they live in a private folder for this run only.
    QTemporaryDir settingsHome;
    if (!settingsHome.isValid()) {
        fail(QStringLiteral("cannot create a private settings folder: %1").arg(settingsHome.errorString()));
        return kExitInternal;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsHome.path()));

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qv-clean"));
    // The rules log what they drop; a tool's standard error is for errors (QT_LOGGING_RULES still wins).
    QLoggingCategory::setFilterRules(QStringLiteral("com.quelvox.app.*.debug=false\ncom.quelvox.app.*.info=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Cleans dictated text from standard input the way the app does, to standard output."));
    parser.addHelpOption();
    const QCommandLineOption dictionaryOption(QStringLiteral("dictionary"),
                                              QStringLiteral("A rule file (JSON array) whose enabled rules apply."),
                                              QStringLiteral("file"));
    const QCommandLineOption fillersOption(QStringLiteral("fillers"), QStringLiteral("Remove filler words (default)."));
    const QCommandLineOption noFillersOption(QStringLiteral("no-fillers"), QStringLiteral("Keep filler words."));
    const QCommandLineOption formatOption(QStringLiteral("format"),
                                          QStringLiteral("Break long text into paragraphs (default)."));
    const QCommandLineOption noFormatOption(QStringLiteral("no-format"), QStringLiteral("Keep the text unbroken."));
    const QCommandLineOption appOption(
        QStringLiteral("app"), QStringLiteral("The application the text was dictated into."), QStringLiteral("id"));
    const QCommandLineOption promptOption(
        QStringLiteral("prompt"),
        QStringLiteral("The recognizer prompt whose echoes are dropped (default: the fresh-install prompt)."),
        QStringLiteral("text"));
    parser.addOptions(
        {dictionaryOption, fillersOption, noFillersOption, formatOption, noFormatOption, appOption, promptOption});
    parser.process(app);

    if (!parser.positionalArguments().isEmpty()) {
        fail(QStringLiteral("unexpected argument \"%1\"; the text is read from standard input")
                 .arg(parser.positionalArguments().first()));
        return kExitUsage;
    }
    if (parser.isSet(fillersOption) && parser.isSet(noFillersOption)) {
        fail(QStringLiteral("--fillers and --no-fillers exclude each other"));
        return kExitUsage;
    }
    if (parser.isSet(formatOption) && parser.isSet(noFormatOption)) {
        fail(QStringLiteral("--format and --no-format exclude each other"));
        return kExitUsage;
    }

    UserDefaults::standard().registerDefaults(
        {{QStringLiteral("TranscriptionPrompt"),
          parser.isSet(promptOption) ? parser.value(promptOption) : kFreshInstallPrompt}});
    if (parser.isSet(fillersOption) || parser.isSet(noFillersOption)) {
        const bool removeFillers = parser.isSet(fillersOption);
        FillerRemovalPolicy::setResolver([removeFillers](const std::optional<QString>&) { return removeFillers; });
    }

    std::unique_ptr<ModelStore> dictionary;
    if (parser.isSet(dictionaryOption)) {
        int status = 0;
        dictionary = loadDictionary(parser.value(dictionaryOption), status);
        if (!dictionary)
            return status;
    }

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read standard input: %1").arg(input.errorString()));
        return kExitInternal;
    }
    const QString raw = QString::fromUtf8(input.readAll());

    CleanupChain::Options options;
    if (parser.isSet(appOption))
        options.appBundleID = parser.value(appOption);
    options.formattingEnabled = !parser.isSet(noFormatOption);
    options.paragraphFormatter = WhisperTextFormatter::format;
    options.dictionary = dictionary ? &dictionary->mainContext() : nullptr;

    const QString cleaned = CleanupChain::run(raw, options).value_or(QString());
    if (!cleaned.isEmpty()) {
        const QByteArray utf8 = cleaned.toUtf8() + '\n';
        std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : kExitInternal;
}
