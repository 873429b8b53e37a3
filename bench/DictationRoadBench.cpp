// The whole road of a dictation as a user makes one, judged where the user judges it: from the moment the
// recording key is let go to the last word in another program's field. The real quelvox process runs on
// the session's X display with its own home, qv-target has the keyboard focus, flite's voice says a
// 4–5 s sentence (or a 1–2 s one) into the pipe microphone at the pace of speech while Right Control is
// held through XTest. Each case is the median of five dictations:
//   - System Speech, cold: the first dictation after Quelvox started (a new process each time), once the
//     start has settled: the recogniser it prepares at start is in, as it is for a user who dictates a
//     few seconds after logging in;
//   - System Speech, warm: later dictations of one process;
//   - the same with the short sentence, where a recogniser still loading would show most;
//   - whisper.cpp with the shared test model, cold and warm the same way;
//   - System Speech on a cold, busy machine: the first dictation of one word, the key pressed 1 s after
//     Quelvox took it (its recogniser still being prepared), with the model files dropped from the page
//     cache before each start and a busy loop on every core throughout; median and slowest of five.
// Where the time went comes from Quelvox's own log (its timestamps and the phase times it writes), in
// milliseconds after the release: the stop seen, the recording closed, recognised, cleaned, saved, the
// paste begun, the text typed; whisper's own decode time and the recogniser's load where they happen.
// Beside them, Quelvox's resident memory once started, once its recogniser is prepared and after each
// dictation, and the most it had resident by then (the recogniser stays loaded from the start on).
//
// Runs inside scripts/test-session (make bench).
#include "ProcessMemory.h"
#include "QtBenchMain.h"
#include "e2e/HeldKeyDictation.h"
#include "support/QvTarget.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <X11/keysym.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDirIterator>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");
const QString kShortSentence = QStringLiteral("Call me when you get home.");
const QString kOneWord = QStringLiteral("Hello.");
// How long after Quelvox took its key the user of a cold, busy start presses it.
constexpr auto kPressAfterStart = 1s;
const QString kWhisperModel = QStringLiteral("for-tests-ggml-tiny.en");
constexpr int kDictations = 5;
// A start settles within this: the recogniser chosen is loaded in the background (seconds on a busy machine).
constexpr auto kPreparedWithin = 60s;
// Far above any decode here: the benchmark measures the engine it chose.
constexpr int kNoEngineSwitchSeconds = 3600;
// Once the text is typed, no key of it is still on its way after this.
constexpr auto kTypingSettles = 300ms;
// A pipeline that saved its entry and pastes nothing within this had no words to paste.
constexpr auto kNoPasteAfterSave = 2s;

// What one dictation cost, in milliseconds after the release.
struct Dictation {
    std::optional<double> words;  // the last change of the field; none when no words came
    QMap<QString, double> phases;
    // Quelvox's memory in megabytes: resident once started, and once its recogniser was prepared, before
    // any dictation of its process; resident after this dictation; the most it had resident by then.
    double startedMB = 0;
    double preparedMB = 0;
    double afterMB = 0;
    double peakMB = 0;
};

struct Setup {
    QString modelName;  // as stored under "SelectedTranscriptionModel"
    QString modelFile;  // a whisper.cpp model to put in the models folder; empty for System Speech
    QString sentence = kSentence;
};

// Takes what it can of the files out of the page cache, as after a reboot: pages other programs have
// mapped stay, the rest go.
void dropFromPageCache(const QStringList& paths) {
    for (const QString& path : paths) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << it.next();
    }
    return files;
}

// A loop that never sleeps on every core, as a build beside the login would keep them.
class BusyCores {
public:
    BusyCores() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i) {
            m_threads.emplace_back([this] {
                volatile std::uint64_t spins = 0;
                while (!m_stop.load(std::memory_order_relaxed)) {
                    spins = spins + 1;
                }
            });
        }
    }
    ~BusyCores() {
        m_stop.store(true);
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

qint64 steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The milliseconds after `released` at which each log line of interest was written, and the phase times
// the lines themselves carry.
QMap<QString, double> phasesFromLog(const QByteArray& log, const QDateTime& released) {
    static const QRegularExpression line(
        QStringLiteral(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) \w+ (\S+): (.*)$)"));
    static const QRegularExpression steps(
        QStringLiteral(R"(recording closed (\d+) ms, recognised (\d+) ms, cleaned (\d+) ms, saved (\d+) ms)"));
    static const QRegularExpression whisper(QStringLiteral(R"(whisper_full phases: total=([\d.]+)s)"));
    static const QRegularExpression load(QStringLiteral(R"(Recogniser loaded in (\d+) ms)"));
    QMap<QString, double> phases;
    std::optional<double> stop;
    for (const QByteArray& raw : log.split('\n')) {
        const QRegularExpressionMatch parts = line.match(QString::fromUtf8(raw));
        if (!parts.hasMatch()) {
            continue;
        }
        const QDateTime at = QDateTime::fromString(parts.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        const double after = static_cast<double>(released.msecsTo(at));
        const QString message = parts.captured(3);
        if (message.startsWith(QStringLiteral("Starting transcription"))) {
            stop = after;
            phases.insert(QStringLiteral("1_stop_seen"), after);
        } else if (const auto found = steps.match(message); found.hasMatch() && stop) {
            phases.insert(QStringLiteral("2_recording_closed"), *stop + found.captured(1).toDouble());
            phases.insert(QStringLiteral("3_recognised"), *stop + found.captured(2).toDouble());
            phases.insert(QStringLiteral("4_cleaned"), *stop + found.captured(3).toDouble());
            phases.insert(QStringLiteral("5_saved"), *stop + found.captured(4).toDouble());
        } else if (message.startsWith(QStringLiteral("Paste begun"))) {
            phases.insert(QStringLiteral("6_paste_begun"), after);
        } else if (message.startsWith(QStringLiteral("Paste: typed"))) {
            phases.insert(QStringLiteral("7_typed"), after);
        } else if (const auto decode = whisper.match(message); decode.hasMatch()) {
            phases.insert(QStringLiteral("whisper_decode"), decode.captured(1).toDouble() * 1000.0);
        } else if (const auto loaded = load.match(message); loaded.hasMatch()) {
            phases.insert(QStringLiteral("recogniser_load"), loaded.captured(1).toDouble());
        }
    }
    return phases;
}

class Road {
public:
    explicit Road(const Setup& setup) : m_whisper(!setup.modelFile.isEmpty()) {
        const QString config = m_home.filePath(QStringLiteral("config/com.quelvox.app"));
        QDir().mkpath(config);
        QFile settings(config + QStringLiteral("/defaults.json"));
        if (settings.open(QIODevice::WriteOnly)) {
            settings.write(QStringLiteral(R"({"SelectedTranscriptionModel": "%1", "KeepMicReady": false,
                           "isPauseMediaEnabled": false, "isSystemMuteEnabled": false, "isSoundEnabled": false})")
                               .arg(setup.modelName)
                               .toUtf8());
        }
        if (!setup.modelFile.isEmpty()) {
            const QString models = m_home.filePath(QStringLiteral("data/com.quelvox.app/WhisperModels"));
            QDir().mkpath(models);
            QFile::copy(setup.modelFile, models + QLatin1Char('/') + setup.modelName + QStringLiteral(".bin"));
        }
        m_speech = fliteSpeech(setup.sentence, m_home.path());
        const QByteArray fifo = qgetenv("QUELVOX_TEST_MIC_FIFO");
        if (!fifo.isEmpty()) {
            m_microphone = std::make_unique<PacedMicrophone>(fifo.toStdString());
        }
        m_keyboard.resetKeyboard();
    }

    std::optional<QString> problem() {
        if (!m_microphone || !m_microphone->isOpen()) {
            return QStringLiteral("no pipe microphone (run inside scripts/test-session)");
        }
        if (!m_target.isRunning()) {
            return QStringLiteral("qv-target does not start");
        }
        return std::nullopt;
    }

    // Starts Quelvox afresh and waits until it has taken its key, and no longer: its recogniser is still
    // being prepared.
    std::optional<QString> launchWithoutWaiting() {
        m_quelvox.reset();
        m_quelvox = std::make_unique<QuelvoxProcess>(m_home, QuelvoxProcess::Options());
        if (!m_quelvox->logged(QStringLiteral("Triggers ready"))) {
            return QStringLiteral("Quelvox did not start");
        }
        return std::nullopt;
    }

    QuelvoxProcess& quelvox() { return *m_quelvox; }

    // Starts Quelvox afresh and waits until its start has settled: triggers ready, recogniser prepared.
    std::optional<QString> launch() {
        m_quelvox.reset();
        // A weightless test model decodes slowly on a loaded machine; the performance guard would switch to
        // System Speech after such runs, and the whisper cases would measure the other engine.
        QuelvoxProcess::Options options;
        options.environment.insert(QStringLiteral("QVT_PERF_TEST_SECONDS"), QString::number(kNoEngineSwitchSeconds));
        m_quelvox = std::make_unique<QuelvoxProcess>(m_home, options);
        if (!m_quelvox->logged(QStringLiteral("Triggers ready"))) {
            return QStringLiteral("Quelvox did not start");
        }
        const QString pid = QString::number(m_quelvox->processId());
        m_startedMB = processMegabytes(pid, "VmRSS");
        const QString prepared = m_whisper ? QStringLiteral("Model loaded:") : QStringLiteral("Recogniser loaded");
        if (!m_quelvox->logged(prepared, kPreparedWithin)) {
            return QStringLiteral("the recogniser was not prepared at start:\n") +
                   QString::fromUtf8(m_quelvox->output());
        }
        m_preparedMB = processMegabytes(pid, "VmRSS");
        return std::nullopt;
    }

    // One dictation into the empty field; what it cost, or why it went wrong.
    std::variant<Dictation, QString> dictate() {
        m_target.setText(QStringLiteral("editor"), {});
        if (!m_target.focus(QStringLiteral("editor"))) {
            return QStringLiteral("qv-target took no focus");
        }
        const qsizetype mark = m_quelvox->output().size();
        if (auto failure = HeldKeyDictation::hold(*m_quelvox, m_keyboard, *m_microphone, m_speech, XK_Control_R)) {
            return *failure;
        }
        const qint64 releasedNs = steadyNanoseconds();
        const QDateTime releasedAt = QDateTime::currentDateTime();

        Dictation dictation;
        if (!m_quelvox->logged(QStringLiteral("Dictation steps ended"), 120s, mark)) {
            return QStringLiteral("the dictation never finished:\n") + QString::fromUtf8(m_quelvox->output().mid(mark));
        }
        if (m_quelvox->logged(QStringLiteral("Paste: typed"), kNoPasteAfterSave, mark)) {
            m_quelvox->pump(std::chrono::duration_cast<std::chrono::milliseconds>(kTypingSettles));
            const QJsonObject seen = m_target.print();
            const auto changedNs = static_cast<qint64>(seen.value(QStringLiteral("changedNs")).toDouble());
            if (!seen.value(QStringLiteral("editor")).toString().isEmpty() && changedNs > releasedNs) {
                dictation.words = static_cast<double>(changedNs - releasedNs) / 1e6;
            }
        }
        dictation.phases = phasesFromLog(m_quelvox->output().mid(mark), releasedAt);
        const QString pid = QString::number(m_quelvox->processId());
        dictation.startedMB = m_startedMB;
        dictation.preparedMB = m_preparedMB;
        dictation.afterMB = processMegabytes(pid, "VmRSS");
        dictation.peakMB = processMegabytes(pid, "VmHWM");
        return dictation;
    }

private:
    QTemporaryDir m_home;
    std::vector<std::int16_t> m_speech;
    std::unique_ptr<PacedMicrophone> m_microphone;
    XTestInput m_keyboard;
    QvTarget m_target;
    std::unique_ptr<QuelvoxProcess> m_quelvox;
    bool m_whisper = false;
    double m_startedMB = 0;
    double m_preparedMB = 0;
};

double median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Five dictations, each the first of a new process (`cold`) or the second and later of one.
void runRoad(benchmark::State& state, const Setup& setup, bool cold) {
    Road road(setup);
    if (const auto problem = road.problem()) {
        state.SkipWithError(problem->toStdString().c_str());
        return;
    }
    std::vector<Dictation> dictations;
    for (auto _ : state) {
        if (!cold) {
            if (const auto failed = road.launch()) {
                state.SkipWithError(failed->toStdString().c_str());
                return;
            }
            road.dictate();  // the cold one, not counted
        }
        for (int i = 0; i < kDictations; ++i) {
            if (cold) {
                if (const auto failed = road.launch()) {
                    state.SkipWithError(failed->toStdString().c_str());
                    return;
                }
            }
            auto outcome = road.dictate();
            if (const QString* failure = std::get_if<QString>(&outcome)) {
                state.SkipWithError(failure->toStdString().c_str());
                return;
            }
            dictations.push_back(std::get<Dictation>(outcome));
        }
    }
    std::vector<double> words;
    QMap<QString, std::vector<double>> phases;
    for (const Dictation& dictation : dictations) {
        if (dictation.words) {
            words.push_back(*dictation.words);
        }
        for (auto it = dictation.phases.cbegin(); it != dictation.phases.cend(); ++it) {
            phases[it.key()].push_back(it.value());
        }
        phases[QStringLiteral("rss_started_MB")].push_back(dictation.startedMB);
        phases[QStringLiteral("rss_prepared_MB")].push_back(dictation.preparedMB);
        phases[QStringLiteral("rss_after_dictation_MB")].push_back(dictation.afterMB);
        phases[QStringLiteral("rss_peak_MB")].push_back(dictation.peakMB);
    }
    // Without words (a model that hears none) the entry saved is the end of the road.
    const double roadMs = !words.empty() ? median(words) : median(phases.value(QStringLiteral("5_saved")));
    state.SetIterationTime(roadMs / 1000.0);
    state.counters["release_to_words_ms"] = words.empty() ? -1 : roadMs;
    state.counters["words_arrived"] = static_cast<double>(words.size());
    for (auto it = phases.cbegin(); it != phases.cend(); ++it) {
        state.counters[it.key().toStdString()] = median(it.value());
    }
}

// Five first dictations of one word, each of a new process on a cold, busy machine; release → words.
void BM_SystemSpeechColdBusyMachine(benchmark::State& state) {
    Road road({QStringLiteral("apple-speech"), {}, kOneWord});
    if (const auto problem = road.problem()) {
        state.SkipWithError(problem->toStdString().c_str());
        return;
    }
    const QStringList cold = filesUnder(QStringLiteral(QUELVOX_POCKETSPHINX_MODELDIR)) +
                             QStringList{QStringLiteral(QUELVOX_APP_EXECUTABLE)};
    std::vector<double> words;
    std::vector<double> recognised;
    std::vector<double> loads;
    int typedNothing = 0;
    for (auto _ : state) {
        for (int i = 0; i < kDictations; ++i) {
            dropFromPageCache(cold);
            const BusyCores busy;
            if (const auto failed = road.launchWithoutWaiting()) {
                state.SkipWithError(failed->toStdString().c_str());
                return;
            }
            road.quelvox().pump(std::chrono::duration_cast<std::chrono::milliseconds>(kPressAfterStart));
            auto outcome = road.dictate();
            if (const QString* failure = std::get_if<QString>(&outcome)) {
                state.SkipWithError(failure->toStdString().c_str());
                return;
            }
            const Dictation& dictation = std::get<Dictation>(outcome);
            if (dictation.words) {
                words.push_back(*dictation.words);
            } else {
                ++typedNothing;
            }
            if (dictation.phases.contains(QStringLiteral("3_recognised"))) {
                recognised.push_back(dictation.phases.value(QStringLiteral("3_recognised")));
            }
            // Loaded before the release or after it, the log line says how long the load itself took.
            static const QRegularExpression load(QStringLiteral(R"(Recogniser loaded in (\d+) ms)"));
            if (const auto found = load.match(QString::fromUtf8(road.quelvox().output())); found.hasMatch()) {
                loads.push_back(found.captured(1).toDouble());
            }
        }
    }
    const double roadMs = median(words);
    state.SetIterationTime(std::max(0.0, roadMs) / 1000.0);
    state.counters["release_to_words_median_ms"] = roadMs;
    state.counters["release_to_words_slowest_ms"] = words.empty() ? -1 : *std::max_element(words.begin(), words.end());
    state.counters["release_to_words_fastest_ms"] = words.empty() ? -1 : *std::min_element(words.begin(), words.end());
    state.counters["recognised_median_ms"] = median(recognised);
    state.counters["recogniser_load_median_ms"] = median(loads);
    state.counters["typed_nothing"] = typedNothing;
}

void BM_SystemSpeechCold(benchmark::State& state) {
    runRoad(state, {QStringLiteral("apple-speech"), {}}, true);
}
void BM_SystemSpeechWarm(benchmark::State& state) {
    runRoad(state, {QStringLiteral("apple-speech"), {}}, false);
}
void BM_SystemSpeechShortCold(benchmark::State& state) {
    runRoad(state, {QStringLiteral("apple-speech"), {}, kShortSentence}, true);
}
void BM_SystemSpeechShortWarm(benchmark::State& state) {
    runRoad(state, {QStringLiteral("apple-speech"), {}, kShortSentence}, false);
}
void BM_WhisperTestModelCold(benchmark::State& state) {
    runRoad(state, {kWhisperModel, QStringLiteral(QUELVOX_FIXTURES_DIR "/speech/for-tests-ggml-tiny.en.bin")}, true);
}
void BM_WhisperTestModelWarm(benchmark::State& state) {
    runRoad(state, {kWhisperModel, QStringLiteral(QUELVOX_FIXTURES_DIR "/speech/for-tests-ggml-tiny.en.bin")}, false);
}

}  // namespace

BENCHMARK(BM_SystemSpeechColdBusyMachine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SystemSpeechCold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SystemSpeechWarm)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SystemSpeechShortCold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SystemSpeechShortWarm)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhisperTestModelCold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhisperTestModelWarm)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runQtBenchmarks<QCoreApplication>(argc, argv);
}
