/*
 * Plays short sounds by key: the key is turned into a file, the file into a prepared player kept
 * in a map, and the player is given a volume, rewound and started. play() tries loadedPlayer()
 * with m_playerCache first, then systemSound() with m_systemSounds. The settings setters write the
 * defaults, then the member, and emit a signal only if the value differed. Import and deletion
 * must keep the folder, m_playerCache and the name list in step, because a cached player hides
 * what happened to its file. The keep-alive player stands outside both maps.
 */
#include "audio/SoundManager.h"

#include "audio/CueUnmuteHook.h"
#include "core/NotificationManager.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundOutput.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

QUELVOX_LOGGING_CATEGORY(lcSoundManager, "SoundManager")

namespace {

// The prefix tests and the key.mid() calls that strip a prefix both use these two strings, so the
// length cut off always matches the prefix tested.
const QString kBundled = QString::fromLatin1(SoundManager::kBundledPrefix);
const QString kCustom = QString::fromLatin1(SoundManager::kCustomPrefix);

// The silent loop that keeps the output running is the quietest of the bundled sounds, played at volume 0.
const QString kKeepAliveResource = QStringLiteral(":/sounds/tap-hi.wav");
// Priming plays a desktop sound and the stop cue silently, waking the sound server's path for both kinds.
const QString kPrimingSystemSound = QStringLiteral("Tink");
const QString kSystemSoundFolder = QStringLiteral(":/sounds/system/");

// Bounds the memory an import needs whatever the file's size: 150000 bytes are copied as 65536,
// 65536 and 18928.
constexpr qint64 kCopyChunkBytes = 64 * 1024;

// Only the last path component of a name, and never one that names a folder by itself: what remains of
// "../../etc/passwd" is "passwd", and ".." or "dir/" give nothing.
std::optional<QString> plainFileName(const QString& name) {
    const QString fileName = QFileInfo(name).fileName();
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")) {
        return std::nullopt;
    }
    return fileName;
}

// Title case for names shown in the settings: words are separated by whitespace; each begins in upper case
// and continues in lower case ("tap-HI" shows as "Tap Hi").
QString capitalizedWords(const QString& text) {
    // Hyphens do not separate words here; displayName() turns them into spaces before calling.
    // Several spaces in a row keep atWordStart true, so the next letter is still raised.
    QString result;
    result.reserve(text.size());
    bool atWordStart = true;
    for (const QChar character : text) {
        result.append(atWordStart ? character.toUpper() : character.toLower());
        atWordStart = character.isSpace();
    }
    return result;
}

}  // namespace

SoundManager::SoundManager(UserDefaults& defaults, Clock& clock, SoundOutput& output, NotificationManager& notes,
                           QString customSoundsFolder, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_clock(clock),
      m_output(output),
      m_notes(notes),
      m_cueUnmuteHook(&CueUnmuteHook::none()),
      m_customSoundsFolder(std::move(customSoundsFolder)) {
    // The settings are read straight into the members, not through the setters, so that loading
    // neither writes them back nor emits signals.
    m_isSoundEnabled = m_defaults.boolValue(QString::fromLatin1(kSoundEnabledKey), true);
    // The stored theme is only remembered here: the stored cues stay as they are, since the user may have
    // changed one after choosing the theme.
    m_selectedTheme = soundThemeFromRawValue(
        m_defaults.string(QString::fromLatin1(kSoundThemeKey), soundThemeRawValue(SoundTheme::taps)));
    m_startSoundName = m_defaults.string(QString::fromLatin1(kStartSoundKey), QString::fromLatin1(kDefaultStartSound));
    m_stopSoundName = m_defaults.string(QString::fromLatin1(kStopSoundKey), QString::fromLatin1(kDefaultStopSound));
    m_cancelSoundName =
        m_defaults.string(QString::fromLatin1(kCancelSoundKey), QString::fromLatin1(kDefaultCancelSound));
    // A stored 1.7 becomes 1.0 and -0.2 becomes 0.0. NaN has to be caught first, since std::clamp
    // would hand it back unchanged; infinities take the same way out and give full volume.
    const double volume = m_defaults.doubleValue(QString::fromLatin1(kSoundVolumeKey), 1.0);
    m_soundVolume = std::isfinite(volume) ? static_cast<float>(std::clamp(volume, 0.0, 1.0)) : 1.0F;

    // These steps need the cue names read above: preloading makes players for all three, and
    // priming then finds the stop cue's player already in the cache.
    loadCustomSounds();
    preloadCurrentThemeSounds();
    primeAudioSystem();
    if (m_isSoundEnabled) {
        startOutputKeepAlive();
    }
}

// Defined here, where SoundPlayer is a complete type; the header only declares it, and the
// unique_ptr members cannot delete an incomplete type.
SoundManager::~SoundManager() = default;

SoundManager& SoundManager::shared() {
    // The output has to exist first: the manager keeps a reference to it and already makes players
    // from it in its constructor.
    static std::unique_ptr<SoundOutput> output = SoundOutput::create();
    static auto* manager = new SoundManager(UserDefaults::standard(), Clock::system(), *output,
                                            NotificationManager::shared(), defaultCustomSoundsFolder());
    return *manager;
}

QString SoundManager::defaultCustomSoundsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quelvox/CustomSounds");
}

void SoundManager::setCueUnmuteHook(CueUnmuteHook& hook) {
    m_cueUnmuteHook = &hook;
}

// Changes only the switch. A keep-alive loop already running goes on until stopOutputKeepAlive(),
// and one not running is started by the next playStartSound().
void SoundManager::setSoundEnabled(bool enabled) {
    m_defaults.setBool(QString::fromLatin1(kSoundEnabledKey), enabled);
    if (m_isSoundEnabled != enabled) {
        m_isSoundEnabled = enabled;
        Q_EMIT isSoundEnabledChanged();
    }
}

void SoundManager::setSelectedTheme(SoundTheme theme) {
    m_defaults.setString(QString::fromLatin1(kSoundThemeKey), soundThemeRawValue(theme));
    // Compared before the member is overwritten, but announced only at the end, so that a listener
    // to selectedThemeChanged finds the new cues in place and their players prepared. Listeners to
    // the cue signals run earlier and can see the new theme with some cues still old.
    const bool changed = m_selectedTheme != theme;
    m_selectedTheme = theme;
    if (theme != SoundTheme::custom) {
        const SoundTriple sounds = soundThemeSounds(theme);
        setStartSoundName(sounds.start);
        setStopSoundName(sounds.stop);
        setCancelSoundName(sounds.cancel);
    }
    preloadCurrentThemeSounds();
    if (changed) {
        Q_EMIT selectedThemeChanged();
    }
}

void SoundManager::setStartSoundName(const QString& key) {
    setCueKey(m_startSoundName, kStartSoundKey, key, &SoundManager::startSoundNameChanged);
}

void SoundManager::setStopSoundName(const QString& key) {
    setCueKey(m_stopSoundName, kStopSoundKey, key, &SoundManager::stopSoundNameChanged);
}

void SoundManager::setCancelSoundName(const QString& key) {
    setCueKey(m_cancelSoundName, kCancelSoundKey, key, &SoundManager::cancelSoundNameChanged);
}

// Common body of the three cue setters; changed is the signal that belongs to member. The key is
// stored even when it equals the current one, so a default the user picks on purpose is written
// down too. The member is assigned before the signal, so listeners read the new key.
void SoundManager::setCueKey(QString& member, const char* defaultsKey, const QString& key,
                             void (SoundManager::*changed)()) {
    m_defaults.setString(QString::fromLatin1(defaultsKey), key);
    if (member != key) {
        member = key;
        Q_EMIT(this->*changed)();
    }
}

void SoundManager::setSoundVolume(float volume) {
    // NaN keeps the present volume, while 1.4 becomes 1.0. The result reaches a player only when
    // startPlayer() next runs; a cue already sounding keeps the volume it began with.
    const float clamped = std::isnan(volume) ? m_soundVolume : std::clamp(volume, 0.0F, 1.0F);
    m_defaults.setDouble(QString::fromLatin1(kSoundVolumeKey), static_cast<double>(clamped));
    if (m_soundVolume != clamped) {
        m_soundVolume = clamped;
        Q_EMIT soundVolumeChanged();
    }
}

void SoundManager::playStartSound() {
    if (!m_isSoundEnabled) {
        return;
    }
    // Comes before the cue so that the output is already being kept awake when the cue starts. It
    // also retries a keep-alive player that could not be created earlier.
    startOutputKeepAlive();
    playCue(m_startSoundName, kDefaultStartSound);
}

void SoundManager::playStopSound() {
    if (!m_isSoundEnabled) {
        return;
    }
    // The monotonic clock keeps the interval right when the wall clock is set. With a stop cue at
    // 10.0 s, a call at 10.2 s is dropped and one at 10.4 s plays: a dropped call returns before
    // the time is recorded, so repeated calls do not stretch the interval. The first call has no
    // recorded time and is never dropped.
    const Clock::Instant now = m_clock.monotonicNow();
    if (m_lastStopSoundTime && now - *m_lastStopSoundTime <= Clock::seconds(kSoundDebounceInterval)) {
        return;
    }
    m_lastStopSoundTime = now;
    // The unmuting has to come before the cue, which would otherwise start into a muted output.
    forceUnmuteForFeedback();
    playCue(m_stopSoundName, kDefaultStopSound);
}

// Neither reads nor sets m_lastStopSoundTime, so a cancel cue right after a stop cue still plays,
// and does not hold back the next stop cue.
void SoundManager::playEscSound() {
    if (!m_isSoundEnabled) {
        return;
    }
    forceUnmuteForFeedback();
    playCue(m_cancelSoundName, kDefaultCancelSound);
}

void SoundManager::playPreview(const QString& key) {
    // The user is choosing this very sound: another one in its place would mislead.
    if (!play(key)) {
        qCWarning(lcSoundManager).noquote() << "The sound" << displayName(key) << "cannot play";
    }
}

void SoundManager::startOutputKeepAlive() {
    // The player is made on first use and then kept. When creation fails the pointer stays null,
    // so the next call tries again; a failure to prepare is only logged, and play() is still
    // attempted below.
    if (m_keepAlivePlayer == nullptr) {
        // Silence needs no promptness: a relaxed player keeps the output awake without waking us all the time.
        auto created = m_output.createPlayer(kKeepAliveResource, SoundOutput::Latency::relaxed);
        if (!created) {
            qCWarning(lcSoundManager) << "No keep-alive sound:" << created.error().description();
            return;
        }
        m_keepAlivePlayer = std::move(created.value());
        m_keepAlivePlayer->setNumberOfLoops(SoundPlayer::kLoopForever);
        m_keepAlivePlayer->setVolume(0.0F);
        if (auto prepared = m_keepAlivePlayer->prepareToPlay(); !prepared) {
            qCWarning(lcSoundManager) << "Cannot prepare the keep-alive sound:" << prepared.error().description();
        }
    }
    m_keepAlivePlayer->setVolume(0.0F);
    // This runs before each start cue, so a loop that is already playing is left undisturbed; only
    // a stopped one is rewound and started.
    if (!m_keepAlivePlayer->isPlaying()) {
        m_keepAlivePlayer->rewind();
        if (auto played = m_keepAlivePlayer->play(); !played) {
            qCWarning(lcSoundManager) << "Cannot start the keep-alive sound:" << played.error().description();
        }
    }
}

// The player is stopped but not destroyed, so the next start needs no new player.
void SoundManager::stopOutputKeepAlive() {
    if (m_keepAlivePlayer != nullptr) {
        m_keepAlivePlayer->stop();
    }
}

// Works through the side effect of the two lookups, which cache the players they make. Players of
// earlier cues stay cached, so going back to a former theme loads nothing again.
void SoundManager::preloadCurrentThemeSounds() {
    for (const QString& key : {m_startSoundName, m_stopSoundName, m_cancelSoundName}) {
        // Desktop sounds have no player of their own in the cache, but they are ours to prepare too: a theme of
        // them deserves a start cue as prompt as any other.
        if (loadedPlayer(key) == nullptr) {
            systemSound(key);
        }
    }
}

// For a matching theme setSelectedTheme() sets the same three keys again; as they are equal, no
// cue signal is emitted, only the theme's if it changed.
void SoundManager::syncThemeFromSelections() {
    setSelectedTheme(soundThemeOf(cues()));
}

SoundTriple SoundManager::cues() const {
    return SoundTriple{m_startSoundName, m_stopSoundName, m_cancelSoundName};
}

SoundTheme SoundManager::playingTheme() const {
    // The selected theme is tested before the general search, so that if two themes had the same
    // three sounds, the one the user chose would be shown and not the first match.
    if (m_selectedTheme == SoundTheme::custom || soundThemeSounds(m_selectedTheme) == cues()) {
        return m_selectedTheme;
    }
    return soundThemeOf(cues());
}

// The checks run from cheap to costly: access, header, length, full decode. The custom folder is
// not touched until all have passed. Each failure leaves through fail(), which shows the note
// exactly once, so the copying helper only returns its error.
Result<QString, SoundImportError> SoundManager::importCustomSound(const QString& sourcePath) {
    const auto fail = [this](SoundImportError error) -> Result<QString, SoundImportError> {
        m_notes.showNotification(error.noteText(), NotificationType::error, error.noteDuration());
        return error;
    };
    const QFileInfo source(sourcePath);
    if (!source.isFile() || !source.isReadable()) {
        return fail(SoundImportError{SoundImportError::Kind::accessFailed, {}});
    }
    const auto format = SoundClip::probe(sourcePath);
    if (!format) {
        return fail(SoundImportError{SoundImportError::Kind::invalidAudio, format.error().description()});
    }
    // For example, 144000 frames at 48000 per second are exactly 3.0 s and are accepted; one frame
    // more is too long.
    const double seconds = static_cast<double>(format.value().frames) / static_cast<double>(format.value().sampleRate);
    if (seconds > kMaxCustomSoundSeconds) {
        return fail(SoundImportError{SoundImportError::Kind::tooLong, {}});
    }
    // A header can be intact over a body that is not: only a full decode shows the sound will play.
    if (const auto decoded = SoundClip::decode(sourcePath); !decoded) {
        return fail(SoundImportError{SoundImportError::Kind::invalidAudio, decoded.error().description()});
    }

    const QString fileName = source.fileName();
    const QString destination = QDir(m_customSoundsFolder).filePath(fileName);
    if (auto copied = copyIntoCustomFolder(sourcePath, destination); !copied) {
        qCCritical(lcSoundManager).noquote() << "Failed to import custom sound:" << copied.error().detail;
        return fail(copied.error());
    }

    const QString key = kCustom + fileName;
    // A player made from the file this import replaced would go on playing the old sound.
    m_playerCache.erase(key);
    // A repeated import of the same file name keeps its place in the list. The change is made on a
    // copy because publishCustomSoundNames() compares with the member: were the member edited
    // first, the two would be equal and no signal would go out.
    if (!m_customSoundNames.contains(key)) {
        QStringList names = m_customSoundNames;
        names.append(key);
        publishCustomSoundNames(names);
    }
    qCInfo(lcSoundManager).noquote() << "Imported custom sound" << fileName << "of" << seconds << "s";
    m_notes.showNotification(QStringLiteral("Imported ") + fileName, NotificationType::success, 3.0);
    return key;
}

Result<void, SoundImportError> SoundManager::copyIntoCustomFolder(const QString& sourcePath,
                                                                  const QString& destination) {
    const auto copyFailed = [](const QString& detail) {
        return SoundImportError{SoundImportError::Kind::copyFailed, detail};
    };
    if (!QDir().mkpath(m_customSoundsFolder)) {
        return copyFailed(QStringLiteral("Cannot create the custom sounds folder"));
    }
    QFile input(sourcePath);
    if (!input.open(QIODevice::ReadOnly)) {
        return copyFailed(input.errorString());
    }
    // Written beside the destination under a temporary name and renamed over it once complete, so that a
    // failure at any point leaves an earlier sound of the same name as it was.
    QSaveFile output(destination);
    if (!output.open(QIODevice::WriteOnly)) {
        return copyFailed(output.errorString());
    }
    // A read may return less than a full chunk, so the write is checked against the size actually
    // read. An empty read counts as a failure only when the file reports an error.
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(kCopyChunkBytes);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError) {
            output.cancelWriting();
            return copyFailed(input.errorString());
        }
        if (output.write(chunk) != chunk.size()) {
            output.cancelWriting();
            return copyFailed(output.errorString());
        }
    }
    // The destination is replaced only here, so success must not be reported before commit() has
    // returned true.
    if (!output.commit()) {
        return copyFailed(output.errorString());
    }
    return {};
}

void SoundManager::deleteCustomSound(const QString& key) {
    if (!key.startsWith(kCustom)) {
        return;
    }
    // A key such as "custom:.." yields no path, so no file is removed, but the key is still
    // cleared from the cache, the list and the cues below.
    if (const auto path = customSoundPath(key)) {
        QFile::remove(*path);  // a file already gone is what was wanted
    }
    // Else a deleted sound would go on playing from memory, in a preview for instance.
    m_playerCache.erase(key);
    QStringList names = m_customSoundNames;
    names.removeAll(key);
    publishCustomSoundNames(names);
    // One sound may serve several cues, so each is tested on its own. The selected theme is left
    // alone; playingTheme() works out what to show from the new cues.
    if (m_startSoundName == key) {
        setStartSoundName(QString::fromLatin1(kDefaultStartSound));
    }
    if (m_stopSoundName == key) {
        setStopSoundName(QString::fromLatin1(kDefaultStopSound));
    }
    if (m_cancelSoundName == key) {
        setCancelSoundName(QString::fromLatin1(kDefaultCancelSound));
    }
}

// "bundled:tap-hi" loses its prefix, becomes "tap hi" and then "Tap Hi". For custom files only the
// last extension goes: "ding.v2.aiff" shows as "ding.v2". A dot in first place is kept, so ".wav"
// does not end up as an empty name.
QString SoundManager::displayName(const QString& key) {
    if (key.startsWith(kBundled)) {
        QString name = key.mid(kBundled.size());
        return capitalizedWords(name.replace(QLatin1Char('-'), QLatin1Char(' ')));
    }
    if (key.startsWith(kCustom)) {
        const QString fileName = QFileInfo(key.mid(kCustom.size())).fileName();
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        return dot > 0 ? fileName.left(dot) : fileName;
    }
    return key;
}

void SoundManager::handleSystemWake() {
    m_clock.schedule(Clock::Duration::zero(), this, [this] { primeAudioSystem(); });
}

// The cache owns the player. The returned pointer holds only until an import or a deletion erases
// its key, so callers use it at once and do not store it.
SoundPlayer* SoundManager::loadedPlayer(const QString& key) {
    if (const auto cached = m_playerCache.find(key); cached != m_playerCache.end()) {
        return cached->second.get();
    }
    const auto file = fileForKey(key);
    if (!file) {
        return nullptr;
    }
    auto created = m_output.createPlayer(*file, SoundOutput::Latency::prompt);
    if (!created) {
        qCWarning(lcSoundManager).noquote()
            << "Cannot load sound" << QFileInfo(*file).fileName() << ":" << created.error().description();
        return nullptr;
    }
    if (auto prepared = created.value()->prepareToPlay(); !prepared) {
        // The player still serves: it prepares again when it plays.
        qCWarning(lcSoundManager) << "Cannot prepare a sound:" << prepared.error().description();
    }
    // Taken before the move, which leaves created without its player; the player object itself
    // stays where it is, so the pointer remains good once the map owns it.
    SoundPlayer* player = created.value().get();
    m_playerCache.emplace(key, std::move(created.value()));
    return player;
}

// A desktop sound name matches neither prefix and gives nothing without a log line, since it is no
// error: callers turn to systemSound() next.
std::optional<QString> SoundManager::fileForKey(const QString& key) const {
    if (key.startsWith(kBundled)) {
        const QString resourceName = key.mid(kBundled.size());
        if (const auto name = plainFileName(resourceName)) {
            // The order decides when both files exist: "bundled:computer-1" looks for
            // ":/sounds/computer-1.wav" and only then for ":/sounds/computer-1.mp3".
            for (const char* extension : {".wav", ".mp3"}) {
                const QString path = QStringLiteral(":/sounds/") + *name + QLatin1String(extension);
                if (QFileInfo(path).isFile()) {
                    return path;
                }
            }
        }
        qCCritical(lcSoundManager).noquote() << "Bundled sound not found:" << resourceName;
        return std::nullopt;
    }
    if (key.startsWith(kCustom)) {
        const auto path = customSoundPath(key);
        if (path && QFileInfo(*path).isFile()) {
            return path;
        }
    }
    return std::nullopt;
}

// The key must already be known to start with the custom prefix, as mid() cuts off that many
// characters unchecked. "custom:a/b.wav" leads to "b.wav" directly in the custom folder.
std::optional<QString> SoundManager::customSoundPath(const QString& key) const {
    const auto name = plainFileName(key.mid(kCustom.size()));
    if (!name) {
        return std::nullopt;
    }
    return QDir(m_customSoundsFolder).filePath(*name);
}

SoundPlayer* SoundManager::systemSound(const QString& name) {
    if (const auto cached = m_systemSounds.find(name); cached != m_systemSounds.end()) {
        return cached->second.get();
    }
    const auto fileName = plainFileName(name);
    // A name with a folder part is refused here, not shortened: "a/Pop" would reduce to "Pop",
    // which differs from the name asked for. So the name used in the path and as the map key is
    // always a plain file name.
    if (!fileName || *fileName != name) {
        return nullptr;
    }
    const QString path = kSystemSoundFolder + name + QStringLiteral(".wav");
    if (!QFileInfo(path).isFile()) {
        return nullptr;
    }
    auto created = m_output.createPlayer(path, SoundOutput::Latency::prompt);
    if (!created) {
        qCWarning(lcSoundManager).noquote()
            << "Cannot load the desktop sound" << name << ":" << created.error().description();
        return nullptr;
    }
    if (auto prepared = created.value()->prepareToPlay(); !prepared) {
        qCWarning(lcSoundManager) << "Cannot prepare a sound:" << prepared.error().description();
    }
    SoundPlayer* player = created.value().get();
    m_systemSounds.emplace(name, std::move(created.value()));
    return player;
}

// The second lookup happens only when the first finds no player. A player that was found but fails
// to start gives false right away.
bool SoundManager::play(const QString& key) {
    if (SoundPlayer* player = loadedPlayer(key)) {
        return startPlayer(*player, key, m_soundVolume);
    }
    if (SoundPlayer* sound = systemSound(key)) {
        return startPlayer(*sound, key, m_soundVolume);
    }
    return false;
}

void SoundManager::playCue(const QString& key, const char* defaultKey) {
    if (play(key)) {
        return;
    }
    const QString fallback = QString::fromLatin1(defaultKey);
    qCWarning(lcSoundManager).noquote() << "The cue sound" << displayName(key) << "cannot play; playing"
                                        << displayName(fallback) << "instead";
    // When the failing key is the default itself, a second try would only repeat the failure.
    // Otherwise a stop cue "custom:ding.aiff" whose file is gone is replaced by "bundled:tap-lo"
    // for this one time; the stored choice stays.
    if (key != fallback) {
        play(fallback);
    }
}

bool SoundManager::startPlayer(SoundPlayer& player, const QString& key, float volume) {
    // Set on every start because players are shared: priming leaves the stop cue's player at 0,
    // and without this line the real cue after it would be silent.
    player.setVolume(volume);
    // Rewound also while it still plays (a quick second cue, or the silent priming run): the cue the user
    // asked for starts now, from its beginning.
    player.rewind();
    if (auto played = player.play(); !played) {
        qCWarning(lcSoundManager).noquote() << "Cannot play" << displayName(key) << ":" << played.error().description();
        return false;
    }
    return true;
}

void SoundManager::forceUnmuteForFeedback() {
    if (m_cueUnmuteHook->isSystemMuteEnabled()) {
        m_cueUnmuteHook->unmuteForCue();
    }
}

// Runs whether or not cues are enabled, as nothing is heard. When the stop cue is a desktop sound,
// loadedPlayer() gives none and only the first sound does the priming.
void SoundManager::primeAudioSystem() {
    if (SoundPlayer* tink = systemSound(kPrimingSystemSound)) {
        startPlayer(*tink, kPrimingSystemSound, 0.0F);
    }
    if (SoundPlayer* stop = loadedPlayer(m_stopSoundName)) {
        startPlayer(*stop, m_stopSoundName, 0.0F);
    }
}

// Drops stored keys without the custom prefix or without a file, keeping the order of the rest;
// files in the folder that are not listed are not added. Cues that name a dropped sound keep their
// key, and playCue() plays their default instead.
void SoundManager::loadCustomSounds() {
    const QStringList stored = m_defaults.stringList(QString::fromLatin1(kCustomSoundNamesKey));
    QStringList kept;
    for (const QString& key : stored) {
        if (key.startsWith(kCustom)) {
            const auto path = customSoundPath(key);
            if (path && QFileInfo(*path).isFile()) {
                kept.append(key);
            }
        }
    }
    m_customSoundNames.clear();
    publishCustomSoundNames(kept);
}

// The list is stored on every call, but announced only when it differs from the member, so callers
// must pass the new list and leave m_customSoundNames to this method.
void SoundManager::publishCustomSoundNames(const QStringList& names) {
    m_defaults.setStringList(QString::fromLatin1(kCustomSoundNamesKey), names);
    if (m_customSoundNames != names) {
        m_customSoundNames = names;
        Q_EMIT customSoundNamesChanged();
    }
}
