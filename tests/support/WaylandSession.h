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
#include <utility>

// A Wayland desktop of an ordinary user, headless: sway or KDE's KWin (each with its XWayland), a D-Bus
// session bus that starts no service unasked, and optionally a PulseAudio server with a pipe microphone
// of its own. Neither compositor runs as root, so under root everything runs as the user "nobody" in a
// runtime folder of its own; otherwise as the current user.
//
// sway: one virtual keyboard stays on the seat for the whole session (the first key a fresh seat gets is
// lost). KWin (Plasma 5.27): run from a copy without the file capability Debian gives it (a container's
// bounding set may lack it), with KDE's own portal back-end started after it; the user's keys come from
// qv-fake-keys, through KWin's fake input, which KWin grants to that program by its desktop file.
class WaylandSession {
public:
    enum class Compositor { sway, kwin };
    struct Options {
        Compositor compositor = Compositor::sway;
        // Lines added to sway's configuration (key bindings).
        QStringList swayConfig = {};
        // KDE's own command shortcuts: the key as KDE writes it ("Ctrl+Alt+G") and the command it runs.
        QList<std::pair<QString, QString>> kwinCommandShortcuts = {};
        // A PulseAudio server whose default source is a pipe microphone.
        bool sound = false;
    };

    // Whether KWin and KDE's portal back-end are installed here; why not otherwise.
    static bool kwinInstalled(QString* why);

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
    // The windows of process `pid` that sway shows, by how: laid out in tiles, or floating above them.
    struct Windows {
        int tiled = 0;
        int floating = 0;
    };
    Windows windowsOf(qint64 pid) const;
    // Gives the window of process `pid` the focus (as a click would); true once sway says it has it.
    bool focusWindowOf(qint64 pid) const;
    // Gives the target's window the focus (as a click would) and moves it to `field` inside the program;
    // true once the compositor (sway) and the program agree.
    bool focusTarget(QvTarget& target, const QString& field = QStringLiteral("line")) const;

    // KWin: a key of the user's keyboard (a Linux key code) goes down or up; true once KWin has it.
    bool key(int code, bool down);

private:
    // A copy of `program` in the shared folder, which the session's user may run wherever the build lies.
    QString runnableCopy(const QString& program) const;
    QProcess& startAsUser(const QString& name, const QString& program, const QStringList& arguments);
    bool fail(const QString& why);
    bool startBus();
    bool startSound();
    bool startSway(const QStringList& config);
    bool startKwin(const Options& options);
    bool startPortal();
    bool startFakeKeys();
    // KWin: runs a script of KWin's (JavaScript) once.
    bool runKwinScript(const QString& script) const;
    QString writeDesktopFile(const QString& name, const QString& exec, const QString& extra = {}) const;
    // Where KDE's portal back-end is installed; empty when it is not.
    static QString portalBackend();

    QTemporaryDir m_dir;
    bool m_ready = false;
    QString m_problem;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
    QProcessEnvironment m_environment;
    std::list<std::unique_ptr<QProcess>> m_processes;  // in start order; stopped in reverse
    Compositor m_compositor = Compositor::sway;
    QProcess* m_fakeKeys = nullptr;
};
