// WhisperContext over the real whisper.cpp, watched through the seam: the exact parameters of every call,
// the silence gate with the real Silero model, the voice-activity fallbacks, release and warm-up, and the
// one-line phase summary.
#include "RecognitionTestSupport.h"
#include "RecordingWhisperApi.h"
#include "recognition/AudioSampleReader.h"
#include "recognition/WhisperContext.h"
#include "recognition/WhisperPhaseTimer.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using RecognitionTest::await;

namespace {

// The tests drive WhisperContext through a fixture that hands it a recording API table, so a test
// can run an operation, await it, and then read back the call names, parameters and samples that
// reached the library. A model is loaded first, then passes run, and the results are checked from
// three sides: the returned value, the recorded calls and the captured log. The phase summary is
// static and therefore shared between tests, which is why it is compared with a value taken
// beforehand. The last tests need no context and call the thread-count functions, the phase timer
// and the library log callback directly.
constexpr int kWhisperSampleRate = 16000;
// Six processors leave four decoder threads and four voice-activity threads.
constexpr int kProcessors = 6;

// Each test gets its own recorder and settings file, so call counts start at zero and no stored
// language leaks in from another test. Contexts are locals of the test body and are gone before
// these members are destroyed, which matters because a context keeps using both the recorder and
// the raw settings pointer.
class WhisperContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here also keeps the test body from running, so no test sees a null
        // m_defaults.
        ASSERT_TRUE(m_work.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_work.filePath(QStringLiteral("defaults.json")));
    }

    // `vadFolders`: where the Silero model is looked for; none means it is missing.
    std::unique_ptr<WhisperContext> makeContext(QStringList vadFolders, int processors = kProcessors) {
        WhisperContext::Options options;
        options.api = m_whisper.api();
        options.resources = BundleResources(std::move(vadFolders));
        options.processorCount = processors;
        // A borrowed pointer: ownership stays with the fixture, so the settings must outlive the
        // context.
        options.defaults = m_defaults.get();
        return std::make_unique<WhisperContext>(options);
    }
    static QStringList withSilero() { return {Fixtures::sileroFolder()}; }

    // With the default empty folder list there is no Silero model, so the silence gate cannot stop
    // a pass and even artificial samples reach the decoder. Tests of the gate pass withSilero()
    // instead.
    std::unique_ptr<WhisperContext> loadedContext(QStringList vadFolders = {}) {
        const QString model = Fixtures::path(QStringLiteral("speech/for-tests-ggml-tiny.en.bin"));
        EXPECT_FALSE(model.isEmpty());
        auto context = makeContext(std::move(vadFolders));
        // EXPECT rather than ASSERT, because ASSERT only works in functions returning void. After
        // a failed load the test goes on, and its own checks fail too.
        EXPECT_TRUE(await(context->initializeModel(model)).ok());
        return context;
    }

    // Returns an empty vector when the clip cannot be read. The context treats empty audio as
    // silence and decodes nothing, so a missing clip also shows up as a missing "full" call.
    static std::vector<float> speech() {
        auto read = AudioSampleReader::read(Fixtures::path(QStringLiteral("speech/jfk.wav")));
        EXPECT_TRUE(read.ok());
        return read.ok() ? read.value() : std::vector<float>{};
    }

    // Declared first and so destroyed last: the folder still exists while the settings object that
    // keeps its file there is torn down.
    QTemporaryDir m_work;
    std::unique_ptr<UserDefaults> m_defaults;
    RecordingWhisperApi m_whisper;
};

// The expected values come from whisper_context_default_params() instead of literals, so a library
// update that changes a default does not break the test; only a field the context itself changes
// does.
TEST_F(WhisperContextTest, LoadsWithFlashAttentionAndTheLibraryDefaultsOtherwise) {
    auto context = loadedContext();
    const auto loads = m_whisper.contextParams();
    ASSERT_EQ(loads.size(), 1u);
    const whisper_context_params defaults = whisper_context_default_params();
    EXPECT_TRUE(loads[0].flash_attn);
    EXPECT_EQ(loads[0].use_gpu, defaults.use_gpu) << "the GPU setting stays the library's (this build has none)";
    EXPECT_EQ(loads[0].gpu_device, defaults.gpu_device);
    EXPECT_EQ(loads[0].dtw_token_timestamps, defaults.dtw_token_timestamps);
    EXPECT_EQ(loads[0].dtw_aheads_preset, defaults.dtw_aheads_preset);
    EXPECT_EQ(loads[0].dtw_n_top, defaults.dtw_n_top);
    EXPECT_EQ(loads[0].dtw_mem_size, defaults.dtw_mem_size);
}

// A failed load leaves the context usable but empty: a pass reports false, a warm-up reports 0.0,
// and neither reaches whisper_full.
TEST_F(WhisperContextTest, ModelThatCannotBeLoadedFailsAndLeavesNoModel) {
    auto context = makeContext({});
    const auto loaded = await(context->initializeModel(m_work.filePath(QStringLiteral("missing.bin"))));
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), TranscriptionError::modelLoadFailed);
    EXPECT_FALSE(await(context->fullTranscribe(speech())));
    EXPECT_EQ(await(context->warmUp()), 0.0);
    EXPECT_TRUE(m_whisper.fullCalls().empty());
}

// One real decoding pass of jfk.wav, and the parameters it was given.
TEST_F(WhisperContextTest, FullPassUsesTheFixedGreedyParameterTable) {
    auto context = loadedContext();
    // The summary is static and may still hold the text of an earlier test, so only a change from
    // this value proves that this pass wrote one.
    const QString before = WhisperContext::lastPhasesSummary();

    ASSERT_TRUE(await(context->fullTranscribe(speech())));

    const auto calls = m_whisper.fullCalls();
    ASSERT_EQ(calls.size(), 1u);
    const whisper_full_params& p = calls[0].params;
    const whisper_full_params d = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    EXPECT_EQ(p.strategy, WHISPER_SAMPLING_GREEDY);
    EXPECT_EQ(p.n_threads, 4);
    EXPECT_EQ(p.offset_ms, 0);
    EXPECT_FALSE(p.translate);
    EXPECT_TRUE(p.no_context);
    EXPECT_FALSE(p.single_segment);
    EXPECT_FALSE(p.print_special);
    EXPECT_FALSE(p.print_progress);
    EXPECT_FALSE(p.print_realtime) << "real-time printing would put the dictated text on standard output";
    EXPECT_TRUE(p.print_timestamps);
    EXPECT_TRUE(p.suppress_nst);
    EXPECT_FLOAT_EQ(p.temperature, 0.2f);
    EXPECT_FLOAT_EQ(p.no_speech_thold, 0.8f);
    EXPECT_FALSE(p.vad);
    // The fresh settings file holds no language, and an absent setting means English, not
    // detection.
    EXPECT_EQ(calls[0].language, std::string("en"));
    EXPECT_EQ(calls[0].initialPrompt, std::nullopt) << "no prompt was set";
    EXPECT_EQ(p.encoder_begin_callback, &WhisperPhaseTimer::onEncoderBegin);
    EXPECT_EQ(p.new_segment_callback, &WhisperPhaseTimer::onNewSegment);
    EXPECT_NE(p.encoder_begin_callback_user_data, nullptr);
    // Both callbacks must get the same timer, since the time from encoder to first segment is the
    // difference between a mark set by one and a mark set by the other.
    EXPECT_EQ(p.encoder_begin_callback_user_data, p.new_segment_callback_user_data);

    // Everything else keeps the library's greedy defaults.
    EXPECT_EQ(p.n_max_text_ctx, d.n_max_text_ctx);
    EXPECT_EQ(p.duration_ms, d.duration_ms);
    EXPECT_EQ(p.no_timestamps, d.no_timestamps);
    EXPECT_EQ(p.token_timestamps, d.token_timestamps);
    EXPECT_EQ(p.max_len, d.max_len);
    EXPECT_EQ(p.max_tokens, d.max_tokens);
    EXPECT_EQ(p.audio_ctx, d.audio_ctx);
    EXPECT_EQ(p.detect_language, d.detect_language);
    EXPECT_EQ(p.suppress_blank, d.suppress_blank);
    EXPECT_EQ(p.carry_initial_prompt, d.carry_initial_prompt);
    EXPECT_FLOAT_EQ(p.temperature_inc, d.temperature_inc);
    EXPECT_FLOAT_EQ(p.entropy_thold, d.entropy_thold);
    EXPECT_FLOAT_EQ(p.logprob_thold, d.logprob_thold);
    EXPECT_EQ(p.greedy.best_of, d.greedy.best_of);
    EXPECT_NE(p.abort_callback, nullptr) << "quitting mid-pass must be able to stop the decode";
    EXPECT_NE(p.abort_callback_user_data, nullptr);
    EXPECT_EQ(p.progress_callback, d.progress_callback);

    // Timings are reset right before the pass and read right after it.
    const std::vector<std::string> order = m_whisper.calls();
    // The list also holds the calls made while loading, so the pass is found by name and its
    // neighbours are checked relative to it.
    const auto full = std::find(order.begin(), order.end(), "full");
    ASSERT_NE(full, order.end());
    // Makes stepping back one element valid; the check against end() below does the same for
    // stepping forward.
    ASSERT_NE(full, order.begin());
    EXPECT_EQ(*(full - 1), "resetTimings");
    ASSERT_NE(full + 1, order.end());
    EXPECT_EQ(*(full + 1), "getTimings");

    const QString summary = WhisperContext::lastPhasesSummary();
    EXPECT_NE(summary, before);
    // The minus signs are optional because an interval without both of its marks is written as
    // -1.000, as happens when the decoder yields no segment. The audio length is fixed, being the
    // clip's sample count divided by the sample rate.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^total=\\d+\\.\\d{3}s before_encoder=\\d+\\.\\d{3}s encoder_to_first_segment="
                                   "-?\\d+\\.\\d{3}s encode_ms=-?\\d+\\.\\d audio=11\\.00s$"))
                    .match(summary)
                    .hasMatch())
        << summary.toStdString();
}

TEST_F(WhisperContextTest, LanguageSettingDecidesWhatIsPassed) {
    // An empty `stored` means the key is absent, while an empty `passed` means the library was
    // given no language at all. These are different things: the first leads to "en", the second
    // comes from "auto".
    struct Case {
        std::optional<QString> stored;
        std::optional<std::string> passed;
    };
    const Case cases[] = {
        {std::nullopt, std::string("en")},
        {QStringLiteral("auto"), std::nullopt},
        {QStringLiteral("de"), std::string("de")},
        {QStringLiteral("yue"), std::string("yue")},
    };
    // One context serves all four cases, so the test also shows that the setting is read anew at
    // each pass and not kept from the load.
    auto context = loadedContext();
    m_whisper.skipEncoding(true);
    const std::vector<float> samples(kWhisperSampleRate, 0.1f);
    for (const Case& c : cases) {
        if (c.stored) {
            m_defaults->setString(QStringLiteral("SelectedLanguage"), *c.stored);
        } else {
            m_defaults->remove(QStringLiteral("SelectedLanguage"));
        }
        await(context->fullTranscribe(samples));
        // Guards the back() below, which is undefined on an empty list.
        ASSERT_FALSE(m_whisper.fullCalls().empty());
        EXPECT_EQ(m_whisper.fullCalls().back().language, c.passed)
            << c.stored.value_or(QStringLiteral("<absent>")).toStdString();
    }
}

TEST_F(WhisperContextTest, PromptIsPassedAsSetAndForgottenOnRelease) {
    auto context = loadedContext();
    m_whisper.skipEncoding(true);
    const std::vector<float> samples(kWhisperSampleRate, 0.1f);

    // The umlauts make the comparison below cover the conversion to UTF-8; plain ASCII would pass
    // with almost any encoding.
    await(context->setPrompt(QStringLiteral("Grüße, Quelvox.")));
    await(context->fullTranscribe(samples));
    // A null QString replaces the earlier prompt. The second pass must therefore not see the first
    // text again.
    await(context->setPrompt(QString()));
    await(context->fullTranscribe(samples));

    const auto calls = m_whisper.fullCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].initialPrompt, std::string("Grüße, Quelvox."));
    EXPECT_EQ(calls[1].initialPrompt, std::string()) << "empty text is a prompt too, not an absent one";
}

TEST_F(WhisperContextTest, FailedPassReportsFalseAndStillWritesThePhaseSummary) {
    auto context = loadedContext();
    m_whisper.abortPasses(true);
    const QString before = WhisperContext::lastPhasesSummary();

    // The summary takes its length from the samples handed in, not from what was decoded: 2 *
    // 16000 = 32000 samples give 2.00s even though the pass is aborted.
    EXPECT_FALSE(await(context->fullTranscribe(std::vector<float>(2 * kWhisperSampleRate, 0.1f))));
    EXPECT_NE(WhisperContext::lastPhasesSummary(), before);
    EXPECT_TRUE(WhisperContext::lastPhasesSummary().endsWith(QStringLiteral("audio=2.00s")));
    // A failed pass leaves no text behind, so a caller that ignores the false result gets an empty
    // string.
    EXPECT_EQ(await(context->getTranscription()), QString());
}

TEST_F(WhisperContextTest, WarmUpDecodesOneSecondOfSilenceWithItsOwnParameters) {
    auto context = loadedContext();
    m_whisper.skipEncoding(true);  // the warm-up ignores the outcome of its pass
    const QString before = WhisperContext::lastPhasesSummary();

    // 0.0 is also what a context without a model returns, so this check alone proves little; the
    // single recorded pass below shows that the warm-up really ran.
    EXPECT_GE(await(context->warmUp()), 0.0);

    const auto calls = m_whisper.fullCalls();
    ASSERT_EQ(calls.size(), 1u);
    const whisper_full_params& p = calls[0].params;
    const whisper_full_params d = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    EXPECT_EQ(calls[0].samples, std::vector<float>(kWhisperSampleRate, 0.0f));
    EXPECT_EQ(p.strategy, WHISPER_SAMPLING_GREEDY);
    EXPECT_EQ(p.n_threads, 4);
    EXPECT_TRUE(p.no_context);
    EXPECT_TRUE(p.single_segment);
    EXPECT_FALSE(p.print_progress);
    EXPECT_FALSE(p.print_realtime);
    EXPECT_FALSE(p.print_timestamps);
    EXPECT_FALSE(p.vad);
    // The library's default language may be a null pointer, and building a std::string from null
    // is undefined, so null is mapped to an empty optional first.
    EXPECT_EQ(calls[0].language, d.language ? std::optional<std::string>(d.language) : std::nullopt);
    EXPECT_EQ(calls[0].initialPrompt, std::nullopt);
    // Without the timer callbacks nothing is measured, which fits the unchanged summary and the
    // missing "resetTimings" below: a warm-up must not overwrite the figures of the last real
    // pass.
    EXPECT_EQ(p.encoder_begin_callback, nullptr);
    EXPECT_EQ(p.new_segment_callback, nullptr);
    EXPECT_FLOAT_EQ(p.temperature, d.temperature);
    EXPECT_EQ(m_whisper.count("resetTimings"), 0);
    EXPECT_EQ(m_whisper.count("vadSegments"), 0) << "no silence gate for the warm-up";
    EXPECT_EQ(WhisperContext::lastPhasesSummary(), before);
}

TEST_F(WhisperContextTest, SilenceGateSkipsSilentAudioAndPassesSpeech) {
    auto context = loadedContext(withSilero());
    m_whisper.skipEncoding(true);  // whether speech is decoded is all that matters here
    // Starts after the load, so only lines written by the passes are counted.
    RecognitionTest::LogCapture log;
    const QString before = WhisperContext::lastPhasesSummary();

    // A skipped pass counts as a success. Callers tell it from a decoded one through
    // lastRunWasSilence(), and the text is empty. The logged length is 48000 samples / 16000 =
    // 3.00s.
    EXPECT_TRUE(await(context->fullTranscribe(std::vector<float>(3 * kWhisperSampleRate, 0.0f))));
    EXPECT_TRUE(await(context->lastRunWasSilence()));
    EXPECT_EQ(await(context->getTranscription()), QString());
    EXPECT_EQ(m_whisper.count("full"), 0);
    // The gate returns before any timing begins, so the last decoded pass keeps its summary.
    EXPECT_EQ(WhisperContext::lastPhasesSummary(), before);
    EXPECT_EQ(log.count(QStringLiteral("Silence gate: SKIPPED vad_segments=0 audio=3.00s")), 1)
        << log.lines().join('\n').toStdString();

    await(context->fullTranscribe(speech()));
    // The flag describes the latest run only; the speech pass must clear what the silent one set.
    EXPECT_FALSE(await(context->lastRunWasSilence()));
    EXPECT_EQ(m_whisper.count("full"), 1);
    EXPECT_EQ(log.count(QStringLiteral("Silence gate: passed")), 1);
    EXPECT_EQ(m_whisper.count("vadInit"), 1) << "the Silero model is loaded once per context";
    ASSERT_EQ(m_whisper.vadContextParams().size(), 1u);
    EXPECT_EQ(m_whisper.vadContextParams()[0].n_threads, 4);
}

// Empty input is settled before the voice-activity model is needed, so the usual lazy load does
// not happen even though the model is available.
TEST_F(WhisperContextTest, EmptyAudioIsSilenceWithoutLoadingTheSileroModel) {
    auto context = loadedContext(withSilero());
    EXPECT_TRUE(await(context->fullTranscribe({})));
    EXPECT_TRUE(await(context->lastRunWasSilence()));
    EXPECT_EQ(await(context->getTranscription()), QString());
    EXPECT_EQ(m_whisper.count("vadInit"), 0);
    EXPECT_EQ(m_whisper.count("full"), 0);
}

TEST_F(WhisperContextTest, WithoutAUsableSileroModelEveryPassDecodesAndTheLoadIsTriedOnce) {
    // A folder without the model, and one whose model file is damaged.
    QTemporaryDir damaged;
    // The context looks for exactly this file name. With another name the case would turn into
    // "missing" and no load would be attempted.
    QFile broken(QDir(damaged.path()).filePath(QStringLiteral("ggml-silero-v6.2.0.bin")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a model");
    // Flushes the bytes to disk before the context opens the file.
    broken.close();

    // The two failures differ in `loadAttempts`: a missing file is noticed before the library is
    // called, giving 0, while a damaged one reaches the library and fails there, giving 1.
    struct Case {
        const char* what;
        QStringList folders;
        int loadAttempts;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", {m_work.path()}, 0, "Silence gate: Silero model missing from bundle"},
        {"damaged", {damaged.path()}, 1, "Silence gate: failed to load Silero model"},
    };
    for (const Case& c : cases) {
        // A recorder per case keeps the counts apart. It is declared before the context so that it
        // is destroyed after it.
        RecordingWhisperApi whisper;
        whisper.skipEncoding(true);
        WhisperContext::Options options;
        options.api = whisper.api();
        options.resources = BundleResources(c.folders);
        options.processorCount = kProcessors;
        options.defaults = m_defaults.get();
        WhisperContext context(options);
        ASSERT_TRUE(
            await(context.initializeModel(Fixtures::path(QStringLiteral("speech/for-tests-ggml-tiny.en.bin")))));
        RecognitionTest::LogCapture log;

        // Pure silence, which a working gate would skip. Both passes being decoded shows that
        // without the gate audio is transcribed rather than dropped.
        await(context.fullTranscribe(std::vector<float>(kWhisperSampleRate, 0.0f)));
        await(context.fullTranscribe(std::vector<float>(kWhisperSampleRate, 0.0f)));

        EXPECT_EQ(whisper.count("full"), 2) << c.what;
        // Still one attempt after two passes for the damaged file: a failed load is remembered and
        // not repeated.
        EXPECT_EQ(whisper.count("vadInit"), c.loadAttempts) << c.what;
        // The cause is logged once per context, but its consequence, checked next, once per pass.
        EXPECT_EQ(log.count(QString::fromLatin1(c.reason)), 1) << c.what;
        EXPECT_EQ(log.count(QStringLiteral("Silence gate: VAD unavailable, transcribing")), 2) << c.what;
    }
}

// The Silero model comes with the first whisper model download, which may finish after a model was
// loaded: the loaded model takes the gate up at its next pass, without being loaded again.
TEST_F(WhisperContextTest, ASileroModelThatArrivesAfterTheLoadGatesTheNextPass) {
    QTemporaryDir arrivals;
    ASSERT_TRUE(arrivals.isValid());
    auto context = loadedContext({arrivals.path()});
    m_whisper.skipEncoding(true);
    RecognitionTest::LogCapture log;
    const std::vector<float> silence(2 * kWhisperSampleRate, 0.0f);

    await(context->fullTranscribe(silence));
    EXPECT_FALSE(await(context->lastRunWasSilence())) << "no gate yet: the pass decodes";
    EXPECT_EQ(m_whisper.count("full"), 1);
    EXPECT_EQ(log.count(QStringLiteral("Silence gate: VAD unavailable, transcribing")), 1);

    // The copy takes the name the context searches for, which differs from the fixture's. Unlike a
    // failed load, a missing file is looked for again at the next pass.
    ASSERT_TRUE(QFile::copy(Fixtures::path(QStringLiteral("speech/for-tests-silero-v6.2.0-ggml.bin")),
                            QDir(arrivals.path()).filePath(QStringLiteral("ggml-silero-v6.2.0.bin"))));
    // The first of these passes loads the Silero model and the second reuses it, hence one
    // "vadInit" for two gated passes.
    await(context->fullTranscribe(silence));
    await(context->fullTranscribe(silence));

    EXPECT_TRUE(await(context->lastRunWasSilence()));
    EXPECT_EQ(m_whisper.count("full"), 1) << "both later passes stopped at the gate";
    EXPECT_EQ(log.count(QStringLiteral("Silence gate: SKIPPED vad_segments=0 audio=2.00s")), 2)
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(m_whisper.count("vadInit"), 1);
    EXPECT_EQ(m_whisper.count("init"), 1) << "the whisper model itself stays loaded";
    EXPECT_EQ(log.count(QStringLiteral("Silence gate: Silero model missing from bundle")), 1);
}

TEST_F(WhisperContextTest, OperationsRunInOrderSoAReleaseWaitsForThePassBeforeIt) {
    auto context = loadedContext();
    m_whisper.abortPasses(true);

    // Both are started before either is awaited.
    QCoro::Task<bool> pass = context->fullTranscribe(std::vector<float>(kWhisperSampleRate, 0.1f));
    QCoro::Task<> release = context->releaseResources();
    // Awaited in the reverse of the starting order, so the order found below must come from the
    // context's own queueing and not from the awaits.
    await(std::move(release));
    await(std::move(pass));

    const std::vector<std::string> order = m_whisper.calls();
    const auto full = std::find(order.begin(), order.end(), "full");
    const auto free = std::find(order.begin(), order.end(), "free");
    ASSERT_NE(full, order.end());
    ASSERT_NE(free, order.end());
    // Freeing the model while a pass still runs would leave the decoder using released memory.
    EXPECT_LT(full, free);
}

TEST_F(WhisperContextTest, ReleasedOrUnloadedContextDoesNothing) {
    auto context = loadedContext(withSilero());
    // Empty audio gives a successful run without decoding, so the count of "full" is still 0 when
    // it is checked after the release.
    await(context->fullTranscribe({}));
    await(context->releaseResources());
    // Releasing again is allowed and must not reach the library.
    await(context->releaseResources());
    EXPECT_EQ(m_whisper.count("free"), 1);

    EXPECT_FALSE(await(context->fullTranscribe(std::vector<float>(kWhisperSampleRate, 0.1f))));
    EXPECT_EQ(await(context->getTranscription()), QString());
    EXPECT_EQ(await(context->warmUp()), 0.0);
    EXPECT_EQ(m_whisper.count("full"), 0);

    auto unloaded = makeContext({});
    EXPECT_FALSE(await(unloaded->fullTranscribe(std::vector<float>(kWhisperSampleRate, 0.1f))));
    EXPECT_EQ(await(unloaded->warmUp()), 0.0);
    EXPECT_EQ(await(unloaded->getTranscription()), QString());

    // The contexts are destroyed here, not at the end of the scope, so that a free from a
    // destructor would be counted by the check below.
    context.reset();
    unloaded.reset();
    EXPECT_EQ(m_whisper.count("free"), 1) << "a released model is not freed twice";
}

TEST(WhisperThreadCounts, LeaveTwoCoresFreeWithinTheirCaps) {
    struct Case {
        int processors;
        int decoder;
        int vad;
    };
    // The table follows processors minus two, at least 1, at most 8 for the decoder and 4 for
    // voice activity. For 3 processors that is 1 and 1, for 8 it is 6 and 4, and for 16 the 14 is
    // cut to 8 and 4.
    const Case cases[] = {{1, 1, 1}, {2, 1, 1},  {3, 1, 1},  {4, 2, 2}, {6, 4, 4},
                          {8, 6, 4}, {10, 8, 4}, {16, 8, 4}, {64, 8, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(WhisperContext::decoderThreadCount(c.processors), c.decoder) << c.processors;
        EXPECT_EQ(WhisperContext::vadThreadCount(c.processors), c.vad) << c.processors;
    }
}

TEST(WhisperPhaseTimer, IntervalsOfUnsetOrBackwardMarksAreMinusOne) {
    constexpr std::uint64_t kSecond = 1'000'000'000;
    WhisperPhaseTimer timer;
    // The marks are nanoseconds, and 0 means unset. The total is 12.5 - 10 = 2.5 s and the encoder
    // begins 0.25 s after the start; the segment marks stay 0, so both intervals using them print
    // -1.000.
    timer.startNs = 10 * kSecond;
    timer.encoderBeginNs = 10 * kSecond + kSecond / 4;
    timer.endNs = 12 * kSecond + kSecond / 2;
    // No segment arrived.
    WhisperPhaseTimer::LibraryTimings timings;
    // The timings not set here keep their default of -1, which the log line prints as -1.00 for
    // the batched and prompt figures.
    timings.encodeMs = 123.4f;
    timings.decodeMs = 1.5f;

    EXPECT_EQ(timer.summary(timings, 3.0),
              QStringLiteral("total=2.500s before_encoder=0.250s encoder_to_first_segment=-1.000s encode_ms=123.4 "
                             "audio=3.00s"));
    EXPECT_EQ(timer.logLine(timings, 3.0, 6),
              QStringLiteral("whisper_full phases: total=2.500s before_encoder=0.250s encoder_to_first_segment=-1.000s "
                             "after_last_segment=-1.000s segments=0 whisper_encode_ms=123.4 "
                             "whisper_decode_ms_per_token=1.50 whisper_batchd_ms=-1.00 whisper_prompt_ms=-1.00 "
                             "audio=3.00s threads=6"));
    // Three cases: an unset start and an end before its start both give -1, while equal marks are
    // a valid interval of 0. Exact comparison works as these values have exact binary forms.
    EXPECT_EQ(WhisperPhaseTimer::interval(0, kSecond), -1.0);
    EXPECT_EQ(WhisperPhaseTimer::interval(2 * kSecond, kSecond), -1.0);
    EXPECT_EQ(WhisperPhaseTimer::interval(kSecond, kSecond), 0.0);
}

TEST(WhisperPhaseTimer, CountsSegmentCallsAndKeepsTheFirstEncoderMark) {
    WhisperPhaseTimer timer;
    // The context and state are null, so the callback may use only its user data. It must return
    // true, because whisper.cpp abandons the pass when this callback returns false.
    EXPECT_TRUE(WhisperPhaseTimer::onEncoderBegin(nullptr, nullptr, &timer));
    const std::uint64_t firstEncoder = timer.encoderBeginNs;
    EXPECT_TRUE(WhisperPhaseTimer::onEncoderBegin(nullptr, nullptr, &timer));
    // Reports three new segments and the later call one; the counter ends at 2, not 4.
    WhisperPhaseTimer::onNewSegment(nullptr, nullptr, 3, &timer);
    const std::uint64_t firstSegment = timer.firstSegmentNs;
    WhisperPhaseTimer::onNewSegment(nullptr, nullptr, 1, &timer);

    EXPECT_EQ(timer.encoderBeginNs, firstEncoder);
    EXPECT_EQ(timer.firstSegmentNs, firstSegment);
    // Not strictly greater, since two calls in quick succession may read the same time.
    EXPECT_GE(timer.lastSegmentNs, firstSegment);
    EXPECT_EQ(timer.segmentCount, 2) << "one per call, whatever count the call reports";
}

TEST(WhisperLibraryLog, DropsDebugLinesWhichCarryTokenTextAndKeepsTheRest) {
    RecognitionTest::LogCapture log(QStringLiteral("com.quelvox.app.WhisperLibrary"));
    ggml_log_callback forward = WhisperApi::libraryLogCallback();

    forward(GGML_LOG_LEVEL_DEBUG, "whisper_full_with_state: id =  42, token = ' secret dictation'\n", nullptr);
    // A continuation carries no level of its own, so it must share the fate of the line before it.
    // Forwarding it by itself would leak the rest of a dropped debug line.
    forward(GGML_LOG_LEVEL_CONT, " more of the secret\n", nullptr);
    // No newline yet: the start is held until the continuation ends the line, and the two parts
    // are logged as one entry.
    forward(GGML_LOG_LEVEL_ERROR, "whisper_model_load: ", nullptr);
    forward(GGML_LOG_LEVEL_CONT, "bad magic\n", nullptr);
    forward(GGML_LOG_LEVEL_WARN, "ggml: slow path\n", nullptr);

    const QString all = log.lines().join('\n');
    EXPECT_FALSE(all.contains(QStringLiteral("secret"))) << all.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("whisper_model_load: bad magic")), 1) << all.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("ggml: slow path")), 1) << all.toStdString();
}

}  // namespace
