/*
 * Exercises the AudioHal interface end to end against real PulseAudio servers: source listing and
 * lookup, default-source and volume notices, record streams, and the loss and return of the
 * server. Most tests share a fixture that connects a fresh AudioHal, then change the server from
 * outside through pactl or loaded modules and wait for the change to show up. Audio goes in
 * through the microphone fifo, or comes as silence from remapped monitors, and is collected by
 * Capture on another thread than the test's. The tests that need a server to be absent or to die
 * skip the fixture and redirect the client to another address, one of them to a private server
 * process.
 */
#include "platform/audio/AudioHal.h"
#include "support/Eventually.h"
#include "support/ProcessWaits.h"
#include "support/PulseCommands.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <pulse/def.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// These tests run against the PulseAudio server of scripts/test-session. Sources they add are named
// after the process, so parallel test processes never touch each other's; the shared microphone fifo
// and the default source are serialised by the test's resource locks.

namespace {

using namespace std::chrono_literals;

using PulseCommands::DefaultSourceRestorer;
using PulseCommands::LoadedModule;
using PulseCommands::pactl;
using PulseCommands::PulseServerOverride;
using PulseCommands::uniqueName;

// A microphone that repeats (as silence) what the speaker sink plays: paced like a real device.
std::unique_ptr<LoadedModule> loadSilentMicrophone(const QString& name, const QString& properties = {},
                                                   const QStringList& format = {}) {
    // The caller has to check loaded() on the result, since a refused module still yields an
    // object. Extra format entries such as "rate=48000" go in as module arguments of their own,
    // ahead of the properties.
    QStringList arguments{QStringLiteral("module-remap-source"), QStringLiteral("master=spk.monitor"),
                          QStringLiteral("source_name=") + name};
    arguments += format;
    if (!properties.isEmpty()) {
        // The property list contains spaces, so the single quotes keep it together as one module
        // argument. Double quotes inside it, as in device.description="Test Cam", pass through,
        // but a value must not contain a single quote.
        arguments << QStringLiteral("source_properties='%1'").arg(properties);
    }
    return std::make_unique<LoadedModule>(arguments);
}

bool containsUid(const std::vector<AudioSource>& sources, const QString& uid) {
    return std::any_of(sources.begin(), sources.end(), [&](const AudioSource& s) { return s.uid == uid; });
}

// What a record stream delivered, gathered on the server's thread.
struct Capture {
    // Guards the plain fields below. The block handler updates them in the same locked section as
    // the samples, so a test that has seen a sample count through size() also sees the channel
    // count, block size and flags that came with it.
    std::mutex mutex;
    std::vector<float> samples;
    std::uint32_t channels = 0;
    std::uint32_t largestBlock = 0;
    bool sawGap = false;
    bool ranOnMainThread = false;
    // Atomic so that tests can poll it without the lock. It is raised last in the handler, so a
    // value above zero also means that the channel count of the first block has been stored.
    std::atomic<std::size_t> blocks{0};

    // The handler keeps a bare pointer to this object, and the event handler one to the vector, so
    // both must outlive the stream. The tests see to that by declaring them before the stream,
    // which is then destroyed first.
    AudioRecordStreamHandlers handlers(std::vector<AudioStreamEvent>* events = nullptr) {
        AudioRecordStreamHandlers h;
        h.onBlock = [this](const AudioBlock& block) {
            std::lock_guard lock(mutex);
            // Samples are interleaved, so a block holds frames times channels values: 480 stereo
            // frames append 960 floats. The cast comes before the multiplication so that it is
            // done in the wider type.
            samples.insert(samples.end(), block.samples,
                           block.samples + static_cast<std::size_t>(block.frames) * block.channels);
            channels = block.channels;
            largestBlock = std::max(largestBlock, block.frames);
            // Both flags stick once set, so a single gap or a single call on the main thread still
            // shows at the end of the recording.
            sawGap = sawGap || block.isGap;
            ranOnMainThread = ranOnMainThread || QThread::currentThread() == qApp->thread();
            ++blocks;
        };
        if (events != nullptr) {
            h.onEvent = [events](AudioStreamEvent event) { events->push_back(event); };
        }
        return h;
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return samples.size();
    }
    // Returns a copy and leaves the samples in place, so later waits on size() go on counting from
    // the start of the recording.
    std::vector<float> taken() {
        std::lock_guard lock(mutex);
        return samples;
    }
};

// Sends raw 16-bit samples in the machine's byte order. Opening a fifo for writing blocks until
// some process has it open for reading. A failed ASSERT leaves this helper but not the calling
// test, which carries on to its next wait.
void writeToMicrophone(const std::vector<std::int16_t>& samples) {
    const QByteArray path = qgetenv("QUELVOX_TEST_MIC_FIFO");
    ASSERT_FALSE(path.isEmpty()) << "run inside scripts/test-session";
    const int fd = ::open(path.constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    std::size_t left = samples.size() * sizeof(std::int16_t);
    // One write may take fewer bytes than offered, so pointer and remainder move on by what was
    // accepted. The longest pattern here is 48000 samples, or 96000 bytes.
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, left);
        ASSERT_GT(written, 0);
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

// Full scale both ways, zero, a ramp and noise: every bit of a sample matters in the comparison.
std::vector<std::int16_t> testPattern(std::size_t count, std::uint32_t seed) {
    // The count must be at least 3, because the first three samples are overwritten
    // unconditionally below. The same count and seed give the same pattern, so a test can compare
    // against what it sent.
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1664525U + 1013904223U;
        // Every third sample takes the upper 16 bits of the running seed, which wraps as unsigned
        // arithmetic does. The others follow the ramp: index 4 gives 4 - 32768 = -32764, and index
        // 47999 gives 15231. Patterns of different seeds thus differ in the noise and share the
        // ramp.
        samples[i] = i % 3 == 0 ? static_cast<std::int16_t>(seed >> 16)
                                : static_cast<std::int16_t>(static_cast<int>(i % 65536) - 32768);
    }
    samples[0] = std::numeric_limits<std::int16_t>::min();
    samples[1] = std::numeric_limits<std::int16_t>::max();
    samples[2] = 0;
    return samples;
}

std::vector<float> asFloat(const std::vector<std::int16_t>& samples) {
    std::vector<float> converted;
    converted.reserve(samples.size());
    for (const std::int16_t sample : samples) {
        // Dividing by a power of two is exact in a float, so tests may compare with plain
        // equality: -32768 becomes -1.0 and 16384 becomes 0.5.
        converted.push_back(static_cast<float>(sample) / 32768.0F);
    }
    return converted;
}

class AudioHalTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use m_hal
    // without checking the connection again.
    void SetUp() override {
        ASSERT_FALSE(qgetenv("QUELVOX_TEST_MIC_SOURCE").isEmpty()) << "run inside scripts/test-session";
        m_hal = AudioHal::create();
        const auto connected = m_hal->connectToServer();
        ASSERT_TRUE(connected.ok()) << connected.error().description().toStdString();
    }

    // A function that returns a value cannot use ASSERT, so a failed lookup is recorded and a
    // default-constructed source returned. The test then continues, and its later checks may fail
    // as a consequence.
    AudioSource source(const QString& uid) {
        auto found = m_hal->sourceByUid(uid);
        EXPECT_TRUE(found.ok()) << uid.toStdString();
        return found.ok() ? found.value() : AudioSource{};
    }

    std::unique_ptr<AudioHal> m_hal;
};

// A PulseAudio server of the test's own, to be stopped and restarted without disturbing the session's.
class PrivateServer {
public:
    // Keeps the path only, not the directory object. The QTemporaryDir deletes its directory when
    // destroyed, so it has to outlive this server.
    explicit PrivateServer(const QTemporaryDir& dir) : m_dir(dir.path()) {}
    ~PrivateServer() { stop(); }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Must name the same socket that start() passes to the protocol module. It depends on the
    // directory alone, so it stays valid across a stop and a new start.
    QByteArray address() const { return "unix:" + QFile::encodeName(m_dir + QStringLiteral("/native")); }

    bool start() {
        // Returns true only once a client has had an answer from the server. It may be called
        // again after stop(), and the new process then listens at the same address.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Runtime files and per-user state go to the test's own directory instead of mixing with
        // those of the session's server.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir);
        environment.insert(QStringLiteral("HOME"), m_dir);
        // Keeps it off the session bus, where the session's own server has registered already.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        // Appending keeps the log of the first run when the server is started a second time.
        m_process.setStandardErrorFile(m_dir + QStringLiteral("/log"), QIODevice::Append);
        // With -n the default start-up script is skipped, so the modules named here are the ones
        // loaded. Staying in the foreground keeps the server a direct child that stop() can kill,
        // and the idle time of -1 keeps it from exiting while no client is connected. Anonymous
        // access spares clients the authentication cookie.
        m_process.start(QStringLiteral("pulseaudio"),
                        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--system=false"),
                         QStringLiteral("--use-pid-file=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + m_dir +
                             QStringLiteral("/native"),
                         QStringLiteral("--load=module-null-sink sink_name=out"),
                         QStringLiteral("--load=module-remap-source master=out.monitor source_name=privmic")});
        if (!m_process.waitForStarted(5000)) {
            return false;
        }
        QProcess probe;
        QProcessEnvironment probeEnvironment = QProcessEnvironment::systemEnvironment();
        // Set for the probe's environment alone, so the test process itself still points at
        // whatever server it used before.
        probeEnvironment.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(address()));
        probe.setProcessEnvironment(probeEnvironment);
        const QDeadlineTimer deadline(5s);
        // A started process may not be listening yet, so a client is run until one succeeds. The
        // loop also gives up when the server is seen to have exited. The deadline is checked
        // between attempts, so a probe already running can carry the wait past five seconds.
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            probe.start(QStringLiteral("pactl"), {QStringLiteral("info")});
            if (probe.waitForFinished(2000) && probe.exitCode() == 0) {
                return true;
            }
            QThread::msleep(10);
        }
        return false;
    }

    void stop() {
        // Does nothing when no process is running, so the destructor can follow an explicit stop.
        if (m_process.state() != QProcess::NotRunning) {
            killAndWait(m_process);
        }
    }

private:
    QString m_dir;
    QProcess m_process;
};

}  // namespace

TEST_F(AudioHalTest, ListsTheMicrophonesButNoMonitor) {
    const auto sources = m_hal->inputSources();
    ASSERT_TRUE(sources.ok());
    EXPECT_TRUE(containsUid(sources.value(), QStringLiteral("mic")));
    EXPECT_TRUE(containsUid(sources.value(), QStringLiteral("vmic")));
    for (const AudioSource& listed : sources.value()) {
        EXPECT_FALSE(listed.isMonitor) << listed.uid.toStdString();
        EXPECT_FALSE(listed.uid.endsWith(QLatin1String(".monitor"))) << listed.uid.toStdString();
    }

    const AudioSource mic = source(QStringLiteral("mic"));
    EXPECT_EQ(mic.sampleRate, 16000U);
    EXPECT_EQ(mic.channels, 1U);
    EXPECT_FLOAT_EQ(mic.volume, 1.0F);
    EXPECT_FALSE(mic.name.isEmpty());
    // The index comes from the lookup by name, so this checks that both lookups lead to the same
    // source.
    const auto byId = m_hal->sourceById(mic.id);
    ASSERT_TRUE(byId.ok());
    EXPECT_EQ(byId.value().uid, QStringLiteral("mic"));

    // Monitors stay reachable by lookup, marked as what they are.
    const AudioSource monitor = source(QStringLiteral("spk.monitor"));
    EXPECT_TRUE(monitor.isMonitor);
    EXPECT_EQ(monitor.channels, 2U);
}

TEST_F(AudioHalTest, LookupOfWhatIsNoSourceFails) {
    const AudioSource mic = source(QStringLiteral("mic"));
    // The server would resolve indexes and its special names given as names; a UID is a name only.
    const QString notUids[] = {QStringLiteral("no-such-source"), QString(), QStringLiteral("@DEFAULT_SOURCE@"),
                               QString::number(mic.id)};
    for (const QString& uid : notUids) {
        const auto found = m_hal->sourceByUid(uid);
        ASSERT_FALSE(found.ok()) << uid.toStdString();
        EXPECT_EQ(found.error().kind, AudioHalError::Kind::noSuchSource) << uid.toStdString();
    }
    // Besides an index far beyond those in use, this tries the largest 32-bit value, which
    // PulseAudio defines as its invalid index. Reading and setting the volume must refuse both in
    // the same way as the lookup.
    for (const std::uint32_t id : {4'000'000U, std::numeric_limits<std::uint32_t>::max()}) {
        const auto found = m_hal->sourceById(id);
        ASSERT_FALSE(found.ok()) << id;
        EXPECT_EQ(found.error().kind, AudioHalError::Kind::noSuchSource) << id;
        EXPECT_EQ(m_hal->sourceVolume(id).error().kind, AudioHalError::Kind::noSuchSource);
        EXPECT_EQ(m_hal->setSourceVolume(id, 0.5F).error().kind, AudioHalError::Kind::noSuchSource);
    }
}

TEST_F(AudioHalTest, ReadsTransportFormFactorAndFormatOfASource) {
    struct Case {
        const char* name;
        QString properties;
        QString bus;
        QString formFactor;
        bool builtIn;
    };
    // The expected built-in flag is true for a PCI device without a form factor and for an
    // internal one on the platform bus. It is false for the USB webcam, the Bluetooth headset and
    // a source that states no properties.
    const Case cases[] = {
        {"usbcam", QStringLiteral("device.bus=usb device.form_factor=webcam device.description=\"Test Cam\""),
         QStringLiteral("usb"), QStringLiteral("webcam"), false},
        {"pci", QStringLiteral("device.bus=pci"), QStringLiteral("pci"), QString(), true},
        {"internal", QStringLiteral("device.bus=platform device.form_factor=internal"), QStringLiteral("platform"),
         QStringLiteral("internal"), true},
        {"headset", QStringLiteral("device.bus=bluetooth device.form_factor=headset"), QStringLiteral("bluetooth"),
         QStringLiteral("headset"), false},
        {"bare", QString(), QString(), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString uid = uniqueName(c.name);
        // Rate and channels are given explicitly, so the 48000 Hz and two channels expected below
        // do not depend on the sink being remapped.
        auto module = loadSilentMicrophone(uid, c.properties, {"rate=48000", "channels=2"});
        ASSERT_TRUE(module->loaded());
        const AudioSource found = source(uid);
        EXPECT_EQ(found.bus, c.bus);
        EXPECT_EQ(found.formFactor, c.formFactor);
        EXPECT_EQ(found.isBuiltIn, c.builtIn);
        EXPECT_FALSE(found.isMonitor);
        EXPECT_EQ(found.sampleRate, 48000U);
        EXPECT_EQ(found.channels, 2U);
        // The figure is the server's choice, so the test asks only that one was reported.
        EXPECT_GT(found.configuredLatency.count(), 0);
    }
}

TEST_F(AudioHalTest, DefaultSourceAndItsChangesReachTheMainThread) {
    // The default source is a setting of the whole session server, and this test expects it to be
    // "mic" at the start, so it has to be put back for the tests that follow.
    DefaultSourceRestorer restorer;
    const auto initial = m_hal->defaultInputSource();
    ASSERT_TRUE(initial.ok());
    ASSERT_TRUE(initial.value().has_value());
    EXPECT_EQ(initial.value()->uid, QStringLiteral("mic"));

    // The handler calls straight back in, as the device manager does.
    std::vector<QString> seen;
    bool onMainThread = true;
    // Connected without a receiver object, the lambda runs directly in whichever thread emits the
    // signal. The thread check therefore tells where the signal was emitted.
    QObject::connect(m_hal.get(), &AudioHal::defaultSourceChanged, [&] {
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        const auto now = m_hal->defaultInputSource();
        seen.push_back(now.ok() && now.value() ? now.value()->uid : QStringLiteral("<none>"));
    });

    pactl({QStringLiteral("set-default-source"), QStringLiteral("vmic")});
    ASSERT_TRUE(eventually([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.back(), QStringLiteral("vmic"));

    // A desktop without a microphone falls back to a monitor: that is no default microphone.
    pactl({QStringLiteral("set-default-source"), QStringLiteral("spk.monitor")});
    ASSERT_TRUE(eventually([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen.back(), QStringLiteral("<none>"));
    EXPECT_TRUE(onMainThread);
}

TEST_F(AudioHalTest, MicrophonesComingAndGoingAreReportedAndMonitorsAreNot) {
    DefaultSourceRestorer restorer;
    int sourceChanges = 0;
    int defaultChanges = 0;
    QObject::connect(m_hal.get(), &AudioHal::sourcesChanged, [&] { ++sourceChanges; });
    QObject::connect(m_hal.get(), &AudioHal::defaultSourceChanged, [&] { ++defaultChanges; });

    // A new sink brings a monitor source. News reach the main thread in the order the server sent them,
    // so once the default change that followed the sink has arrived, a notice about it would have too.
    LoadedModule sink({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + uniqueName("sink")});
    ASSERT_TRUE(sink.loaded());
    pactl({QStringLiteral("set-default-source"), QStringLiteral("vmic")});
    ASSERT_TRUE(eventually([&] { return defaultChanges == 1; }));
    // The sink goes before the second default change, so that change serves as the marker for the
    // monitor's removal just as the first did for its arrival.
    sink.unload();
    pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")});
    ASSERT_TRUE(eventually([&] { return defaultChanges == 2; }));
    // Checked after both markers have arrived, so zero covers the monitor's appearance as well as
    // its disappearance.
    EXPECT_EQ(sourceChanges, 0);

    const QString uid = uniqueName("plugged");
    auto microphone = loadSilentMicrophone(uid);
    ASSERT_TRUE(microphone->loaded());
    ASSERT_TRUE(eventually([&] { return sourceChanges >= 1; }));
    auto listed = m_hal->inputSources();
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(containsUid(listed.value(), uid));
    // Read while the source still exists, because after the unload the name no longer leads to an
    // index and the stale index is what the last check needs.
    const std::uint32_t id = source(uid).id;

    // Plugging in may have caused more than one notice, so the unplugging is measured against the
    // count reached so far rather than a fixed number.
    const int beforeUnplug = sourceChanges;
    microphone->unload();
    ASSERT_TRUE(eventually([&] { return sourceChanges > beforeUnplug; }));
    listed = m_hal->inputSources();
    ASSERT_TRUE(listed.ok());
    EXPECT_FALSE(containsUid(listed.value(), uid));
    EXPECT_EQ(m_hal->sourceById(id).error().kind, AudioHalError::Kind::noSuchSource);
}

TEST_F(AudioHalTest, RecordingDeliversExactlyTheSamplesTheMicrophoneGot) {
    Capture capture;
    auto opened = m_hal->openRecordStream(QStringLiteral("mic"), capture.handlers());
    ASSERT_TRUE(opened.ok()) << opened.error().description().toStdString();
    AudioRecordStream& stream = *opened.value();
    EXPECT_EQ(stream.sampleRate(), 16000U);
    EXPECT_EQ(stream.channels(), 1U);
    EXPECT_EQ(stream.sourceUid(), QStringLiteral("mic"));
    EXPECT_FALSE(stream.isStarted());
    // Must come before the write, since a stream that is not started drops what the microphone
    // takes in.
    ASSERT_TRUE(stream.start().ok());
    EXPECT_TRUE(stream.isStarted());

    // More than the largest block, so the split into several blocks is covered too.
    const std::vector<std::int16_t> pattern = testPattern(3 * 16000, 7);
    writeToMicrophone(pattern);
    ASSERT_TRUE(eventually([&] { return capture.size() >= pattern.size(); }));
    // The wait accepts any size from 48000 samples up, but this comparison is exact, so a lost,
    // repeated or altered sample fails it, and so does added silence.
    EXPECT_EQ(capture.taken(), asFloat(pattern));
    EXPECT_EQ(capture.channels, 1U);
    EXPECT_LE(capture.largestBlock, AudioBlock::kMaxFrames);
    EXPECT_FALSE(capture.sawGap);
    EXPECT_FALSE(capture.ranOnMainThread);
    ASSERT_TRUE(stream.stop().ok());
}

TEST_F(AudioHalTest, AStoppedStreamDropsWhatItMissesAndResumesExactly) {
    // A second stream that always runs shows when the microphone has taken in the audio.
    Capture witness;
    auto witnessStream = m_hal->openRecordStream(QStringLiteral("mic"), witness.handlers());
    ASSERT_TRUE(witnessStream.ok());
    ASSERT_TRUE(witnessStream.value()->start().ok());

    Capture capture;
    // Opens by index, where the witness opened by name, so both overloads are used on the same
    // source.
    auto opened = m_hal->openRecordStream(source(QStringLiteral("mic")).id, capture.handlers());
    ASSERT_TRUE(opened.ok());
    AudioRecordStream& stream = *opened.value();

    // Three different seeds make the noise in each pattern distinct, so audio from the wrong phase
    // cannot pass for the expected one.
    const auto before = testPattern(1600, 1);
    const auto missed = testPattern(4000, 2);
    const auto after = testPattern(2400, 3);

    writeToMicrophone(before);  // not started yet: opened streams start stopped
    ASSERT_TRUE(eventually([&] { return witness.size() >= before.size(); }));
    ASSERT_TRUE(stream.start().ok());
    writeToMicrophone(before);
    // Waited for on the stream itself: blocks still on their way when stop() returns are dropped, and the
    // witness's copy can come in ahead of this stream's.
    ASSERT_TRUE(eventually([&] { return capture.size() >= before.size(); }));
    ASSERT_TRUE(eventually([&] { return witness.size() >= 2 * before.size(); }));
    ASSERT_TRUE(stream.stop().ok());
    EXPECT_FALSE(stream.isStarted());
    writeToMicrophone(missed);
    // The witness must reach 1600 + 1600 + 4000 = 7200 samples, which means the whole missed
    // pattern has gone through the microphone. Starting the stream earlier could let the end of
    // that pattern into its recording.
    ASSERT_TRUE(eventually([&] { return witness.size() >= 2 * before.size() + missed.size(); }));
    ASSERT_TRUE(stream.start().ok());
    writeToMicrophone(after);
    // The expected 4000 samples are the second 1600 and the final 2400. The first write, made
    // before the stream was started, and the 4000 missed samples must not appear.
    ASSERT_TRUE(eventually([&] { return capture.size() >= before.size() + after.size(); }));

    std::vector<float> expected = asFloat(before);
    const std::vector<float> tail = asFloat(after);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(capture.taken(), expected);
}

TEST_F(AudioHalTest, AStreamWhoseSourceGoesAwayReportsDeviceLost) {
    for (const bool started : {true, false}) {
        SCOPED_TRACE(started ? "started" : "stopped");
        const QString uid = uniqueName(started ? "lost_started" : "lost_stopped");
        auto microphone = loadSilentMicrophone(uid, {}, {"rate=48000", "channels=2"});
        ASSERT_TRUE(microphone->loaded());

        Capture capture;
        std::vector<AudioStreamEvent> events;
        auto handlers = capture.handlers(&events);
        bool eventOnMainThread = true;
        // Replaces the event handler that handlers() installed, so it has to store the event
        // itself as well as check the thread.
        handlers.onEvent = [&](AudioStreamEvent event) {
            eventOnMainThread = eventOnMainThread && QThread::currentThread() == qApp->thread();
            events.push_back(event);
        };
        auto opened = m_hal->openRecordStream(uid, std::move(handlers));
        ASSERT_TRUE(opened.ok()) << opened.error().description().toStdString();
        AudioRecordStream& stream = *opened.value();
        EXPECT_EQ(stream.sampleRate(), 48000U);
        EXPECT_EQ(stream.channels(), 2U);
        // The started case waits for a block to be sure the stream is running when its source
        // goes. The other case is never started, and must still learn of the loss although no
        // audio reaches it.
        if (started) {
            ASSERT_TRUE(stream.start().ok());
            ASSERT_TRUE(eventually([&] { return capture.blocks > 0; }));
            EXPECT_EQ(capture.channels, 2U);
        }

        microphone->unload();
        ASSERT_TRUE(eventually([&] { return !events.empty(); }));
        // Compares the whole vector, so a second event, or one of another kind, fails too.
        EXPECT_EQ(events, std::vector<AudioStreamEvent>{AudioStreamEvent::deviceLost});
        EXPECT_TRUE(eventOnMainThread);
        EXPECT_FALSE(stream.isStarted());
        const auto restarted = stream.start();
        ASSERT_FALSE(restarted.ok());
        EXPECT_EQ(restarted.error().kind, AudioHalError::Kind::noSuchSource);
        // Stopping stays allowed on a lost stream, so cleaning up needs no special case after the
        // event.
        EXPECT_TRUE(stream.stop().ok());
    }
}

TEST_F(AudioHalTest, AClosedStreamCallsNoHandlerEvenForAnEventAlreadyOnItsWay) {
    const QString uid = uniqueName("closing");
    auto microphone = loadSilentMicrophone(uid);
    ASSERT_TRUE(microphone->loaded());
    int events = 0;
    Capture capture;
    auto handlers = capture.handlers();
    handlers.onEvent = [&](AudioStreamEvent) { ++events; };
    auto opened = m_hal->openRecordStream(uid, std::move(handlers));
    ASSERT_TRUE(opened.ok());
    ASSERT_TRUE(opened.value()->start().ok());
    ASSERT_TRUE(eventually([&] { return capture.blocks > 0; }));

    // The stream stops itself when it learns of the loss, just before posting the event; the main thread
    // runs no event meanwhile, so the event is still queued when the stream is closed.
    microphone->unload();
    const QDeadlineTimer deadline(5s);
    while (opened.value()->isStarted() && !deadline.hasExpired()) {
        // Sleeps rather than using eventually(), so that nothing here delivers queued events
        // before the stream is closed.
        QThread::usleep(500);
    }
    ASSERT_FALSE(opened.value()->isStarted());
    opened.value().reset();
    // Gives the queued event its chance to be delivered. The count stays at zero only if closing
    // the stream cut the handler off.
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
}

TEST_F(AudioHalTest, StreamsOnWhatIsNoSourceAreRefused) {
    Capture capture;
    const auto byId = m_hal->openRecordStream(4'000'000U, capture.handlers());
    ASSERT_FALSE(byId.ok());
    EXPECT_EQ(byId.error().kind, AudioHalError::Kind::noSuchSource);
    const auto byUid = m_hal->openRecordStream(QStringLiteral("no-such-source"), capture.handlers());
    ASSERT_FALSE(byUid.ok());
    EXPECT_EQ(byUid.error().kind, AudioHalError::Kind::noSuchSource);
    EXPECT_EQ(byUid.error().description(), QStringLiteral("Audio device is no longer available"));
}

TEST_F(AudioHalTest, CallingInFromTheBlockHandlerIsRefusedInsteadOfDeadlocking) {
    const QString uid = uniqueName("reentry");
    auto microphone = loadSilentMicrophone(uid);
    ASSERT_TRUE(microphone->loaded());
    std::mutex mutex;
    std::optional<AudioHalResult<std::vector<AudioSource>>> answer;
    AudioRecordStreamHandlers handlers;
    handlers.onBlock = [&](const AudioBlock&) {
        std::lock_guard lock(mutex);
        // The handler runs for block after block, but the first answer is the one kept. The lock
        // is needed because the main thread looks at the same variable while it waits.
        if (!answer) {
            answer.emplace(m_hal->inputSources());
        }
    };
    auto opened = m_hal->openRecordStream(uid, std::move(handlers));
    ASSERT_TRUE(opened.ok());
    ASSERT_TRUE(opened.value()->start().ok());
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return answer.has_value();
    }));
    // Read without the lock because the answer is written once, and the wait above has already
    // seen it.
    ASSERT_FALSE(answer->ok());
    EXPECT_EQ(answer->error().kind, AudioHalError::Kind::operationFailed);
}

TEST_F(AudioHalTest, SourceVolumeRoundTripsAndChangesAreReported) {
    const QString uid = uniqueName("volume");
    // Two channels are needed for the balance check at the end.
    auto microphone = loadSilentMicrophone(uid, {}, {"channels=2"});
    ASSERT_TRUE(microphone->loaded());
    const std::uint32_t id = source(uid).id;
    std::vector<std::pair<quint32, float>> reported;
    QObject::connect(m_hal.get(), &AudioHal::sourceVolumeChanged,
                     [&](quint32 sourceId, float volume) { reported.emplace_back(sourceId, volume); });

    struct Case {
        float written;
        float read;
    };
    // Out-of-range writes are clamped; not-a-number is silence rather than an error.
    const Case cases[] = {{0.3F, 0.3F}, {0.0F, 0.0F},  {1.0F, 1.0F}, {0.755F, 0.755F},
                          {1.5F, 1.0F}, {-0.2F, 0.0F}, {0.5F, 0.5F}, {std::nanf(""), 0.0F}};
    constexpr float kStep = 1.0F / 65536.0F;  // the server's volume resolution
    // No two neighbouring cases end at the same volume: 1.5 clamps to 1.0 but follows 0.755, and
    // not-a-number becomes 0.0 after 0.5. Each write therefore changes something and there is a
    // report to wait for. Keep this in mind when adding or reordering cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        reported.clear();
        ASSERT_TRUE(m_hal->setSourceVolume(id, c.written).ok());
        const auto read = m_hal->sourceVolume(id);
        ASSERT_TRUE(read.ok());
        // The server stores whole steps, so a value can come back slightly off: 0.755 is 49479.68
        // steps and may be read as 49480 / 65536, about 0.755005.
        EXPECT_NEAR(read.value(), c.read, kStep);
        ASSERT_TRUE(eventually([&] { return !reported.empty(); }));
        EXPECT_EQ(reported.back().first, id);
        EXPECT_NEAR(reported.back().second, c.read, kStep);
    }

    // Changed elsewhere (the desktop's sound settings), heard all the same.
    reported.clear();
    pactl({QStringLiteral("set-source-volume"), uid, QStringLiteral("100%"), QStringLiteral("50%")});
    ASSERT_TRUE(eventually([&] { return !reported.empty(); }));
    EXPECT_NEAR(reported.back().second, 1.0F, kStep) << "the loudest channel";

    // Setting scales the loudest channel and keeps the balance.
    ASSERT_TRUE(m_hal->setSourceVolume(id, 0.5F).ok());
    const QString volumes = pactl({QStringLiteral("get-source-volume"), uid});
    // Full volume is 65536 raw, so the left channel goes from 65536 to 32768. The right one stood
    // at half of that, 32768, and is scaled by the same factor to 16384.
    EXPECT_TRUE(volumes.contains(QLatin1String("front-left: 32768 /"))) << volumes.toStdString();
    EXPECT_TRUE(volumes.contains(QLatin1String("front-right: 16384 /"))) << volumes.toStdString();
}

// Does not use the fixture, whose SetUp insists on a working connection.
TEST(AudioHalWithoutServer, ReportsTheServiceAsNotRespondingAndRecoversOnceItIsBack) {
    auto hal = AudioHal::create();
    // Held by pointer so that the override can be lifted in the middle of the test while the same
    // AudioHal lives on.
    auto noServer = std::make_unique<PulseServerOverride>("unix:/nonexistent/quelvox-test/pulse/native");

    const auto connected = hal->connectToServer();
    ASSERT_FALSE(connected.ok());
    EXPECT_EQ(connected.error().kind, AudioHalError::Kind::serviceNotResponding);
    // Refused at once, not given up on after the time-out.
    EXPECT_NE(connected.error().pulseError, PA_ERR_TIMEOUT);
    EXPECT_EQ(connected.error().description(),
              QStringLiteral("The sound server isn’t responding. Try again, or restart your "
                             "session."));
    EXPECT_EQ(hal->inputSources().error().kind, AudioHalError::Kind::serviceNotResponding);
    EXPECT_EQ(hal->defaultInputSource().error().kind, AudioHalError::Kind::serviceNotResponding);
    // Neither the index nor the empty handlers of the next call matter here: the missing
    // connection has to be reported ahead of any complaint about the source.
    EXPECT_EQ(hal->setSourceVolume(0, 0.5F).error().kind, AudioHalError::Kind::serviceNotResponding);
    EXPECT_EQ(hal->openRecordStream(QStringLiteral("mic"), {}).error().kind, AudioHalError::Kind::serviceNotResponding);

    noServer.reset();
    // "Try again" works: the next request connects afresh.
    const auto retried = hal->inputSources();
    ASSERT_TRUE(retried.ok()) << retried.error().description().toStdString();
    EXPECT_TRUE(containsUid(retried.value(), QStringLiteral("mic")));
}

TEST(AudioHalLosingTheServer, EndsStreamsAsServiceLostAndTheNextRequestConnectsToTheNewServer) {
    // The order of declarations matters, as destruction runs backwards: the stream closes before
    // its AudioHal, then the override ends, the server stops, and its directory is deleted last.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrivateServer server(dir);
    ASSERT_TRUE(server.start());
    PulseServerOverride useIt(server.address());

    auto hal = AudioHal::create();
    int sourceChanges = 0;
    int defaultChanges = 0;
    QObject::connect(hal.get(), &AudioHal::sourcesChanged, [&] { ++sourceChanges; });
    QObject::connect(hal.get(), &AudioHal::defaultSourceChanged, [&] { ++defaultChanges; });
    Capture capture;
    std::vector<AudioStreamEvent> events;
    // No connectToServer() call comes first, so opening the stream has to make the connection
    // itself.
    auto opened = hal->openRecordStream(QStringLiteral("privmic"), capture.handlers(&events));
    ASSERT_TRUE(opened.ok()) << opened.error().description().toStdString();
    ASSERT_TRUE(opened.value()->start().ok());
    ASSERT_TRUE(eventually([&] { return capture.blocks > 0; }));

    server.stop();
    ASSERT_TRUE(eventually([&] { return !events.empty(); }));
    // The source vanished along with its server, yet the stream must report the lost service, and
    // just once, rather than a lost device.
    EXPECT_EQ(events, std::vector<AudioStreamEvent>{AudioStreamEvent::serviceLost});
    // Listeners learn that what they know is stale, and re-read.
    ASSERT_TRUE(eventually([&] { return sourceChanges > 0 && defaultChanges > 0; }));
    EXPECT_EQ(hal->inputSources().error().kind, AudioHalError::Kind::serviceNotResponding);
    // The old stream also blames the service, unlike a stream whose source was unplugged, which
    // answers noSuchSource.
    EXPECT_EQ(opened.value()->start().error().kind, AudioHalError::Kind::serviceNotResponding);

    // The restarted server listens on the same socket path, so the override still holds and the
    // same AudioHal can reach it.
    ASSERT_TRUE(server.start());
    const auto sources = hal->inputSources();
    ASSERT_TRUE(sources.ok()) << sources.error().description().toStdString();
    EXPECT_TRUE(containsUid(sources.value(), QStringLiteral("privmic")));
    // The new connection is watched too.
    const int before = sourceChanges;
    // Nothing unloads this module explicitly. It is based on the private server's own sink and
    // goes when that server is stopped.
    pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"), QStringLiteral("master=out.monitor"),
           QStringLiteral("source_name=privmic2")});
    EXPECT_TRUE(eventually([&] { return sourceChanges > before; }));
}
