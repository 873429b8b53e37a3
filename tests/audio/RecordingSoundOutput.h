#pragma once

#include "audio/CueUnmuteHook.h"
#include "platform/audio/SoundOutput.h"
#include "platform/audio/SoundPlayer.h"

#include <QFileInfo>
#include <QSet>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

// What the sound manager did to its players and to the output's mute, in order, so tests can check what
// played, how loud, and what came first (the unmute before a cue).
struct SoundJournal {
    struct Event {
        enum class Kind { created, prepared, started, stopped, unmuted };
        Kind kind;
        QString path;  // empty for unmuted
        float volume = 0.0F;
        int loops = 0;
        SoundOutput::Latency latency = SoundOutput::Latency::prompt;  // as created
    };

    std::vector<Event> events;

    void clear() { events.clear(); }

    std::vector<Event> of(Event::Kind kind) const {
        std::vector<Event> found;
        std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                     [kind](const Event& event) { return event.kind == kind; });
        return found;
    }
    // The paths started, in order.
    std::vector<QString> started() const {
        std::vector<QString> paths;
        for (const Event& event : of(Event::Kind::started)) {
            paths.push_back(event.path);
        }
        return paths;
    }
    std::size_t count(Event::Kind kind, const QString& path) const {
        return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [&](const Event& event) {
            return event.kind == kind && event.path == path;
        }));
    }
};

// A player that plays nothing: it tracks its own state as a real one would and notes each start and stop.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    RecordingSoundPlayer(SoundJournal& journal, QString path, std::vector<RecordingSoundPlayer*>& registry)
        : m_journal(journal), m_path(std::move(path)), m_registry(registry) {
        m_registry.push_back(this);
    }
    ~RecordingSoundPlayer() override { std::erase(m_registry, this); }
    RecordingSoundPlayer(const RecordingSoundPlayer&) = delete;
    RecordingSoundPlayer& operator=(const RecordingSoundPlayer&) = delete;

    AudioHalResult<void> prepareToPlay() override {
        m_journal.events.push_back({SoundJournal::Event::Kind::prepared, m_path, m_volume, m_loops});
        return {};
    }
    // A start while playing is ignored, as by the real player; a restart goes through rewind().
    AudioHalResult<void> play() override {
        if (!m_playing) {
            m_playing = true;
            m_journal.events.push_back({SoundJournal::Event::Kind::started, m_path, m_volume, m_loops});
        }
        return {};
    }
    void stop() override {
        m_playing = false;
        m_journal.events.push_back({SoundJournal::Event::Kind::stopped, m_path, m_volume, m_loops});
    }
    void rewind() override {
        if (m_playing) {
            m_journal.events.push_back({SoundJournal::Event::Kind::started, m_path, m_volume, m_loops});
        }
    }
    bool isPlaying() const override { return m_playing; }
    void pause() override { m_playing = false; }
    double currentTime() const override { return 0.0; }
    void setCurrentTime(double /*seconds*/) override {}
    void setVolume(float volume) override { m_volume = volume; }
    float volume() const override { return m_volume; }
    void setNumberOfLoops(int loops) override { m_loops = loops; }
    int numberOfLoops() const override { return m_loops; }
    double duration() const override { return 0.1; }

    // The sound has played out.
    void finish() { m_playing = false; }

private:
    SoundJournal& m_journal;
    const QString m_path;
    std::vector<RecordingSoundPlayer*>& m_registry;
    float m_volume = 1.0F;
    int m_loops = 0;
    bool m_playing = false;
};

// Makes recording players for files that exist (resources included) and refuses the paths a test marks as
// undecodable.
class RecordingSoundOutput final : public SoundOutput {
public:
    explicit RecordingSoundOutput(SoundJournal& journal) : m_journal(journal) {}

    PlayerResult createPlayer(const QString& path, Latency latency) override {
        if (!QFileInfo(path).isFile()) {
            return SoundFileError{SoundFileError::Kind::unreadable, QStringLiteral("no such file")};
        }
        if (m_undecodable.contains(path)) {
            return SoundFileError{SoundFileError::Kind::notAudio, QStringLiteral("marked undecodable")};
        }
        m_journal.events.push_back({SoundJournal::Event::Kind::created, path, 1.0F, 0, latency});
        return std::unique_ptr<SoundPlayer>(std::make_unique<RecordingSoundPlayer>(m_journal, path, m_players));
    }

    void markUndecodable(const QString& path) { m_undecodable.insert(path); }
    void allowDecoding(const QString& path) { m_undecodable.remove(path); }
    // Every sound that was playing has played out (looping ones too, as if stopped by the server).
    void finishAll() {
        for (RecordingSoundPlayer* player : m_players) {
            player->finish();
        }
    }

private:
    SoundJournal& m_journal;
    QSet<QString> m_undecodable;
    std::vector<RecordingSoundPlayer*> m_players;  // the live ones; the manager owns them
};

class RecordingCueUnmuteHook final : public CueUnmuteHook {
public:
    explicit RecordingCueUnmuteHook(SoundJournal& journal) : m_journal(journal) {}

    bool isSystemMuteEnabled() const override { return enabled; }
    void unmuteForCue() override { m_journal.events.push_back({SoundJournal::Event::Kind::unmuted, {}, 0.0F, 0}); }

    bool enabled = true;

private:
    SoundJournal& m_journal;
};
