#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariantMap>

// A stand-in logind on the test session's bus (the real system bus is not ours to lock): one login
// session whose LockedHint the test sets, found by the caller's PID or by the session id. Only one may
// exist at a time on the bus: tests using it take the "fake-logind" resource lock.
class FakeLogind : public QDBusVirtualObject {
public:
    static inline const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");
    static inline const QString kSessionId = QStringLiteral("2");

    explicit FakeLogind(bool answersByPid = true)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind"))),
          m_answersByPid(answersByPid) {
        m_registered =
            m_bus.registerService(QStringLiteral("org.freedesktop.login1")) &&
            m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this, QDBusConnection::SubPath);
    }
    ~FakeLogind() override {
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"), QDBusConnection::UnregisterTree);
        m_bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
    }

    bool registered() const { return m_registered; }

    // Sets the hint and announces it as logind does, or only invalidates it (the reader asks again).
    void setLocked(bool locked, bool invalidateOnly = false) {
        m_locked = locked;
        QDBusMessage signal = QDBusMessage::createSignal(
            kSessionPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        QVariantMap changed;
        QStringList invalidated;
        if (invalidateOnly) {
            invalidated << QStringLiteral("LockedHint");
        } else {
            changed.insert(QStringLiteral("LockedHint"), locked);
        }
        signal << QStringLiteral("org.freedesktop.login1.Session") << changed << invalidated;
        m_bus.send(signal);
    }
    void setLockedQuietly(bool locked) { m_locked = locked; }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (member == QLatin1String("GetSessionByPID") && m_answersByPid) {
            return connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kSessionPath))));
        }
        if (member == QLatin1String("GetSession") && message.arguments().value(0).toString() == kSessionId) {
            return connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kSessionPath))));
        }
        if (member == QLatin1String("Get") && message.path() == kSessionPath &&
            message.arguments().value(1).toString() == QLatin1String("LockedHint")) {
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(m_locked))));
        }
        return connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                                                        QStringLiteral("no such session")));
    }

private:
    QDBusConnection m_bus;
    bool m_answersByPid;
    bool m_registered = false;
    bool m_locked = false;
};
