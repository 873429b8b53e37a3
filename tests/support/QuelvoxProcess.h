#pragma once

#include "support/ProcessWaits.h"
#include "support/X11Windows.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

// The real Quelvox program on the session's X display, with its settings, data and runtime folders
// under `home`: the system speech engine, no standby, nothing that touches the session's other sound.
// A second one started on the same home finds what the first one left. Needs QUELVOX_EXECUTABLE.
class QuelvoxProcess {
public:
    // Where it runs other than on the test session's own desktop.
    struct Options {
        // Variables set over the session's and the home's.
        QProcessEnvironment environment;
        // Goes before the program (running it as another user).
        QStringList wrapper;
        // Runs once the home is laid out, before the program starts.
        std::function<void()> beforeStart;
        // The program to start, where not the build's own (a copy the other user may reach).
        QString program;
    };

    // `arguments` follow the program on its command line (an autostart entry's "--autostart").
    explicit QuelvoxProcess(const QTemporaryDir& home, const Options& options = {}, const QStringList& arguments = {}) {
        QDir(home.path()).mkpath(QStringLiteral("config/com.quelvox.app"));
        QDir(home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!QFile::exists(settingsOf(home))) {
            writeSettings(home);
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.quelvox.app.*=true"));
        env.remove(QStringLiteral("QUELVOX_RELAUNCHED_AFTER_PID"));
        env.insert(options.environment);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        if (options.beforeStart) {
            options.beforeStart();
        }
        QStringList line = options.wrapper;
        line << (options.program.isEmpty() ? QStringLiteral(QUELVOX_EXECUTABLE) : options.program);
        line << arguments;
        m_process.start(line.takeFirst(), line);
    }
    ~QuelvoxProcess() { stopOrKill(m_process, 10000); }
    QuelvoxProcess(const QuelvoxProcess&) = delete;
    QuelvoxProcess& operator=(const QuelvoxProcess&) = delete;

    // `quelvox ARGUMENTS` run to its end as a key binding of the desktop runs it, for the copy of `home`
    // (its runtime folder); `wrapper` goes before it (another user's "setpriv ...").
    struct Command {
        int exitCode = -1;
        QString errors;
    };
    static Command command(const QTemporaryDir& home, const QStringList& arguments, const QStringList& wrapper = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        process.setProcessEnvironment(env);
        QStringList line = wrapper;
        line << QStringLiteral(QUELVOX_EXECUTABLE) << arguments;
        process.start(line.takeFirst(), line);
        if (!expectFinished(process, 30000)) {
            killAndWait(process);
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    // The settings file of a home.
    static QString settingsOf(const QTemporaryDir& home) {
        return home.filePath(QStringLiteral("config/com.quelvox.app/defaults.json"));
    }
    // Writes the settings a home starts with, and `more` over them (a null value takes a setting out): the
    // system speech engine, no standby, nothing that touches the session's other sound, and model
    // downloads sent to a loopback port that answers nothing (a first-run wizard starts one by itself), so
    // that no test reaches the network.
    static bool writeSettings(const QTemporaryDir& home, const QJsonObject& more = {}) {
        QJsonObject settings{
            {QStringLiteral("SelectedTranscriptionModel"), QStringLiteral("apple-speech")},
            {QStringLiteral("KeepMicReady"), false},
            {QStringLiteral("isPauseMediaEnabled"), false},
            {QStringLiteral("isSystemMuteEnabled"), false},
            {QStringLiteral("isSoundEnabled"), false},
            {QStringLiteral("ModelDownloadBaseAddress"), QStringLiteral("http://127.0.0.1:9/")},
        };
        for (auto it = more.begin(); it != more.end(); ++it) {
            if (it.value().isNull()) {
                settings.remove(it.key());
            } else {
                settings.insert(it.key(), it.value());
            }
        }
        QDir(home.path()).mkpath(QStringLiteral("config/com.quelvox.app"));
        QFile file(settingsOf(home));
        return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(settings).toJson()) > 0;
    }

    // The store file of a home, for reading what the program saved.
    static QString storeOf(const QTemporaryDir& home) {
        return home.filePath(QStringLiteral("data/com.quelvox.app/default.store"));
    }

    // Whether it logs `text`, at or after offset `from` of its output, within `limit`.
    bool logged(const QString& text, std::chrono::milliseconds limit = std::chrono::seconds(20), qsizetype from = 0) {
        const QDeadlineTimer deadline(limit);
        while (m_output.indexOf(text.toUtf8(), from) < 0) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
                return false;
            }
            m_process.waitForReadyRead(20);
            m_output += m_process.readAll();
        }
        return true;
    }
    // Lets `span` pass, reading what it logs meanwhile so that its output never fills the pipe. The whole
    // span: callers time presses and releases by it, and a line logged early must not cut a wait short.
    void pump(std::chrono::milliseconds span) {
        const QDeadlineTimer deadline(span);
        do {
            if (!m_process.waitForReadyRead(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())))) {
                if (m_process.state() != QProcess::Running) {
                    std::this_thread::sleep_for(
                        std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
                }
            }
            m_output += m_process.readAll();
        } while (!deadline.hasExpired());
    }
    const QByteArray& output() const { return m_output; }
    qint64 processId() const { return m_process.processId(); }

    // Its main window once it is on screen (an ordinary window of the process); 0 when it is not there
    // within `limit`.
    unsigned long mainWindow(std::chrono::milliseconds limit) {
        const QDeadlineTimer deadline(limit);
        do {
            const std::vector<unsigned long> windows = X11Windows::shownOrdinaryWindows(processId());
            if (!windows.empty()) {
                return windows.front();
            }
            pump(std::chrono::milliseconds(50));
        } while (!deadline.hasExpired());
        return 0;
    }

    // Ends it as a crash, the power or the user's `kill -9` would: nothing of it runs any more.
    void killHard() {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        expectFinished(m_process);
        m_output += m_process.readAll();
    }
    // A user's quit; true when it ended by itself.
    bool quit() {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        const bool ended = m_process.waitForFinished(10000);
        m_output += m_process.readAll();
        return ended;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};
