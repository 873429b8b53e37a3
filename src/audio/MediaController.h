#pragma once

#include "audio/CueUnmuteHook.h"
#include "audio/OutputMuteHook.h"
#include "platform/base/CancellationToken.h"
#include "platform/base/NameListFile.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class Clock;
class OutputMute;
class UserDefaults;

// Mutes the default output while a dictation records, so that other applications' sound neither
// reaches the microphone nor distracts the speaker, and unmutes it "audioResumptionDelay" seconds after
// the recording stops. It only ever undoes its own mute: an output the user had muted stays muted, and
// a recording that starts before the unmute of the previous one keeps the output muted throughout.
//
// It is also what the cue player calls to open the output for the stop and cancel cues.
//
// A mute lasts longer than the process may: a crash or a kill in the middle of a dictation would leave
// the output muted for good, and the next run would take that mute for the user's own. So each output
// is written down by its name (the default may change meanwhile) in a small file before it is muted, and
// crossed off once it is unmuted; the next start unmutes whatever the file still names. An output the
// user had muted is never muted by us, so never written down, and stays as the user left it.
//
// Main thread only, like the delayed unmute it runs.
class MediaController : public QObject, public CueUnmuteHook {
    Q_OBJECT
    Q_PROPERTY(
        bool isSystemMuteEnabled READ isSystemMuteEnabled WRITE setSystemMuteEnabled NOTIFY isSystemMuteEnabledChanged)
    Q_PROPERTY(double audioResumptionDelay READ audioResumptionDelay WRITE setAudioResumptionDelay NOTIFY
                   audioResumptionDelayChanged)

public:
    static constexpr const char* kSystemMuteEnabledKey = "isSystemMuteEnabled";
    static constexpr const char* kAudioResumptionDelayKey = "audioResumptionDelay";
    // Seconds: lets the stop cue finish and the room quieten before other sound returns.
    static constexpr double kDefaultAudioResumptionDelay = 0.5;
    // In the data folder, beside the history: it must outlive a crash and a restart of the machine,
    // which resets nothing of the sound server's stored mute.
    static constexpr const char* kMutedOutputsFileName = ".outputs-muted-while-recording";

    // `mutedOutputsFile`: where the outputs muted and not yet restored are written down.
    MediaController(OutputMute& output, UserDefaults& defaults, Clock& clock, const QString& mutedOutputsFile,
                    QObject* parent = nullptr);
    ~MediaController() override;

    // The process's controller, of the default output, on the system clock and the standard defaults.
    static MediaController& shared();

    bool isSystemMuteEnabled() const override { return m_isSystemMuteEnabled; }
    void setSystemMuteEnabled(bool enabled);
    // Seconds; zero or less unmutes at once.
    double audioResumptionDelay() const { return m_audioResumptionDelay; }
    void setAudioResumptionDelay(double seconds);

    // Once recording has started. Whether the output is muted afterwards (by us or by the user).
    QCoro::Task<bool> muteSystemAudio();
    // When recording stops; returns once the delayed unmute has run or been skipped.
    QCoro::Task<> unmuteSystemAudio();
    // Right before the stop or cancel cue: unmutes at once so the cue is heard, but only an output this
    // controller muted. The delayed unmute still follows and finds nothing left to do.
    void unmuteForCue() override;
    // Unmutes every output written down as muted by us and still muted, and forgets those dealt with:
    // at start, the mutes of a run that ended without restoring them; at quit, a mute under way. An
    // output that is gone (unplugged) stays written down, as the server mutes it again when it returns.
    void restoreOutputsLeftMuted();

    // What the recorder drives.
    OutputMuteHook& outputMuteHook() { return m_hook; }

Q_SIGNALS:
    void isSystemMuteEnabledChanged();
    void audioResumptionDelayChanged();

private:
    class RecorderHook final : public OutputMuteHook {
    public:
        explicit RecorderHook(MediaController& controller) : m_controller(controller) {}
        QCoro::Task<> muteSystemAudio() override;
        QCoro::Task<> unmuteSystemAudio() override;

    private:
        MediaController& m_controller;
    };

    void reloadSettings();
    // Before a mute; false when it could not be written down (and then nothing is).
    bool writeDown(const QString& sinkName);
    // The outputs written down, but `except` (our own mute under way): unmuted where still muted.
    void restoreWrittenDownOutputs(const QString& except);
    // Unmutes our muted output; crosses it off once it is no longer muted.
    bool restoreOutput(const QString& sinkName);

    OutputMute& m_output;
    UserDefaults& m_defaults;
    Clock& m_clock;
    RecorderHook m_hook{*this};

    bool m_isSystemMuteEnabled = true;
    double m_audioResumptionDelay = kDefaultAudioResumptionDelay;
    NameListFile m_mutedOutputs;
    QString m_mutedSink;                          // the output of m_didMuteAudio, by name
    bool m_didMuteAudio = false;                  // we muted it and have not restored it yet
    bool m_wasAudioMutedBeforeRecording = false;  // the user had muted it; it stays so
    std::uint64_t m_muteGeneration = 0;           // an unmute acts only if no mute came after it
    std::optional<CancellationToken> m_unmuteTask;
};
