/*
 * Implements the audio interface over plain containers that a test fills and inspects. Requests
 * look sources up by id or uid and return either the stored data or an error the test has planted.
 * Opened streams enter themselves in a registry shared with the fake, which is how delivered
 * samples and unplugging reach them. The registry's mutex guards the stream list and each stream's
 * started, ended and delivery state; the source list and the planted errors have no lock. Blocks
 * are handed over synchronously under that mutex, while end events are queued to a Qt event loop.
 */
#pragma once

#include "platform/audio/AudioHal.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// A sound server in memory, for the rules of the audio code that the real server cannot be made to
// show on cue: a source that refuses to start, one whose volume cannot be read, a server that stops
// answering mid-way. Sources are whatever the test lists; blocks reach a stream only when the test
// delivers them, on the test's thread. Signals are emitted when the test says so.
class FakeAudioHal final : public AudioHal {
public:
    FakeAudioHal() : m_registry(std::make_shared<Registry>()) {}

    // --- What the server holds; tests edit it directly.
    std::vector<AudioSource> sources;
    std::optional<std::uint32_t> defaultSourceId;
    // Every request fails with this while set.
    std::optional<AudioHalError> failure;
    // The three maps plant an error for one source id at one step. Start failures are copied into
    // a stream when it opens, so an entry added later does not affect streams already open.
    std::map<std::uint32_t, AudioHalError> openFailures;
    std::map<std::uint32_t, AudioHalError> startFailures;
    std::map<std::uint32_t, AudioHalError> volumeFailures;

    // --- What the callers did.
    std::vector<std::pair<std::uint32_t, float>> volumeWrites;
    // Only opens that succeed are recorded, in call order and with repeats; an open refused by a
    // planted error leaves no entry.
    std::vector<std::uint32_t> openedSources;

    // The reference points into the vector, so use it before the next source is added or removed,
    // either of which may invalidate it. Ids are not checked for duplicates, and lookups return
    // the first match.
    AudioSource& addSource(std::uint32_t id, const QString& uid, const QString& name, bool builtIn = false,
                           std::uint32_t rate = 16000, std::uint32_t channels = 1) {
        AudioSource source;
        source.id = id;
        source.uid = uid;
        source.name = name;
        source.isBuiltIn = builtIn;
        source.bus = builtIn ? QStringLiteral("pci") : QStringLiteral("usb");
        source.sampleRate = rate;
        source.channels = channels;
        source.volume = 1.0F;
        sources.push_back(source);
        return sources.back();
    }

    // Unplugs the source: its streams end with deviceLost, as the server's do.
    void removeSource(std::uint32_t id) {
        sources.erase(std::remove_if(sources.begin(), sources.end(), [id](const AudioSource& s) { return s.id == id; }),
                      sources.end());
        // The source is already gone from the list here, so a new open fails with noSuchSource.
        // Existing streams keep their registry entry until they are destroyed, and thus still
        // count as open.
        std::lock_guard lock(m_registry->mutex);
        for (Stream* stream : m_registry->streams) {
            if (stream->m_sourceId == id) {
                stream->endLocked(AudioStreamEvent::deviceLost);
            }
        }
    }

    // Hands one stretch of interleaved samples to the started streams on the source, in blocks of at
    // most AudioBlock::kMaxFrames as the real server does; returns how many streams took it.
    int deliver(std::uint32_t sourceId, const std::vector<float>& interleaved) {
        std::lock_guard lock(m_registry->mutex);
        int taken = 0;
        for (Stream* stream : m_registry->streams) {
            if (stream->m_sourceId == sourceId && stream->m_started) {
                // The handler runs with the registry mutex held. It must not start, stop, query,
                // open or close a stream, since those take the same non-recursive mutex.
                stream->deliverLocked(interleaved);
                ++taken;
            }
        }
        return taken;
    }

    // The delivery of the open streams on the source, oldest first.
    std::vector<AudioRecordStream::Delivery> deliveries(std::uint32_t sourceId) const {
        std::lock_guard lock(m_registry->mutex);
        std::vector<AudioRecordStream::Delivery> found;
        for (const Stream* stream : m_registry->streams) {
            if (stream->m_sourceId == sourceId) {
                found.push_back(stream->m_delivery);
            }
        }
        return found;
    }
    int openStreamCount(std::uint32_t sourceId) const {
        std::lock_guard lock(m_registry->mutex);
        // Counts streams that exist, whether started, stopped or ended by unplugging; only
        // destroying a stream lowers the number.
        return static_cast<int>(std::count_if(m_registry->streams.begin(), m_registry->streams.end(),
                                              [&](const Stream* s) { return s->m_sourceId == sourceId; }));
    }
    int startedStreamCount(std::uint32_t sourceId) const {
        std::lock_guard lock(m_registry->mutex);
        return static_cast<int>(
            std::count_if(m_registry->streams.begin(), m_registry->streams.end(),
                          [&](const Stream* s) { return s->m_sourceId == sourceId && s->m_started; }));
    }

    // --- AudioHal
    AudioHalResult<void> connectToServer() override {
        if (failure) {
            return *failure;
        }
        return {};
    }
    AudioHalResult<std::vector<AudioSource>> inputSources() override {
        if (failure) {
            return *failure;
        }
        std::vector<AudioSource> microphones;
        std::copy_if(sources.begin(), sources.end(), std::back_inserter(microphones),
                     [](const AudioSource& s) { return !s.isMonitor; });
        return microphones;
    }
    AudioHalResult<std::optional<AudioSource>> defaultInputSource() override {
        if (failure) {
            return *failure;
        }
        // A default id that matches no source, or that names a monitor, gives a successful but
        // empty result rather than an error.
        const AudioSource* found = defaultSourceId ? find(*defaultSourceId) : nullptr;
        if (found == nullptr || found->isMonitor) {
            return std::optional<AudioSource>();
        }
        return std::optional<AudioSource>(*found);
    }
    AudioHalResult<AudioSource> sourceById(std::uint32_t id) override {
        if (failure) {
            return *failure;
        }
        // Monitors can be found by id and by uid, although the input list leaves them out.
        if (const AudioSource* found = find(id)) {
            return *found;
        }
        return noSuchSource();
    }
    AudioHalResult<AudioSource> sourceByUid(const QString& uid) override {
        if (failure) {
            return *failure;
        }
        for (const AudioSource& source : sources) {
            if (source.uid == uid) {
                return source;
            }
        }
        return noSuchSource();
    }
    AudioHalResult<float> sourceVolume(std::uint32_t id) override {
        if (failure) {
            return *failure;
        }
        // Looked up before the source itself, so a planted error is returned even for an id that
        // is not in the list. It affects reads only; writing the volume still works.
        if (const auto refused = volumeFailures.find(id); refused != volumeFailures.end()) {
            return refused->second;
        }
        if (const AudioSource* found = find(id)) {
            return found->volume;
        }
        return noSuchSource();
    }
    AudioHalResult<void> setSourceVolume(std::uint32_t id, float volume) override {
        if (failure) {
            return *failure;
        }
        AudioSource* found = find(id);
        if (found == nullptr) {
            return noSuchSource();
        }
        // Recorded only once the source is found, so refused writes do not appear. The value is
        // stored as given, without clamping.
        volumeWrites.emplace_back(id, volume);
        found->volume = volume;
        return {};
    }
    AudioHalResult<std::unique_ptr<AudioRecordStream>> openRecordStream(std::uint32_t sourceId,
                                                                        AudioRecordStreamHandlers handlers) override {
        if (failure) {
            return *failure;
        }
        const AudioSource* found = find(sourceId);
        if (found == nullptr) {
            return noSuchSource();
        }
        // Checked after the lookup, so an unknown id gives noSuchSource even when an open failure
        // is planted for it.
        if (const auto refused = openFailures.find(sourceId); refused != openFailures.end()) {
            return refused->second;
        }
        openedSources.push_back(sourceId);
        std::optional<AudioHalError> startFailure;
        if (const auto refused = startFailures.find(sourceId); refused != startFailures.end()) {
            startFailure = refused->second;
        }
        // The stream copies what it needs from the source, so later edits to the list, such as a
        // new sample rate, do not reach streams already open.
        return std::unique_ptr<AudioRecordStream>(new Stream(m_registry, *found, std::move(handlers), startFailure));
    }
    AudioHalResult<std::unique_ptr<AudioRecordStream>> openRecordStream(const QString& sourceUid,
                                                                        AudioRecordStreamHandlers handlers) override {
        const auto source = sourceByUid(sourceUid);
        if (!source) {
            return source.error();
        }
        // Resolves the uid once and continues by id, so failures planted by id apply to both ways
        // of opening.
        return openRecordStream(source.value().id, std::move(handlers));
    }

private:
    class Stream;
    // Held by shared pointer from the fake and from each stream, so a stream destroyed after the
    // fake can still lock the mutex and remove itself. The stream pointers do not own; callers own
    // the streams.
    struct Registry {
        mutable std::mutex mutex;
        std::vector<Stream*> streams;
    };

    // Goes from opened to started and back through start and stop. Unplugging the source ends it
    // for good: a later start is refused even if a source with the same id is added again.
    class Stream final : public AudioRecordStream {
    public:
        Stream(std::shared_ptr<Registry> registry, const AudioSource& source, AudioRecordStreamHandlers handlers,
               std::optional<AudioHalError> startFailure)
            : m_registry(std::move(registry)),
              m_sourceId(source.id),
              m_sourceUid(source.uid),
              m_rate(source.sampleRate),
              m_channels(source.channels),
              m_handlers(std::move(handlers)),
              m_context(m_handlers.eventContext != nullptr ? m_handlers.eventContext : QCoreApplication::instance()),
              m_startFailure(std::move(startFailure)) {
            std::lock_guard lock(m_registry->mutex);
            m_registry->streams.push_back(this);
        }
        ~Stream() override {
            std::lock_guard lock(m_registry->mutex);
            auto& streams = m_registry->streams;
            streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
            *m_alive = false;
        }

        std::uint32_t sourceId() const override { return m_sourceId; }
        QString sourceUid() const override { return m_sourceUid; }
        std::uint32_t sampleRate() const override { return m_rate; }
        std::uint32_t channels() const override { return m_channels; }
        AudioHalResult<void> start() override {
            std::lock_guard lock(m_registry->mutex);
            // The planted error is never cleared, so each start on this stream fails, and it takes
            // precedence over the ended state.
            if (m_startFailure) {
                return *m_startFailure;
            }
            if (m_ended) {
                return AudioHalError{AudioHalError::Kind::noSuchSource, 0};
            }
            m_started = true;
            return {};
        }
        AudioHalResult<void> stop() override {
            std::lock_guard lock(m_registry->mutex);
            m_started = false;
            return {};
        }
        bool isStarted() const override {
            std::lock_guard lock(m_registry->mutex);
            return m_started;
        }
        void setDelivery(Delivery delivery) override {
            std::lock_guard lock(m_registry->mutex);
            m_delivery = delivery;
        }
        Delivery delivery() const override {
            std::lock_guard lock(m_registry->mutex);
            return m_delivery;
        }

    private:
        friend class FakeAudioHal;

        // The caller holds the registry mutex. The channel count must not be zero, and onBlock
        // must be set. Integer division drops an incomplete last frame: 7 samples on 2 channels
        // make 3 frames, and the seventh sample is not delivered. With no whole frame the handler
        // is not called, though the stream still counts as having taken the delivery.
        void deliverLocked(const std::vector<float>& interleaved) {
            std::size_t frames = interleaved.size() / m_channels;
            const float* samples = interleaved.data();
            while (frames > 0) {
                AudioBlock block;
                // Points into the test's own vector without copying, so the samples are valid only
                // as long as that vector is, and a handler that keeps them must copy.
                block.samples = samples;
                block.channels = m_channels;
                block.frames = static_cast<std::uint32_t>(std::min<std::size_t>(frames, AudioBlock::kMaxFrames));
                m_handlers.onBlock(block);
                frames -= block.frames;
                // Advances by samples, not frames: a block of 100 stereo frames moves the pointer
                // by 200.
                samples += std::size_t{block.frames} * m_channels;
            }
        }
        // The caller holds the registry mutex. The state changes at once, but the handler runs
        // only when the context's thread processes its events, so a test must run the event loop
        // to see it. Queuing also means the handler runs after the mutex is released, and may use
        // the stream.
        void endLocked(AudioStreamEvent event) {
            m_ended = true;
            m_started = false;
            QMetaObject::invokeMethod(
                m_context,
                [alive = m_alive, handler = m_handlers.onEvent, event] {
                    if (*alive && handler) {
                        handler(event);
                    }
                },
                Qt::QueuedConnection);
        }

        std::shared_ptr<Registry> m_registry;
        std::uint32_t m_sourceId;
        QString m_sourceUid;
        std::uint32_t m_rate;
        std::uint32_t m_channels;
        AudioRecordStreamHandlers m_handlers;
        // Not owned. It is the handlers' own event context or, when that is null, the application
        // object as it was when the stream opened.
        QObject* m_context;
        std::optional<AudioHalError> m_startFailure;
        // Shared with events on their way, so that one arriving after the close finds nobody.
        std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
        bool m_started = false;
        bool m_ended = false;
        Delivery m_delivery = Delivery::prompt;
    };

    static AudioHalError noSuchSource() { return AudioHalError{AudioHalError::Kind::noSuchSource, 0}; }

    // Returns null for an unknown id. The pointer goes into the vector and is good only until the
    // list is changed.
    AudioSource* find(std::uint32_t id) {
        const auto found =
            std::find_if(sources.begin(), sources.end(), [id](const AudioSource& s) { return s.id == id; });
        return found == sources.end() ? nullptr : &*found;
    }

    std::shared_ptr<Registry> m_registry;
};
