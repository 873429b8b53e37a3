#pragma once

#include "audio/SoundImportError.h"
#include "audio/SoundTheme.h"
#include "platform/base/Clock.h"
#include "platform/base/Result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

class CueUnmuteHook;
class NotificationManager;
class SoundOutput;
class SoundPlayer;
class UserDefaults;

// Plays the dictation cues: the start cue when a dictation begins, the stop cue when recognition starts and the
// cancel cue when a dictation is cancelled, in the user's theme or per-cue choice, at the user's volume. Imports
// and deletes the user's own short sounds.
//
// Sound keys name every cue sound:
//   "bundled:<name>"   a sound shipped with the program, the resource ":/sounds/<name>.wav" (else ".mp3")
//   "custom:<file>"    an imported sound, <file> in the custom sounds folder; only the file-name part of
//                      <file> is ever used, so a stored key cannot point outside the folder
//   anything else      a desktop sound by name ("Tink", "Pop", ...): our stand-ins ":/sounds/system/<Name>.wav"
//
// A late first cue is the failure this class exists to avoid: players are made and prepared ahead and cached by
// key, the audio path is primed silently at start and after every wake, and a silent looping player keeps the
// output running while a dictation is under way.
//
// Main thread only.
class SoundManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSoundEnabled READ isSoundEnabled WRITE setSoundEnabled NOTIFY isSoundEnabledChanged)
    Q_PROPERTY(QString startSoundName READ startSoundName WRITE setStartSoundName NOTIFY startSoundNameChanged)
    Q_PROPERTY(QString stopSoundName READ stopSoundName WRITE setStopSoundName NOTIFY stopSoundNameChanged)
    Q_PROPERTY(QString cancelSoundName READ cancelSoundName WRITE setCancelSoundName NOTIFY cancelSoundNameChanged)
    Q_PROPERTY(float soundVolume READ soundVolume WRITE setSoundVolume NOTIFY soundVolumeChanged)
    Q_PROPERTY(QStringList customSoundNames READ customSoundNames NOTIFY customSoundNamesChanged)

public:
    static constexpr const char* kSoundEnabledKey = "isSoundEnabled";
    static constexpr const char* kSoundThemeKey = "soundTheme";
    static constexpr const char* kStartSoundKey = "startSoundName";
    static constexpr const char* kStopSoundKey = "stopSoundName";
    static constexpr const char* kCancelSoundKey = "cancelSoundName";
    static constexpr const char* kSoundVolumeKey = "soundVolume";
    static constexpr const char* kCustomSoundNamesKey = "customSoundNames";

    static constexpr const char* kBundledPrefix = "bundled:";
    static constexpr const char* kCustomPrefix = "custom:";

    // Where each cue falls back to when its custom sound is deleted, or its sound cannot play: the Taps theme.
    static constexpr const char* kDefaultStartSound = "bundled:tap-hi";
    static constexpr const char* kDefaultStopSound = "bundled:tap-lo";
    static constexpr const char* kDefaultCancelSound = "bundled:computer-1";

    // The pipeline can report the start of recognition twice for one dictation (a retry racing the stop);
    // one stop cue is enough.
    static constexpr double kSoundDebounceInterval = 0.3;
    // A cue longer than this would still be playing when the user starts speaking.
    static constexpr double kMaxCustomSoundSeconds = 3.0;

    // Reads the stored settings, drops custom sounds whose files are gone, prepares the three cue players,
    // primes the output and, with cues on, starts the silent keep-alive.
    SoundManager(UserDefaults& defaults, Clock& clock, SoundOutput& output, NotificationManager& notes,
                 QString customSoundsFolder, QObject* parent = nullptr);
    ~SoundManager() override;

    // The process's manager: standard defaults, system clock, PulseAudio output, the app's status notes, the
    // custom sounds folder under the user's data folder.
    static SoundManager& shared();
    // $XDG_DATA_HOME/Quelvox/CustomSounds
    static QString defaultCustomSoundsFolder();

    // The output-mute controller's side of the stop and cancel cues; none() until it is wired. The hook must
    // outlive this manager.
    void setCueUnmuteHook(CueUnmuteHook& hook);

    bool isSoundEnabled() const { return m_isSoundEnabled; }
    void setSoundEnabled(bool enabled);
    SoundTheme selectedTheme() const { return m_selectedTheme; }
    // Stores the theme and, unless it is custom, makes its three sounds the cues; then prepares the cue players.
    void setSelectedTheme(SoundTheme theme);
    QString startSoundName() const { return m_startSoundName; }
    void setStartSoundName(const QString& key);
    QString stopSoundName() const { return m_stopSoundName; }
    void setStopSoundName(const QString& key);
    QString cancelSoundName() const { return m_cancelSoundName; }
    void setCancelSoundName(const QString& key);
    // Linear gain 0…1 of every cue; values outside are clamped.
    float soundVolume() const { return m_soundVolume; }
    void setSoundVolume(float volume);
    // The "custom:" keys of the imported sounds, in import order.
    QStringList customSoundNames() const { return m_customSoundNames; }
    QString customSoundsFolder() const { return m_customSoundsFolder; }

    void playStartSound();
    void playStopSound();
    void playEscSound();
    // The settings page's preview: plays whatever the on/off switch says.
    void playPreview(const QString& key);
    void startOutputKeepAlive();
    void stopOutputKeepAlive();
    void preloadCurrentThemeSounds();
    // After the user picked one cue's sound: the first theme whose three sounds are exactly the current cues,
    // else custom.
    void syncThemeFromSelections();
    // The start, stop and cancel cues' keys.
    SoundTriple cues() const;
    // The theme to show as chosen, wherever one is shown: the selected theme while its three sounds are the
    // cues (or it is custom), else the theme whose sounds they are, else custom. The stored theme and cues
    // can disagree (the theme is not applied at start, a settings file edited by hand), and a theme that
    // does not play must not read as chosen.
    SoundTheme playingTheme() const;

    // Copies an audio file of at most kMaxCustomSoundSeconds into the custom sounds folder under its own file
    // name, replacing an earlier import of that name only once the copy is complete. Shows the outcome as a
    // status note; gives the new key. No cue changes.
    Result<QString, SoundImportError> importCustomSound(const QString& sourcePath);
    // Deletes an imported sound given its "custom:" key; cues that used it fall back to their defaults. Other
    // keys are ignored.
    void deleteCustomSound(const QString& key);

    // What the settings show for a key: "bundled:kalimba-tone-start" is "Kalimba Tone Start", "custom:ding.aiff"
    // is "ding", a desktop sound name stays as it is.
    static QString displayName(const QString& key);

    // Call when the machine wakes from sleep: the output may have been reset, so it is primed again on the next
    // turn of the event loop.
    void handleSystemWake();

Q_SIGNALS:
    void isSoundEnabledChanged();
    void selectedThemeChanged();
    void startSoundNameChanged();
    void stopSoundNameChanged();
    void cancelSoundNameChanged();
    void soundVolumeChanged();
    void customSoundNamesChanged();

private:
    // The cached, prepared player of a bundled or custom key; none for desktop sound names and for files that
    // are missing or do not decode (nothing is cached then, so a later try may succeed).
    SoundPlayer* loadedPlayer(const QString& key);
    std::optional<QString> fileForKey(const QString& key) const;
    // The path of the custom key's file, when its file-name part is usable, whether or not the file exists.
    std::optional<QString> customSoundPath(const QString& key) const;
    SoundPlayer* systemSound(const QString& name);
    // Whether the key's sound started.
    bool play(const QString& key);
    // Plays a dictation's cue; one whose sound cannot play (a custom file gone, a name nothing provides)
    // plays the cue's default instead, so that a dictation never starts or ends unheard.
    void playCue(const QString& key, const char* defaultKey);
    bool startPlayer(SoundPlayer& player, const QString& key, float volume);
    void forceUnmuteForFeedback();
    void primeAudioSystem();
    void loadCustomSounds();
    void setCueKey(QString& member, const char* defaultsKey, const QString& key, void (SoundManager::*changed)());
    void publishCustomSoundNames(const QStringList& names);
    Result<void, SoundImportError> copyIntoCustomFolder(const QString& sourcePath, const QString& destination);

    UserDefaults& m_defaults;
    Clock& m_clock;
    SoundOutput& m_output;
    NotificationManager& m_notes;
    CueUnmuteHook* m_cueUnmuteHook;
    const QString m_customSoundsFolder;

    bool m_isSoundEnabled = true;
    SoundTheme m_selectedTheme = SoundTheme::taps;
    QString m_startSoundName;
    QString m_stopSoundName;
    QString m_cancelSoundName;
    float m_soundVolume = 1.0F;
    QStringList m_customSoundNames;

    std::optional<Clock::Instant> m_lastStopSoundTime;  // none: the distant past
    std::unique_ptr<SoundPlayer> m_keepAlivePlayer;
    std::map<QString, std::unique_ptr<SoundPlayer>> m_playerCache;
    std::map<QString, std::unique_ptr<SoundPlayer>> m_systemSounds;
};
