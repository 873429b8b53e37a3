#include "recognition/PredefinedModels.h"

#include "recognition/SystemCapabilities.h"

#include <algorithm>

namespace PredefinedModels {

namespace {

LanguageMap buildLanguageTable() {
    static const char* const kLanguages[][2] = {
        {"auto", "Auto-detect"},
        {"af", "Afrikaans"},
        {"am", "Amharic"},
        {"ar", "Arabic"},
        {"as", "Assamese"},
        {"az", "Azerbaijani"},
        {"ba", "Bashkir"},
        {"be", "Belarusian"},
        {"bg", "Bulgarian"},
        {"bn", "Bengali"},
        {"bo", "Tibetan"},
        {"br", "Breton"},
        {"bs", "Bosnian"},
        {"ca", "Catalan"},
        {"cs", "Czech"},
        {"cy", "Welsh"},
        {"da", "Danish"},
        {"de", "German"},
        {"el", "Greek"},
        {"en", "English"},
        {"es", "Spanish"},
        {"et", "Estonian"},
        {"eu", "Basque"},
        {"fa", "Persian"},
        {"fi", "Finnish"},
        {"fo", "Faroese"},
        {"fr", "French"},
        {"gl", "Galician"},
        {"gu", "Gujarati"},
        {"ha", "Hausa"},
        {"haw", "Hawaiian"},
        {"he", "Hebrew"},
        {"hi", "Hindi"},
        {"hr", "Croatian"},
        {"ht", "Haitian Creole"},
        {"hu", "Hungarian"},
        {"hy", "Armenian"},
        {"id", "Indonesian"},
        {"is", "Icelandic"},
        {"it", "Italian"},
        {"ja", "Japanese"},
        {"jw", "Javanese"},
        {"ka", "Georgian"},
        {"kk", "Kazakh"},
        {"km", "Khmer"},
        {"kn", "Kannada"},
        {"ko", "Korean"},
        {"la", "Latin"},
        {"lb", "Luxembourgish"},
        {"ln", "Lingala"},
        {"lo", "Lao"},
        {"lt", "Lithuanian"},
        {"lv", "Latvian"},
        {"mg", "Malagasy"},
        {"mi", "Maori"},
        {"mk", "Macedonian"},
        {"ml", "Malayalam"},
        {"mn", "Mongolian"},
        {"mr", "Marathi"},
        {"ms", "Malay"},
        {"mt", "Maltese"},
        {"my", "Myanmar"},
        {"ne", "Nepali"},
        {"nl", "Dutch"},
        {"nn", "Norwegian Nynorsk"},
        {"no", "Norwegian"},
        {"oc", "Occitan"},
        {"pa", "Punjabi"},
        {"pl", "Polish"},
        {"ps", "Pashto"},
        {"pt", "Portuguese"},
        {"ro", "Romanian"},
        {"ru", "Russian"},
        {"sa", "Sanskrit"},
        {"sd", "Sindhi"},
        {"si", "Sinhala"},
        {"sk", "Slovak"},
        {"sl", "Slovenian"},
        {"sn", "Shona"},
        {"so", "Somali"},
        {"sq", "Albanian"},
        {"sr", "Serbian"},
        {"su", "Sundanese"},
        {"sv", "Swedish"},
        {"sw", "Swahili"},
        {"ta", "Tamil"},
        {"te", "Telugu"},
        {"tg", "Tajik"},
        {"th", "Thai"},
        {"tk", "Turkmen"},
        {"tl", "Tagalog"},
        {"tr", "Turkish"},
        {"tt", "Tatar"},
        {"uk", "Ukrainian"},
        {"ur", "Urdu"},
        {"uz", "Uzbek"},
        {"vi", "Vietnamese"},
        {"yi", "Yiddish"},
        {"yo", "Yoruba"},
        {"yue", "Cantonese"},
        {"zh", "Chinese"},
    };
    LanguageMap table;
    for (const auto& entry : kLanguages) {
        table.insert(QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]));
    }
    return table;
}

// What the system speech engine's analyzer offers; the map never holds "auto".
const QStringList& systemEngineLanguageCodes() {
    static const QStringList codes = {QStringLiteral("ar"),  QStringLiteral("de"), QStringLiteral("en"),
                                      QStringLiteral("es"),  QStringLiteral("fr"), QStringLiteral("it"),
                                      QStringLiteral("ja"),  QStringLiteral("ko"), QStringLiteral("pt"),
                                      QStringLiteral("yue"), QStringLiteral("zh")};
    return codes;
}

LocalModel makeLocalModel(const char* name, const char* displayName, const char* size, const char* description,
                          double speed, double accuracy, double ramUsage, const char* sha1) {
    LocalModel model;
    model.name = QString::fromLatin1(name);
    model.displayName = QString::fromLatin1(displayName);
    model.size = QString::fromLatin1(size);
    model.supportedLanguages = getLanguageDictionary(true, ModelProvider::local);
    model.description = QString::fromLatin1(description);
    model.speed = speed;
    model.accuracy = accuracy;
    model.ramUsage = ramUsage;
    model.sha1 = QString::fromLatin1(sha1);
    model.provider = ModelProvider::local;
    model.isMultilingualModel = model.supportedLanguages.size() > 1;
    return model;
}

QList<TranscriptionModel> buildCatalogue() {
    NativeAppleModel systemEngine;
    systemEngine.name = QStringLiteral("apple-speech");
    // Texts name the Linux counterparts of macOS-only things; the stored name stays "apple-speech".
    systemEngine.displayName = QStringLiteral("System Speech");
    // Said of the engine this system really has (pocketsphinx, US English): instant and offline, but well
    // behind the Whisper models in accuracy.
    systemEngine.description = QStringLiteral(
        "Instant results, no download needed, English only. Less accurate than the Whisper models, and less "
        "polished with punctuation and filler pauses.");
    systemEngine.isMultilingualModel = true;
    systemEngine.supportedLanguages = getLanguageDictionary(true, ModelProvider::nativeApple);

    // The SHA-1 digests are the ones whisper.cpp publishes with its model list; a download must match.
    return {
        systemEngine,
        makeLocalModel("ggml-large-v3", "Whisper Large", "2.9 GB",
                       "Best accuracy and cleanest text output. Slower to process but handles punctuation, pauses, "
                       "and noisy audio gracefully. Requires 16 GB RAM.",
                       0.3, 0.98, 3.9, "ad82bf6a9043ceed055076d0fd39f5f186ff8062"),
        makeLocalModel("ggml-large-v3-turbo", "Whisper Fast", "1.5 GB",
                       "Clean punctuation and natural text formatting with fast processing. Great all-rounder for "
                       "computers with 16 GB RAM.",
                       0.75, 0.97, 1.8, "4af2b29d7ec73d781377bfd1758ca957a807e941"),
        makeLocalModel("ggml-large-v3-turbo-q5_0", "Whisper Lite", "547 MB",
                       "Smallest download, runs well on any computer. Same clean text formatting as Whisper Fast in a "
                       "lighter package.",
                       0.75, 0.95, 1.0, "e050f7970618a659205450ad97eb95a18d69c9ee"),
    };
}

}  // namespace

const QList<TranscriptionModel>& predefinedModels() {
    static const QList<TranscriptionModel> catalogue = buildCatalogue();
    return catalogue;
}

const LanguageMap& allLanguages() {
    static const LanguageMap table = buildLanguageTable();
    return table;
}

LanguageMap getLanguageDictionary(bool isMultilingual, ModelProvider provider) {
    if (provider == ModelProvider::nativeApple) {
        LanguageMap languages;
        for (const QString& code : systemEngineLanguageCodes()) {
            languages.insert(code, allLanguages().value(code));
        }
        return languages;
    }
    if (isMultilingual) {
        return allLanguages();
    }
    return {{QStringLiteral("en"), allLanguages().value(QStringLiteral("en"))}};
}

QString defaultModelName(double totalRAMGB, const QList<TranscriptionModel>& catalogue) {
    QList<TranscriptionModel> localModels;
    for (const TranscriptionModel& model : catalogue) {
        if (model.asLocalModel()) {
            localModels.append(model);
        }
    }
    SystemCapabilities machine;
    machine.totalRAMGB = totalRAMGB;
    const QHash<QString, ModelRanking> rankings = machine.rankings(localModels);

    struct Candidate {
        QString name;
        int rank;
    };
    std::vector<Candidate> candidates;
    for (const TranscriptionModel& model : localModels) {
        const auto ranking = rankings.constFind(model.name());
        if (ranking != rankings.constEnd() && ranking->recommendation != ModelRecommendation::requiresMoreRAM) {
            candidates.push_back({model.name(), ranking->rank});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
    return candidates.empty() ? kFallbackModelName : candidates.front().name;
}

QString defaultModelName() {
    return defaultModelName(SystemCapabilities::current().totalRAMGB, predefinedModels());
}

}  // namespace PredefinedModels
