#pragma once

#include "platform/audio/NowPlayingInfo.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

class QDBusMessage;

// The system's now-playing media, through the MPRIS players on the session bus
// (org.mpris.MediaPlayer2.*, interface org.mpris.MediaPlayer2.Player).
//
// Several players may be open at once; the one that owns the now-playing media is the one that most
// recently started playing. It keeps that role while paused, so that what was paused can be found
// again, until another player starts playing or it leaves the bus; then the most recent of those
// still playing takes over, or none.
//
// Threads: main thread only. nowPlayingChanged() comes as the bus's news arrives, and from
// stopListening(); commands are sent without waiting for the player's answer.
class MediaRemote : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kPlayerNamePrefix = "org.mpris.MediaPlayer2.";

    explicit MediaRemote(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~MediaRemote() override;

    // Finds the players there are and follows them; nowPlayingChanged() reports what is learned.
    void startListening();
    // Forgets every player; nowPlaying() is none until listening starts again.
    void stopListening();
    bool isListening() const { return m_listening; }

    std::optional<NowPlayingInfo> nowPlaying() const;

    // Sent to the owner of the now-playing media, if there is one. A player that has quit is never
    // started again by the bus for it.
    void pause();
    void play();

    // Whether the bus name still has an owner. Asks the bus daemon itself and waits for its answer (it
    // answers at once; at most a second), so a player that quit a moment ago counts as gone even before
    // its departure reached nowPlaying().
    bool isOwnerRunning(const QString& owner) const;

Q_SIGNALS:
    void nowPlayingChanged();

private Q_SLOTS:
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void onPropertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated,
                             const QDBusMessage& message);

private:
    struct Player {
        QString uniqueName;  // the connection that owns the name now; empty until known
        std::optional<bool> isPlaying;
        std::uint64_t startedPlaying = 0;  // ordinal of its latest start; 0 = never seen playing
    };

    void sendCommand(const char* method);
    void addPlayer(const QString& name, const QString& uniqueName);
    void removePlayer(const QString& name);
    void requestStatus(const QString& name);
    void setStatus(const QString& name, std::optional<bool> isPlaying);
    // Runs `change`, then signals when nowPlaying() differs from before.
    template <typename Change>
    void reportingChanges(Change change);

    QDBusConnection m_bus;
    bool m_listening = false;
    // Bumped at every start and stop, so answers to questions of an earlier listening are dropped.
    std::uint64_t m_epoch = 0;
    std::uint64_t m_playOrdinal = 0;
    QHash<QString, Player> m_players;  // by well-known name
    QString m_owner;                   // well-known name of the now-playing player, or empty
};
