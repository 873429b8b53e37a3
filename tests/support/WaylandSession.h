#pragma once

#include "support/GtkField.h"
#include "support/QvTarget.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <list>
#include <memory>

// A Wayland desktop of an ordinary user, headless: sway (with its XWayland), a D-Bus session bus that
// starts no service unasked, and optionally a PulseAudio server with a pipe microphone of its own. sway
// will not run as root, so under root everything runs as the user "nobody" in a runtime folder of its
// own; otherwise as the current user. One virtual keyboard stays on the seat for the whole session: the
// first key a fresh seat gets is lost.
class WaylandSession {
public:
    struct Options {
        // Lines added to sway's configuration (key bindings).
        QStringList swayConfig;
        // A PulseAudio server whose default source is a pipe microphone.
        bool sound = false;
    };

    explicit WaylandSession(Options options);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool isReady() const { return m_ready; }
    // Why it is not ready, with the logs of what failed.
    QString problem() const;

    // What a program of the session needs: the runtime folder, the Wayland and X displays, the bus, the
    // sound server, the session's type and desktop.
    QProcessEnvironment environment() const { return m_environment; }
    // What goes before a command to run it as the session's user; empty when that is us.
    QStringList asUser() const;
    // Hands `path` (and all under it) to the session's user.
    void giveToUser(const QString& path) const;

    QString runtimeFolder() const { return m_dir.filePath(QStringLiteral("runtime")); }
    QString micFifo() const { return runtimeFolder() + QStringLiteral("/mic.fifo"); }
    // A folder the session's user may write, for files of the test.
    QString sharedFolder() const { return m_dir.filePath(QStringLiteral("shared")); }

    // Runs swaymsg with `arguments`; its output.
    QByteArray swaymsg(const QStringList& arguments) const;
    // Runs `program` as the session's user with `input` on its standard input, until it ends; its output.
    // (wl-copy ends at once, leaving a server of its own to serve its copy.)
    QByteArray runAsUser(const QString& program, const QStringList& arguments, const QByteArray& input = {}) const;
    // `options` for qv-target as a native Wayland program of this desktop, run as its user.
    QvTarget::Options waylandTarget(QvTarget::Options options = {}) const;
    // qv-gtk-field as a native Wayland program (GDK_BACKEND=wayland) of this desktop, run as its user.
    GtkField::Options waylandGtkField() const;
    // Whether sway shows a window of process `pid` (mapped, wherever it lies); whether one has the focus.
    bool showsWindowOf(qint64 pid) const;
    bool focusesWindowOf(qint64 pid) const;
    // Gives the window of process `pid` the focus (as a click would); true once sway says it has it.
    bool focusWindowOf(qint64 pid) const;
    // Gives the target's window the focus (as a click would) and moves it to `field` inside the program;
    // true once sway and the program agree.
    bool focusTarget(QvTarget& target, const QString& field = QStringLiteral("line")) const;

private:
    // A copy of `program` in the shared folder, which the session's user may run wherever the build lies.
    QString runnableCopy(const QString& program) const;
    QProcess& startAsUser(const QString& name, const QString& program, const QStringList& arguments);
    bool fail(const QString& why);
    bool startBus();
    bool startSound();
    bool startSway(const QStringList& config);

    QTemporaryDir m_dir;
    bool m_ready = false;
    QString m_problem;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
    QProcessEnvironment m_environment;
    std::list<std::unique_ptr<QProcess>> m_processes;  // in start order; stopped in reverse
};
