#include "ui/models/ModelPageFigures.h"

#include "recognition/PredefinedModels.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ModelPageFigures {

QList<Language> availableLanguages(const std::optional<TranscriptionModel>& current) {
    const LanguageMap& table = current ? current->supportedLanguages() : PredefinedModels::allLanguages();
    QList<Language> languages;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        languages.append({it.key(), it.value()});
    }
    std::stable_sort(languages.begin(), languages.end(),
                     [](const Language& a, const Language& b) { return a.name < b.name; });
    return languages;
}

QString chipName(const QString& measured) {
    return QString(measured).remove(QStringLiteral("Apple "));
}

QString machineLine(double totalRAMGB, int cpuCoreCount) {
    return QStringLiteral("%1 GB · %2 cores").arg(static_cast<qlonglong>(totalRAMGB)).arg(cpuCoreCount);
}

std::optional<TranscriptionModel> autoSwitchedFromModel(const std::optional<QString>& storedName,
                                                        const QList<TranscriptionModel>& models,
                                                        const std::optional<TranscriptionModel>& current) {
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
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, icuLocale));
    if (!format) {
        return locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    }
    icu::UnicodeString text;
    format->format(static_cast<UDate>(date.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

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

QList<LocalModel> localModels(const QList<TranscriptionModel>& models) {
    QList<LocalModel> local;
    for (const TranscriptionModel& model : models) {
        if (const LocalModel* entry = model.asLocalModel()) {
            local.append(*entry);
        }
    }
    std::stable_sort(local.begin(), local.end(),
                     [](const LocalModel& a, const LocalModel& b) { return a.ramUsage < b.ramUsage; });
    return local;
}

bool isDownloaded(const QString& name, const QList<WhisperModel>& files) {
    return std::any_of(files.cbegin(), files.cend(), [&](const WhisperModel& file) { return file.name == name; });
}

bool isDownloading(const QString& name, const QMap<QString, double>& progress, const QSet<QString>& running) {
    return running.contains(name) || progress.contains(name + QStringLiteral("_main"));
}

double downloadProgress(const QString& name, const QMap<QString, double>& progress) {
    const double main = progress.value(name + QStringLiteral("_main"), 0);
    const double encoder = progress.value(name + QStringLiteral("_coreml"), 0);
    return encoder > 0 ? 0.5 * main + 0.5 * encoder : main;
}

bool isCurrentModel(const QString& name, const std::optional<TranscriptionModel>& current) {
    return current && current->name() == name;
}

}  // namespace ModelPageFigures
