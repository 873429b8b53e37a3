#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>

// org.freedesktop.FileManager1 on the test session's bus, as a file manager serves it, on a connection
// of its own; it can also refuse every call with an error. Gone, and its name released, with it.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit FakeFileManager(bool refuses = false);
    ~FakeFileManager() override;

    bool registered() const { return m_registered; }
    // The item lists of the ShowItems calls answered so far.
    const QList<QStringList>& shown() const { return m_shown; }

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId);

private:
    bool m_refuses;
    QDBusConnection m_bus;
    bool m_registered = false;
    QList<QStringList> m_shown;
};
