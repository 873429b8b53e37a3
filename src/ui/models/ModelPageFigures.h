#pragma once

#include "recognition/ModelRanking.h"
#include "recognition/TranscriptionModel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What the models page computes from the controller's published state and the stored settings; the
// page widgets only draw the results. Models are matched by exact, case-sensitive name everywhere.
namespace ModelPageFigures {

struct Language {
    QString code;
    QString name;
    bool operator==(const Language&) const = default;
};

// The picker's entries: the current model's languages, or all of them without a current model,
// sorted by English name ("Auto-detect" has no special place). For the system speech engine only those
// its installed locales (`systemLocales`) recognise: it has one model per locale, not one for all.
QList<Language> availableLanguages(const std::optional<TranscriptionModel>& current,
                                   const QStringList& systemLocales = {});
// The entry the picker shows for the stored language: that language when the list has it; for the system
// speech engine, which recognises the language it has whatever is stored, the one it uses; else none.
std::optional<QString> shownLanguage(const QString& stored, const QList<Language>& languages,
                                     const std::optional<TranscriptionModel>& current,
                                     const QStringList& systemLocales);
// What the page says under the picker for the system speech engine: which languages it recognises here,
// and why only those. Empty for any other model.
QString languageNote(const std::optional<TranscriptionModel>& current, const QList<Language>& languages);
// What the system speech engine's card says while the stored dictation language is one the engine does not
// recognise here: selecting it would go on dictating in another language, unannounced. Empty when it
// recognises the language, for "auto", and while it recognises none (its card is not shown then).
QString systemSpeechLanguageWarning(const QString& stored, const QStringList& systemLocales);

// The chip name without "Apple ".
QString chipName(const QString& measured);
// "<whole GiB> GB · <cores> cores".
QString machineLine(double totalRAMGB, int cpuCoreCount);

// The model the guard switched away from, when the stored name names one of `models` and dictation has
// not gone back to a whisper model since (`current`): a notice of the switch to the system engine above a
// whisper model in use would say the opposite of the page.
std::optional<TranscriptionModel> autoSwitchedFromModel(const std::optional<QString>& storedName,
                                                        const QList<TranscriptionModel>& models,
                                                        const std::optional<TranscriptionModel>& current);
// The notice's message: the switch, the reason (elapsed above 0), the date (when stored) and the advice.
QString autoSwitchMessage(const QString& previousDisplayName, double elapsedSeconds,
                          const std::optional<QDateTime>& date, const QLocale& locale = QLocale());
// After the message, when the previous model's file is gone since: how to have it back.
QString autoSwitchDownloadNote(const QString& previousDisplayName);
// The rankings as the cards show them: one model is recommended. "Great Choice" beside "Best Match" read as
// two recommendations, so the second model is only a great choice where no model is the best match (the
// best-scored one needs too much memory).
QHash<QString, ModelRanking> withOneRecommendation(QHash<QString, ModelRanking> rankings);
// The date as the notice shows it: abbreviated date and short time of the locale.
QString noticeDate(const QDateTime& date, const QLocale& locale);

// The catalogue's whisper models, by memory need (stable).
QList<LocalModel> localModels(const QList<TranscriptionModel>& models);
bool isDownloaded(const QString& name, const QList<WhisperModel>& files);
// Running from the click on (`running`), and while its model-file progress is published.
bool isDownloading(const QString& name, const QMap<QString, double>& progress, const QSet<QString>& running);
// Half model file, half encoder once the encoder's value is above 0; else the model file alone.
double downloadProgress(const QString& name, const QMap<QString, double>& progress);
bool isCurrentModel(const QString& name, const std::optional<TranscriptionModel>& current);

// Whether the current model can take a dictation now, as the information bar tells it: a whisper model
// needs its file on disk, the system speech engine its language package.
enum class Readiness { none, ready, notDownloaded, notInstalled };
Readiness readiness(const std::optional<TranscriptionModel>& current, const QList<WhisperModel>& files,
                    bool systemSpeechInstalled);

}  // namespace ModelPageFigures
