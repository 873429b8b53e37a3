/*
 * Derives the page's texts, lists and states from the values passed in, keeping no state of its
 * own between calls. The language functions build on one another: the list from
 * availableLanguages() has the form that shownLanguage() and languageNote() take, and the system
 * engine's locales are turned into language codes by NativeAppleTranscriptionService. The switch
 * notice is put together from autoSwitchedFromModel(), autoSwitchMessage() and noticeDate(). The
 * download and readiness functions look models up by name in the files, progress values and
 * running set they are given.
 */
#include "ui/models/ModelPageFigures.h"

#include "recognition/NativeAppleTranscriptionService.h"
#include "recognition/PredefinedModels.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ModelPageFigures {

// Walks the language table and, for the system engine, keeps just the codes its locales recognise.
// With that engine and no recognised code the result is empty, which languageNote() answers with a
// sentence of its own.
QList<Language> availableLanguages(const std::optional<TranscriptionModel>& current,
                                   const QStringList& systemLocales) {
    const LanguageMap& table = current ? current->supportedLanguages() : PredefinedModels::allLanguages();
    const bool systemEngine = current && current->provider() == ModelProvider::nativeApple;
    const QStringList recognised =
        systemEngine ? NativeAppleTranscriptionService::languagesFor(systemLocales) : QStringList();
    QList<Language> languages;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (!systemEngine || recognised.contains(it.key())) {
            languages.append({it.key(), it.value()});
        }
    }
    // Plain QString comparison, not the locale's collation; entries with equal names stay in table
    // order.
    std::stable_sort(languages.begin(), languages.end(),
                     [](const Language& a, const Language& b) { return a.name < b.name; });
    return languages;
}

// Tries the stored code first. Failing that, and only for the system engine, it asks which locale
// the engine would use for that code, turns the locale back into language codes and takes the
// first one the list contains. No value means that the picker has no matching entry.
std::optional<QString> shownLanguage(const QString& stored, const QList<Language>& languages,
                                     const std::optional<TranscriptionModel>& current,
                                     const QStringList& systemLocales) {
    const auto has = [&](const QString& code) {
        return std::any_of(languages.cbegin(), languages.cend(),
                           [&](const Language& language) { return language.code == code; });
    };
    if (has(stored)) {
        return stored;
    }
    if (current && current->provider() == ModelProvider::nativeApple) {
        const QString used = NativeAppleTranscriptionService::recognitionLocale(stored, systemLocales);
        for (const QString& code : NativeAppleTranscriptionService::languagesFor({used})) {
            if (has(code)) {
                return code;
            }
        }
    }
    return std::nullopt;
}

namespace {

// "English", "English and German", "Arabic, English and German".
QString spokenList(const QStringList& names) {
    // Needs at least one name, because front() and back() are not valid on an empty list; both
    // callers return early when they have none.
    return names.size() == 1 ? names.front()
                             : names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
                                   names.back();
}

}  // namespace

QString languageNote(const std::optional<TranscriptionModel>& current, const QList<Language>& languages) {
    if (!current || current->provider() != ModelProvider::nativeApple) {
        return {};
    }
    if (languages.isEmpty()) {
        return QStringLiteral("System Speech recognizes no language until its language package is installed.");
    }
    QStringList names;
    for (const Language& language : languages) {
        names << language.name;
    }
    // The two-argument arg() fills both places in one pass, so a percent sign inside a name is not
    // taken for a placeholder.
    return QStringLiteral("System Speech recognizes only %1 here: %2. The Whisper models recognize every "
                          "language.")
        .arg(spokenList(names), names.size() == 1 ? QStringLiteral("the language of its installed package")
                                     : QStringLiteral("the languages of its installed packages"));
}

QString systemSpeechLanguageWarning(const QString& stored, const QStringList& systemLocales) {
    // An unknown code yields an empty name, and the check below then gives no warning, as there
    // would be no language to name in it.
    const QString storedName = PredefinedModels::allLanguages().value(stored);
    const QStringList recognised = NativeAppleTranscriptionService::languagesFor(systemLocales);
    if (stored == QStringLiteral("auto") || storedName.isEmpty() || recognised.isEmpty() ||
        recognised.contains(stored)) {
        return {};
    }
    QStringList names;
    for (const QString& code : recognised) {
        names << PredefinedModels::allLanguages().value(code);
    }
    // Sorted after the lookup, so the order follows the names shown and not the codes.
    names.sort();
    return QStringLiteral("Recognizes only %1 here \u2014 dictating in %2 needs a Whisper model")
        .arg(spokenList(names), storedName);
}

QString chipName(const QString& measured) {
    // remove() edits in place, so it works on a copy; it takes out each occurrence, not just a
    // leading one.
    return QString(measured).remove(QStringLiteral("Apple "));
}

QString machineLine(double totalRAMGB, int cpuCoreCount) {
    // The cast cuts off the fraction instead of rounding: 15.9 is shown as "15 GB".
    return QStringLiteral("%1 GB · %2 cores").arg(static_cast<qlonglong>(totalRAMGB)).arg(cpuCoreCount);
}

std::optional<TranscriptionModel> autoSwitchedFromModel(const std::optional<QString>& storedName,
                                                        const QList<TranscriptionModel>& models,
                                                        const std::optional<TranscriptionModel>& current) {
    // Only a local model in use suppresses the notice; having no current model does not.
    if (!storedName || (current && current->provider() == ModelProvider::local)) {
        return std::nullopt;
    }
    for (const TranscriptionModel& model : models) {
        if (model.name() == *storedName) {
            return model;
        }
    }
    return std::nullopt;
}

QString noticeDate(const QDateTime& date, const QLocale& locale) {
    const icu::Locale icuLocale(locale.name().toLatin1().constData());
    // The factory hands over ownership and may return null, in which case Qt's short format stands
    // in.
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, icuLocale));
    if (!format) {
        return locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    }
    icu::UnicodeString text;
    // UDate counts milliseconds since the epoch, as toMSecsSinceEpoch() does, so no conversion is
    // needed.
    format->format(static_cast<UDate>(date.toMSecsSinceEpoch()), text);
    // Both string types hold UTF-16 code units. The length is passed because getBuffer() does not
    // promise a terminating null; QString copies the text before the ICU string goes away.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The reason and the date are added independently, so either may be absent while the sentence
// still closes properly. Seconds are rounded to a whole number, halves upwards: 12.5 reads "13
// seconds". An invalid date is treated like a missing one.
QString autoSwitchMessage(const QString& previousDisplayName, double elapsedSeconds,
                          const std::optional<QDateTime>& date, const QLocale& locale) {
    QString message =
        QStringLiteral("Quelvox switched you from ") + previousDisplayName + QStringLiteral(" to System Speech");
    if (elapsedSeconds > 0) {
        message += QStringLiteral(" because transcription took ") +
                   QString::number(static_cast<qlonglong>(std::round(elapsedSeconds))) + QStringLiteral(" seconds");
    }
    if (date && date->isValid()) {
        message += QStringLiteral(" (") + noticeDate(*date, locale) + QStringLiteral(")");
    }
    message += QStringLiteral(". That can be a passing slowdown, so it is worth trying ") + previousDisplayName +
               QStringLiteral(" again.");
    return message;
}

QString autoSwitchDownloadNote(const QString& previousDisplayName) {
    return previousDisplayName + QStringLiteral(" is no longer downloaded: download it below to switch back.");
}

// Works on its own copy, so the caller's rankings stay as they were. The presence of a best match
// has to be settled over the whole hash first, because its iteration order is arbitrary.
QHash<QString, ModelRanking> withOneRecommendation(QHash<QString, ModelRanking> rankings) {
    const bool bestMatch = std::any_of(rankings.cbegin(), rankings.cend(), [](const ModelRanking& ranking) {
        return ranking.recommendation == ModelRecommendation::bestMatch;
    });
    if (bestMatch) {
        for (ModelRanking& ranking : rankings) {
            if (ranking.recommendation == ModelRecommendation::greatChoice) {
                ranking.recommendation = ModelRecommendation::goodChoice;
            }
        }
    }
    return rankings;
}

QList<LocalModel> localModels(const QList<TranscriptionModel>& models) {
    QList<LocalModel> local;
    for (const TranscriptionModel& model : models) {
        // asLocalModel() gives null for a model of another kind, which is thereby left out.
        if (const LocalModel* entry = model.asLocalModel()) {
            local.append(*entry);
        }
    }
    // Models with equal memory need keep the order they had in the input.
    std::stable_sort(local.begin(), local.end(),
                     [](const LocalModel& a, const LocalModel& b) { return a.ramUsage < b.ramUsage; });
    return local;
}

bool isDownloaded(const QString& name, const QList<WhisperModel>& files) {
    return std::any_of(files.cbegin(), files.cend(), [&](const WhisperModel& file) { return file.name == name; });
}

bool isDownloading(const QString& name, const QMap<QString, double>& progress, const QSet<QString>& running) {
    // The running set covers the time before the first progress value arrives. An encoder value
    // under "_coreml" does not count by itself.
    return running.contains(name) || progress.contains(name + QStringLiteral("_main"));
}

// A missing key counts as 0. A model file at 0.8 with no encoder value gives 0.8; a finished model
// file with the encoder at 0.4 gives 0.5 + 0.2 = 0.7.
double downloadProgress(const QString& name, const QMap<QString, double>& progress) {
    const double main = progress.value(name + QStringLiteral("_main"), 0);
    const double encoder = progress.value(name + QStringLiteral("_coreml"), 0);
    return encoder > 0 ? 0.5 * main + 0.5 * encoder : main;
}

bool isCurrentModel(const QString& name, const std::optional<TranscriptionModel>& current) {
    return current && current->name() == name;
}

// The installed flag matters for the system engine alone; a current model of any other provider is
// judged by whether its name is among the files.
Readiness readiness(const std::optional<TranscriptionModel>& current, const QList<WhisperModel>& files,
                    bool systemSpeechInstalled) {
    if (!current) {
        return Readiness::none;
    }
    if (current->provider() == ModelProvider::nativeApple) {
        return systemSpeechInstalled ? Readiness::ready : Readiness::notInstalled;
    }
    return isDownloaded(current->name(), files) ? Readiness::ready : Readiness::notDownloaded;
}

}  // namespace ModelPageFigures
