#pragma once

#include <QDBusAbstractAdaptor>
#include <QObject>

// org.freedesktop.impl.portal.Session on a session's object of the back-end: the portal closes it when
// the program does, and the desktop says through Closed that it ended the session itself.
class FakeImplSession : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.Session")
    Q_PROPERTY(uint version READ version)

public:
    explicit FakeImplSession(QObject* object) : QDBusAbstractAdaptor(object) {}
    uint version() const { return 1; }
    bool closedByProgram = false;

public Q_SLOTS:
    void Close() { closedByProgram = true; }

Q_SIGNALS:
    void Closed();
};
