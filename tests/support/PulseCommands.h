#pragma once

#include "support/ProcessWaits.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

// Driving the PulseAudio server of scripts/test-session from tests: pactl, and modules that unload
// themselves when the test ends.
namespace PulseCommands {

inline QString pactl(const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    const bool finished = expectFinished(process, 10000);
    if (exitCode != nullptr) {
        *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Names of sources a test adds, unique to the process so parallel test binaries never meet.
inline QString uniqueName(const char* base) {
    return QStringLiteral("quelvox_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(base));
}

// A module of the session's server, unloaded when the test ends unless the test did it first.
class LoadedModule {
public:
    explicit LoadedModule(const QStringList& arguments) {
        int exitCode = 0;
        const QString index = pactl(QStringList{QStringLiteral("load-module")} + arguments, &exitCode);
        if (exitCode == 0) {
            m_index = index;
        }
    }
    ~LoadedModule() { unload(); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool loaded() const { return !m_index.isEmpty(); }
    void unload() {
        if (loaded()) {
            pactl({QStringLiteral("unload-module"), m_index});
            m_index.clear();
        }
    }

private:
    QString m_index;
};

// The session's default source is shared by every test; puts it back whatever the test did.
class DefaultSourceRestorer {
public:
    ~DefaultSourceRestorer() { pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")}); }
};

// Points the process's libpulse at another server for the life of the object.
class PulseServerOverride {
public:
    explicit PulseServerOverride(const QByteArray& server) : m_saved(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", server);
    }
    ~PulseServerOverride() {
        if (m_saved.isEmpty()) {
            qunsetenv("PULSE_SERVER");
        } else {
            qputenv("PULSE_SERVER", m_saved);
        }
    }
    PulseServerOverride(const PulseServerOverride&) = delete;
    PulseServerOverride& operator=(const PulseServerOverride&) = delete;

private:
    QByteArray m_saved;
};

}  // namespace PulseCommands
