#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

// The test session's accessibility switch (org.a11y.Status.IsEnabled on org.a11y.Bus), which is
// desktop-wide: a test that switches it holds it for as long as it lives and puts it back as it was.
// Tests that use it run alone.
class SessionAccessibility {
public:
    static bool isEnabled() {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(statusCall(QStringLiteral("Get")));
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
               qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
    }

    // Switches it; switched() says whether the bus took it.
    explicit SessionAccessibility(bool on) : m_before(isEnabled()) { m_switched = set(on); }
    ~SessionAccessibility() { set(m_before); }
    SessionAccessibility(const SessionAccessibility&) = delete;
    SessionAccessibility& operator=(const SessionAccessibility&) = delete;

    bool switched() const { return m_switched; }

private:
    static QDBusMessage statusCall(const QString& method) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), method);
        call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
        return call;
    }

    static bool set(bool enabled) {
        QDBusMessage call = statusCall(QStringLiteral("Set"));
        call << QVariant::fromValue(QDBusVariant(enabled));
        return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
    }

    bool m_before;
    bool m_switched = false;
};
