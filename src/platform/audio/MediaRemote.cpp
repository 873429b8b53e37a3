#include "platform/audio/MediaRemote.h"

#include "platform/base/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <utility>

QUELVOX_LOGGING_CATEGORY(lcMediaRemote, "MediaRemote")

namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kBusInterface = QStringLiteral("org.freedesktop.DBus");
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kPlaybackStatus = QStringLiteral("PlaybackStatus");

// The bus answers its own questions at once; this only bounds a bus that has stopped answering.
constexpr int kBusQueryTimeoutMs = 1000;

bool isPlayerName(const QString& name) {
    return name.startsWith(QLatin1String(MediaRemote::kPlayerNamePrefix));
}

std::optional<bool> parseStatus(const QString& status) {
    if (status == QLatin1String("Playing")) {
        return true;
    }
    if (status == QLatin1String("Paused") || status == QLatin1String("Stopped")) {
        return false;
    }
    return std::nullopt;
}

}  // namespace

MediaRemote::MediaRemote(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {}

MediaRemote::~MediaRemote() {
    if (m_listening) {
        stopListening();
    }
}

void MediaRemote::startListening() {
    if (m_listening) {
        return;
    }
    if (!m_bus.isConnected()) {
        qCInfo(lcMediaRemote) << "No session bus: media players cannot be followed";
        return;
    }
    m_listening = true;
    ++m_epoch;
    m_bus.connect(kBusService, kBusPath, kBusInterface, QStringLiteral("NameOwnerChanged"), this,
                  SLOT(onNameOwnerChanged(QString, QString, QString)));
    // Every player's object path is the same; the sender tells which player changed.
    m_bus.connect(QString(), kPlayerPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));

    const QDBusMessage listNames =
        QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface, QStringLiteral("ListNames"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(listNames), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, epoch = m_epoch](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        if (epoch != m_epoch || reply.isError()) {
            return;
        }
        for (const QString& name : reply.value()) {
            if (isPlayerName(name) && !m_players.contains(name)) {
                addPlayer(name, QString());
            }
        }
    });
}

void MediaRemote::stopListening() {
    if (!m_listening) {
        return;
    }
    m_bus.disconnect(kBusService, kBusPath, kBusInterface, QStringLiteral("NameOwnerChanged"), this,
                     SLOT(onNameOwnerChanged(QString, QString, QString)));
    m_bus.disconnect(QString(), kPlayerPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                     SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    m_listening = false;
    ++m_epoch;
    reportingChanges([this] {
        m_players.clear();
        m_owner.clear();
    });
}

std::optional<NowPlayingInfo> MediaRemote::nowPlaying() const {
    const auto found = m_players.constFind(m_owner);
    if (m_owner.isEmpty() || found == m_players.cend()) {
        return std::nullopt;
    }
    return NowPlayingInfo{found->isPlaying, m_owner};
}

void MediaRemote::pause() {
    sendCommand("Pause");
}

void MediaRemote::play() {
    sendCommand("Play");
}

void MediaRemote::sendCommand(const char* method) {
    if (m_owner.isEmpty()) {
        return;
    }
    QDBusMessage command =
        QDBusMessage::createMethodCall(m_owner, kPlayerPath, kPlayerInterface, QString::fromLatin1(method));
    // Bus activation would launch a player that quit just to hand it this command.
    command.setAutoStartService(false);
    if (!m_bus.send(command)) {
        qCInfo(lcMediaRemote) << "Could not send" << method << "to" << m_owner;
    }
}

bool MediaRemote::isOwnerRunning(const QString& owner) const {
    if (owner.isEmpty() || !m_bus.isConnected()) {
        return false;
    }
    QDBusMessage question =
        QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface, QStringLiteral("NameHasOwner"));
    question << owner;
    const QDBusMessage answer = m_bus.call(question, QDBus::Block, kBusQueryTimeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().constFirst().toBool();
}

void MediaRemote::onNameOwnerChanged(const QString& name, const QString& /*oldOwner*/, const QString& newOwner) {
    if (!m_listening || !isPlayerName(name)) {
        return;
    }
    if (newOwner.isEmpty()) {
        removePlayer(name);
    } else {
        addPlayer(name, newOwner);
    }
}

void MediaRemote::onPropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                      const QStringList& invalidated, const QDBusMessage& message) {
    if (!m_listening || interfaceName != kPlayerInterface) {
        return;
    }
    const QString sender = message.service();
    for (auto player = m_players.cbegin(); player != m_players.cend(); ++player) {
        if (player->uniqueName != sender) {
            continue;
        }
        const QString name = player.key();
        if (const auto status = changed.constFind(kPlaybackStatus); status != changed.cend()) {
            setStatus(name, parseStatus(status->toString()));
        } else if (invalidated.contains(kPlaybackStatus)) {
            requestStatus(name);
        }
        return;
    }
    // A player whose connection is not known yet: its status is asked for once it is, which covers
    // this change too.
}

void MediaRemote::addPlayer(const QString& name, const QString& uniqueName) {
    if (!uniqueName.isEmpty()) {
        if (m_players.value(name).uniqueName == uniqueName) {
            return;
        }
        // A new owner of the name is a new instance of the player: what the old one said is void.
        reportingChanges([this, &name, &uniqueName] {
            Player& player = m_players[name];
            player.uniqueName = uniqueName;
            player.isPlaying.reset();
        });
        requestStatus(name);
        return;
    }
    m_players.insert(name, Player{});
    // Found by listing: its connection is learned first, so that no change it reports after the
    // status question can go unrecognised.
    QDBusMessage question =
        QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface, QStringLiteral("GetNameOwner"));
    question << name;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(question), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, name, epoch = m_epoch](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QString> reply = *call;
                if (epoch != m_epoch || !m_players.contains(name)) {
                    return;
                }
                if (reply.isError()) {
                    removePlayer(name);
                    return;
                }
                addPlayer(name, reply.value());
            });
}

void MediaRemote::removePlayer(const QString& name) {
    reportingChanges([this, &name] {
        m_players.remove(name);
        if (m_owner != name) {
            return;
        }
        m_owner.clear();
        std::uint64_t latest = 0;
        for (auto player = m_players.cbegin(); player != m_players.cend(); ++player) {
            if (player->isPlaying.value_or(false) && player->startedPlaying > latest) {
                latest = player->startedPlaying;
                m_owner = player.key();
            }
        }
    });
}

void MediaRemote::requestStatus(const QString& name) {
    const auto found = m_players.constFind(name);
    if (found == m_players.cend() || found->uniqueName.isEmpty()) {
        return;
    }
    // Asked of the connection, not the name: an answer always belongs to the instance it describes.
    QDBusMessage question =
        QDBusMessage::createMethodCall(found->uniqueName, kPlayerPath, kPropertiesInterface, QStringLiteral("Get"));
    question << kPlayerInterface << kPlaybackStatus;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(question), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, name, uniqueName = found->uniqueName, epoch = m_epoch](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                const auto player = m_players.constFind(name);
                if (epoch != m_epoch || player == m_players.cend() || player->uniqueName != uniqueName) {
                    return;
                }
                setStatus(name, reply.isError() ? std::nullopt : parseStatus(reply.value().variant().toString()));
            });
}

void MediaRemote::setStatus(const QString& name, std::optional<bool> isPlaying) {
    reportingChanges([this, &name, isPlaying] {
        Player& player = m_players[name];
        const bool started = isPlaying.value_or(false) && !player.isPlaying.value_or(false);
        player.isPlaying = isPlaying;
        if (started) {
            player.startedPlaying = ++m_playOrdinal;
            m_owner = name;
        }
    });
}

template <typename Change>
void MediaRemote::reportingChanges(Change change) {
    const std::optional<NowPlayingInfo> before = nowPlaying();
    change();
    if (nowPlaying() != before) {
        Q_EMIT nowPlayingChanged();
    }
}
