#include "recognition/TranscriptionPerformanceGuard.h"

#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "recognition/NativeAppleTranscriptionService.h"
#include "recognition/PredefinedModels.h"
#include "recognition/SpeechAnalyzer.h"
#include "recognition/SystemSnapshot.h"

#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>
#include <utility>

QUELVOX_LOGGING_CATEGORY(lcPerformanceGuard, "PerformanceGuard")

namespace {

// A previous strike older than this is forgotten: two slow runs an afternoon apart say little.
constexpr double kStrikeLifetimeSeconds = 600.0;
// Local runs at least this long go to the slow-run log, tripped or not, for later diagnosis.
constexpr double kRecordThresholdSeconds = 2.0;
// A warm run is slow only above both an absolute floor and a share of the audio length: a long
// dictation may take a while without the machine being too slow for it.
constexpr double kWarmAbsoluteSeconds = 4.0;
constexpr double kWarmRealtimeFactor = 0.6;
// Loading the model, or the first run after an idle period, is allowed far longer.
constexpr double kColdAbsoluteSeconds = 12.0;
// Below this the timing is dominated by fixed costs and says nothing about speed.
constexpr double kMinimumAudioSeconds = 0.3;
constexpr int kStrikesRequired = 2;
// The log stays small enough to read and rewrite whole on every entry.
constexpr qsizetype kSlowRunLogMaxLines = 200;

const QString kTestSecondsVariable = QStringLiteral("QVT_PERF_TEST_SECONDS");
// Set by a test harness; its runs must not fill the user's diagnostics file.
const QString kTestHarnessVariable = QStringLiteral("XCTestConfigurationFilePath");
const QString kSystemSpeechModelName = QStringLiteral("apple-speech");

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

TranscriptionPerformanceGuard::TranscriptionPerformanceGuard(UserDefaults& defaults, Clock& clock,
                                                             QString slowRunLogPath,
                                                             std::function<bool()> systemSpeechUsable,
                                                             std::function<QString()> phasesSummary)
    : m_defaults(defaults),
      m_clock(clock),
      m_slowRunLogPath(std::move(slowRunLogPath)),
      m_systemSpeechUsable(std::move(systemSpeechUsable)),
      m_phasesSummary(std::move(phasesSummary)) {}

TranscriptionPerformanceGuard& TranscriptionPerformanceGuard::shared() {
    // Pocketsphinx only speaks American English: switching a user who dictates in another language
    // to it would turn every later dictation into an error, so the engine must cover their language.
    static TranscriptionPerformanceGuard guard(UserDefaults::standard(), Clock::system(), defaultSlowRunLogPath(), [] {
        const QString locale = NativeAppleTranscriptionService::mapToAppleLocale(
            UserDefaults::standard().string(NativeAppleTranscriptionService::kSelectedLanguageKey));
        return SpeechAnalyzer::shared().installedLocales().contains(locale);
    });
    return guard;
}

QString TranscriptionPerformanceGuard::defaultSlowRunLogPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/com.quelvox.app/slow-runs.log");
}

bool TranscriptionPerformanceGuard::isArmed() const {
    return !m_defaults.boolValue(PerformanceGuardKeys::autoSwitchDisabled) &&
           !m_defaults.boolValue(PerformanceGuardKeys::autoSwitched);
}

std::optional<TranscriptionModel> TranscriptionPerformanceGuard::appleSpeechModel() const {
    if (!m_systemSpeechUsable || !m_systemSpeechUsable()) {
        return std::nullopt;
    }
    for (const TranscriptionModel& model : PredefinedModels::predefinedModels()) {
        if (model.name() == kSystemSpeechModelName) {
            return model;
        }
    }
    return std::nullopt;
}

std::optional<double> TranscriptionPerformanceGuard::testThreshold() const {
    if (qEnvironmentVariableIsSet(kTestSecondsVariable.toLatin1().constData())) {
        bool ok = false;
        const double seconds = qEnvironmentVariable(kTestSecondsVariable.toLatin1().constData()).toDouble(&ok);
        if (ok && seconds > 0) {
            return seconds;
        }
    }
    const double stored = m_defaults.doubleValue(PerformanceGuardKeys::testSeconds, 0.0);
    if (stored > 0) {
        return stored;
    }
    return std::nullopt;
}

TranscriptionPerformanceGuard::Decision TranscriptionPerformanceGuard::evaluate(double elapsed, double audioDuration,
                                                                                bool wasColdLoad, bool afterIdle,
                                                                                const TranscriptionModel& model) {
    const bool isLocal = model.provider() == ModelProvider::local;
    if (elapsed >= kRecordThresholdSeconds && isLocal) {
        recordSlowRun(elapsed, audioDuration, wasColdLoad, afterIdle, model);
    }
    if (!isArmed()) {
        return Decision::noAction();
    }
    // Written so that a not-a-number duration is never judged.
    if (!isLocal || !(audioDuration >= kMinimumAudioSeconds)) {
        return Decision::noAction();
    }

    const std::optional<double> override = testThreshold();
    const bool cold = wasColdLoad || afterIdle;
    bool tripped = false;
    if (override) {
        tripped = elapsed > *override;
    } else if (cold) {
        tripped = elapsed > kColdAbsoluteSeconds;
    } else {
        tripped = elapsed > kWarmAbsoluteSeconds && elapsed > kWarmRealtimeFactor * audioDuration;
    }
    const bool fallbackAvailable = m_systemSpeechUsable && m_systemSpeechUsable();

    qCInfo(lcPerformanceGuard).noquote()
        << QStringLiteral(
               "Guard verdict: tripped=%1 elapsed=%2s audio=%3s cold=%4 afterIdle=%5 override=%6 "
               "appleSpeech=%7 model=%8")
               .arg(boolText(tripped), fixed(elapsed, 2), fixed(audioDuration, 2), boolText(cold), boolText(afterIdle),
                    override ? QString::asprintf("%.2f", *override) : QStringLiteral("none"),
                    boolText(fallbackAvailable), model.name());

    if (!tripped) {
        if (m_defaults.integer(PerformanceGuardKeys::strikeCount, 0) >= 1) {
            // The strike date stays: it only matters once there is a strike again, and then it is rewritten.
            m_defaults.setInteger(PerformanceGuardKeys::strikeCount, 0);
            qCInfo(lcPerformanceGuard) << "Healthy run - strike count reset";
        }
        return Decision::noAction();
    }

    qCInfo(lcPerformanceGuard).noquote() << "Slow-run snapshot:" << SystemSnapshot::capture();
    qint64 strikes = m_defaults.integer(PerformanceGuardKeys::strikeCount, 0);
    const QDateTime now = m_clock.wallNow();
    if (strikes >= 1) {
        if (const std::optional<QDateTime> last = m_defaults.date(PerformanceGuardKeys::lastStrikeDate)) {
            const double age = static_cast<double>(last->msecsTo(now)) / 1000.0;
            if (age > kStrikeLifetimeSeconds) {
                qCInfo(lcPerformanceGuard).noquote()
                    << QStringLiteral("Previous strike is %1s old - expired, not counted")
                           .arg(static_cast<qint64>(age));
                strikes = 0;
            }
        }
    }
    const qint64 strike = strikes + 1;
    m_defaults.setInteger(PerformanceGuardKeys::strikeCount, strike);
    m_defaults.setDate(PerformanceGuardKeys::lastStrikeDate, now);

    if (strike < kStrikesRequired) {
        qCInfo(lcPerformanceGuard).noquote() << QStringLiteral("Slow run recorded, strike %1 of %2 - not switching yet")
                                                    .arg(strike)
                                                    .arg(kStrikesRequired);
        return Decision::strikeRecorded(elapsed, static_cast<int>(strike));
    }
    qCCritical(lcPerformanceGuard).noquote()
        << QStringLiteral("Slow transcription: %1s for %2s of audio (cold load: %3, model: %4)")
               .arg(fixed(elapsed, 1), fixed(audioDuration, 1), boolText(cold), model.name());
    // The strike keys stay as they are: without a fallback, every further slow run within the
    // lifetime warns again instead of starting a new count.
    return fallbackAvailable ? Decision::switchToAppleSpeech(elapsed) : Decision::slowWithoutFallback(elapsed);
}

void TranscriptionPerformanceGuard::recordSlowRun(double elapsed, double audio, bool cold, bool afterIdle,
                                                  const TranscriptionModel& model) {
    if (qEnvironmentVariableIsSet(kTestHarnessVariable.toLatin1().constData())) {
        return;
    }
    const QString phases = m_phasesSummary ? m_phasesSummary() : QStringLiteral("none");
    const QString line = QStringLiteral("%1 elapsed=%2s audio=%3s cold=%4 afterIdle=%5 model=%6 | %7 | %8\n")
                             .arg(m_clock.wallNow().toUTC().toString(Qt::ISODate), fixed(elapsed, 2), fixed(audio, 2),
                                  boolText(cold), boolText(afterIdle), model.name(), phases, SystemSnapshot::capture());

    QString text;
    {
        QFile existing(m_slowRunLogPath);
        if (existing.open(QIODevice::ReadOnly)) {
            text = QString::fromUtf8(existing.readAll());
        }
    }
    text += line;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() > kSlowRunLogMaxLines) {
        text = lines.mid(lines.size() - kSlowRunLogMaxLines).join(QLatin1Char('\n')) + QLatin1Char('\n');
    }

    // The folder belongs to the data store; a missing one means the entry is lost, never the dictation.
    QSaveFile file(m_slowRunLogPath);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        qCWarning(lcPerformanceGuard).noquote()
            << "Slow run could not be written to slow-runs.log:" << file.errorString();
        return;
    }
    qCInfo(lcPerformanceGuard).noquote()
        << QStringLiteral("Slow run recorded to slow-runs.log (%1s)").arg(fixed(elapsed, 2));
}

void TranscriptionPerformanceGuard::commitSwitch(const TranscriptionModel& from, double elapsed) {
    m_defaults.setBool(PerformanceGuardKeys::autoSwitched, true);
    m_defaults.setString(PerformanceGuardKeys::previousModelName, from.name());
    m_defaults.setDouble(PerformanceGuardKeys::switchElapsedSeconds, elapsed);
    m_defaults.setDate(PerformanceGuardKeys::switchDate, m_clock.wallNow());
    m_defaults.remove(PerformanceGuardKeys::strikeCount);
    m_defaults.remove(PerformanceGuardKeys::lastStrikeDate);
    qCInfo(lcPerformanceGuard).noquote() << "Auto-switched to System Speech from" << from.name();
}

void TranscriptionPerformanceGuard::rearm() {
    for (const QString& key : {PerformanceGuardKeys::autoSwitched, PerformanceGuardKeys::previousModelName,
                               PerformanceGuardKeys::switchElapsedSeconds, PerformanceGuardKeys::switchDate,
                               PerformanceGuardKeys::strikeCount, PerformanceGuardKeys::lastStrikeDate}) {
        m_defaults.remove(key);
    }
    qCInfo(lcPerformanceGuard) << "Performance guard re-armed";
}

void TranscriptionPerformanceGuard::acknowledgeSwitch() {
    for (const QString& key : {PerformanceGuardKeys::previousModelName, PerformanceGuardKeys::switchElapsedSeconds,
                               PerformanceGuardKeys::switchDate}) {
        m_defaults.remove(key);
    }
    qCInfo(lcPerformanceGuard) << "Auto-switch acknowledged - staying on System Speech";
}
