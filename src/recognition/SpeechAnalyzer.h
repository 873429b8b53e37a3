#pragma once

#include "platform/audio/LiveAudioFeed.h"
#include "platform/base/Result.h"
#include "recognition/AudioSampleReader.h"
#include "recognition/SerialExecutor.h"
#include "recognition/SpeechAnalyzerError.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The system speech engine: offline recognition with pocketsphinx and its US English model. This is
// our stand-in for the platform speech framework, so it answers the same questions: which locales it
// supports, which are installed, and what an audio file says, as a sequence of results.
//
// Loading the model takes about half a second (several on a busy machine), so it happens once and the model
// then stays loaded until the analyzer goes. It is loaded on the analyzer's own worker thread, where reading
// and decoding the audio run too, at normal priority: by the preparation prepare() starts ahead of need, or by
// the first analysis when nothing prepared it. An analysis asked for while the preparation runs waits for it
// (a live one buffers its feed meanwhile) and never loads a second copy. Calls are made on the main thread and
// their tasks resume on the main thread. One analysis runs at a time, in call order.
//
// The recogniser's running channel normalisation goes on from one analysis to the next, as it settles on
// the speaker; apart from that, the text depends on the audio alone: the same recording gives the same text
// whether it is decoded live or from the file.
class SpeechAnalyzer {
public:
    // BCP 47 identifier of the one locale the engine has a model for.
    static const QString kLocale;

    // `modelDirectory` holds "en-us/" (acoustic model), "en-us.lm.bin" and "cmudict-en-us.dict".
    // `beforePreparedLoad`, when given, runs on the worker before the preparation loads: a test holds a
    // preparation there to have it still under way when a dictation starts.
    explicit SpeechAnalyzer(QString modelDirectory = defaultModelDirectory(),
                            std::function<void()> beforePreparedLoad = {});
    // Finishes the analyses already asked for (a live one gives up its feed), then frees the model.
    ~SpeechAnalyzer();
    SpeechAnalyzer(const SpeechAnalyzer&) = delete;
    SpeechAnalyzer& operator=(const SpeechAnalyzer&) = delete;

    // The process's analyzer on the distribution's model; created on first use, never destroyed.
    static SpeechAnalyzer& shared();
    // Where the distribution's pocketsphinx-en-us package puts the model, as pkg-config said at build time.
    static QString defaultModelDirectory();

    // Locales the engine can recognise once their model is present: kLocale only.
    QStringList supportedLocales() const;
    // Supported locales whose model files are present now. Linux cannot download them on request:
    // they come with the distribution's package.
    QStringList installedLocales() const;

    // The recording as 16 kHz mono samples, read on the worker thread the same way the whisper.cpp
    // engine reads it (WAV, M4A and whatever FFmpeg opens).
    QCoro::Task<Result<std::vector<float>, AudioSampleReader::Failure>> readAudioFile(QString path);

    // Recognises 16 kHz mono samples. Each stretch of speech between pauses is one result; every result
    // after the first begins with the blank that separates it from the one before, so that the results
    // appended in order form the transcript. No speech gives no results.
    QCoro::Task<Result<QStringList, SpeechAnalyzerError>> analyze(std::vector<float> samples, QString locale);

    // The same for a recording still being made: its samples (16 kHz mono) are decoded on the worker as
    // they arrive, so that when the feed finishes only its last moments remain to decode. The results are
    // those analyze() gives for the same samples. A feed that ends otherwise than `finished` gives
    // liveAudioBroken. The worker is taken until the feed ends: whoever starts this must see to it that
    // the feed ends (its last writer going away is enough).
    QFuture<Result<QStringList, SpeechAnalyzerError>> analyzeLive(LiveAudioFeed::Reader feed, QString locale);

    // Loads the model ahead of need (see the class comment); nothing when it is loaded, asked for already
    // or cannot be.
    void prepare();
    // Whether the model is in memory now. Any thread.
    bool isLoaded() const { return m_loaded.load(std::memory_order_acquire); }
    // How many times this analyzer loaded its model.
    int loadCount() const { return m_loadCount.load(std::memory_order_acquire); }

private:
    class Engine;

    // On the worker: the loaded engine, loading it first when needed.
    Result<Engine*, SpeechAnalyzerError> engine();

    const QString m_modelDirectory;
    std::unique_ptr<Engine> m_engine;  // loaded and used by jobs on the worker only
    std::atomic<bool> m_loaded{false};
    std::atomic<int> m_loadCount{0};
    // The feeds of live analyses that may still run, for the destructor to let go of (main thread).
    std::vector<LiveAudioFeed::Reader> m_liveFeeds;
    bool m_preparing = false;  // main thread
    std::function<void()> m_beforePreparedLoad;
    // Set by the destructor: a preparation still queued is dropped rather than loaded on the way out.
    std::atomic<bool> m_closing{false};
    SerialExecutor m_worker;  // joined before the engine goes away
};
