#pragma once

#include "recognition/TranscriptionModel.h"
#include "recognition/WhisperContext.h"

#include <QString>

#include <functional>
#include <optional>

class Clock;
class UserDefaults;

// The user-defaults keys of the guard. The three notice keys are what the models page reads to tell
// the user about a switch.
namespace PerformanceGuardKeys {
inline const QString autoSwitchDisabled = QStringLiteral("PerformanceAutoSwitchDisabled");
inline const QString autoSwitched = QStringLiteral("AutoSwitchedToAppleSpeech");
inline const QString previousModelName = QStringLiteral("AutoSwitchPreviousModelName");
inline const QString switchElapsedSeconds = QStringLiteral("AutoSwitchElapsedSeconds");
inline const QString switchDate = QStringLiteral("AutoSwitchDate");
inline const QString strikeCount = QStringLiteral("PerformanceGuardStrikeCount");
inline const QString lastStrikeDate = QStringLiteral("PerformanceGuardLastStrikeDate");
inline const QString testSeconds = QStringLiteral("PerformanceGuardTestSeconds");
}  // namespace PerformanceGuardKeys

// Watches how long local (whisper.cpp) transcriptions take. Slow local runs go to a diagnostics file;
// runs too slow for their audio count as strikes, and a second strike within ten minutes of the first
// tells the caller to move the user to the system speech engine (or, where that engine cannot serve
// the user, that nothing faster exists). The switch is remembered in user defaults, which disarms the
// guard until the user picks a local model again.
//
// The dictation controller's three calls are virtual so that its tests can script a verdict.
// Main thread only: the strike keys and the log file are read, changed and written without locks.
class TranscriptionPerformanceGuard {
public:
    struct Decision {
        enum class Kind {
            switchToAppleSpeech,  // second strike, and the system speech engine can take over
            slowWithoutFallback,  // second (or later) strike, and there is nothing to switch to
            strikeRecorded,       // a slow run counted, not yet enough to act
            noAction,
        };
        Kind kind = Kind::noAction;
        double elapsed = 0;  // seconds; every kind but noAction
        int strike = 0;      // the new strike number; strikeRecorded only

        static Decision switchToAppleSpeech(double elapsed) { return {Kind::switchToAppleSpeech, elapsed, 0}; }
        static Decision slowWithoutFallback(double elapsed) { return {Kind::slowWithoutFallback, elapsed, 0}; }
        static Decision strikeRecorded(double elapsed, int strike) { return {Kind::strikeRecorded, elapsed, strike}; }
        static Decision noAction() { return {}; }

        friend bool operator==(const Decision&, const Decision&) = default;
    };

    // `systemSpeechUsable` answers, at each verdict, whether the system speech engine could serve this
    // user now: its model installed and the selected language one it speaks. Only then is there anything
    // faster to switch to. `phasesSummary` gives the slow-run log the phase timings of the latest
    // whisper.cpp run.
    TranscriptionPerformanceGuard(UserDefaults& defaults, Clock& clock, QString slowRunLogPath,
                                  std::function<bool()> systemSpeechUsable,
                                  std::function<QString()> phasesSummary = &WhisperContext::lastPhasesSummary);

    virtual ~TranscriptionPerformanceGuard() = default;

    // The process's guard, on the standard defaults, the system clock and defaultSlowRunLogPath().
    static TranscriptionPerformanceGuard& shared();
    // $XDG_DATA_HOME/com.quelvox.app/slow-runs.log
    static QString defaultSlowRunLogPath();

    // Judges one finished run: `elapsed` is its processing time and `audioDuration` the recording's
    // length, both in seconds. Writes the slow-run log and the strike keys as a side effect.
    virtual Decision evaluate(double elapsed, double audioDuration, bool wasColdLoad, bool afterIdle,
                              const TranscriptionModel& model);
    // Records a switch away from `from`; call on switchToAppleSpeech before making the system speech
    // model the default.
    virtual void commitSwitch(const TranscriptionModel& from, double elapsed);
    // Judge again; call when the user picks a local model, before it becomes the default.
    void rearm();
    // The user dismissed the switch notice and keeps the system speech engine.
    void acknowledgeSwitch();

    bool isArmed() const;
    // The catalogue's system speech model while that engine can serve the user, else none.
    virtual std::optional<TranscriptionModel> appleSpeechModel() const;

private:
    std::optional<double> testThreshold() const;
    void recordSlowRun(double elapsed, double audio, bool cold, bool afterIdle, const TranscriptionModel& model);

    UserDefaults& m_defaults;
    Clock& m_clock;
    const QString m_slowRunLogPath;
    std::function<bool()> m_systemSpeechUsable;
    std::function<QString()> m_phasesSummary;
};
