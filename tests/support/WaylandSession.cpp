/*
 * Starts a private Wayland desktop for a test and lets the test steer it: a session bus,
 * PulseAudio if asked for, then either sway, or KWin with KDE's portal and a helper that sends
 * keys. Steps put what they open (bus address, sound server, displays) into m_environment for the
 * programs started after them, so their order matters. The first step that fails ends the start
 * and leaves its reason for problem(). When the tests run as root, asUser() makes the desktop's
 * programs run as an ordinary user, and giveToUser() hands them their files. Windows are focused
 * through swaymsg in sway and through scripts in KWin.
 */
#include "support/WaylandSession.h"

#include "support/Eventually.h"
#include "support/ProcessWaits.h"
#include "support/SessionBusConfig.h"
#include "support/WholeFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The ordinary user that stands in for the desktop's user when we are root.
constexpr unsigned kNobody = 65534;

// Whether a node below `node` is a window of process `pid`, and the focused one if `focused`.
bool windowIn(const QJsonObject& node, qint64 pid, bool focused) {
    // Both conditions must hold on the same node: a focused node of another process does not
    // count, nor does an unfocused window of this one. A node without a pid reads as 0, so `pid`
    // must be that of a real process.
    if ((!focused || node.value(QStringLiteral("focused")).toBool()) &&
        node.value(QStringLiteral("pid")).toInteger() == pid) {
        return true;
    }
    // Sway keeps tiled and floating children in two separate lists; a search of "nodes" alone
    // would miss floating windows.
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QString::fromLatin1(children)).toArray()) {
            if (windowIn(child.toObject(), pid, focused)) {
                return true;
            }
        }
    }
    return false;
}

// Adds the windows of process `pid` at or below `node` to `windows`; `floating` when `node` hangs from a
// workspace's floating list.
void countWindowsIn(const QJsonObject& node, qint64 pid, bool floating, WaylandSession::Windows& windows) {
    // Counting does not stop at a match: the walk goes on below it, so a process with two tiled
    // windows and one floating ends with tiled 2 and floating 1.
    if (node.value(QStringLiteral("pid")).toInteger() == pid) {
        ++(floating ? windows.floating : windows.tiled);
    }
    for (const QJsonValue child : node.value(QStringLiteral("nodes")).toArray()) {
        // The flag is passed down unchanged, so windows nested in a floating container still count
        // as floating.
        countWindowsIn(child.toObject(), pid, floating, windows);
    }
    for (const QJsonValue child : node.value(QStringLiteral("floating_nodes")).toArray()) {
        countWindowsIn(child.toObject(), pid, true, windows);
    }
}

}  // namespace

// Runs the whole start and returns only when the desktop is up or a step has failed. Nothing is
// thrown: m_ready tells which it was, and problem() tells why.
WaylandSession::WaylandSession(Options options) {
    // Root's session runs under another user; any other user runs the session as themselves, and
    // then asUser() and giveToUser() have nothing to do.
    if (::getuid() == 0) {
        m_uid = kNobody;
        m_gid = kNobody;
    } else {
        m_uid = ::getuid();
        m_gid = ::getgid();
    }
    QDir root(m_dir.path());
    for (const char* folder : {"runtime", "home", "shared", "logs"}) {
        root.mkpath(QString::fromLatin1(folder));
    }
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(runtimeFolder()).constData(), 0700);
    // Comes after the folders are made, so that they change hands too. What is written later needs
    // its own giveToUser() if the session's user must own it.
    giveToUser(m_dir.path());

    m_compositor = options.compositor;
    const bool kwin = m_compositor == Compositor::kwin;
    m_environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    m_environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    m_environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    m_environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), kwin ? QStringLiteral("KDE") : QStringLiteral("sway"));
    m_environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // The desktop's programs that are ours report as every program a test starts (in a sanitized build,
    // where the test program collects the reports).
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name)) {
            m_environment.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
        }
    }
    // In both chains && stops at the first step that fails, so later steps can rely on the earlier
    // ones and m_problem keeps the first reason. The bus leads because the other programs find it
    // through m_environment; the portal and the key helper need a running KWin.
    if (kwin) {
        m_environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
        m_ready =
            startBus() && (!options.sound || startSound()) && startKwin(options) && startPortal() && startFakeKeys();
    } else {
        m_ready = startBus() && (!options.sound || startSound()) && startSway(options.swayConfig);
    }
}

WaylandSession::~WaylandSession() {
    // Last started, first stopped: the programs that use the compositor go before it, and the bus,
    // which was started first, goes last.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        stopOrKill(**it);
    }
}

// The words to put in front of a command line so that it runs as the session's user. For root that
// is setpriv with user and group 65534; for others the list is empty and the command runs as it
// stands. Clearing the groups keeps root's supplementary groups from passing to the program.
QStringList WaylandSession::asUser() const {
    if (::getuid() != 0) {
        return {};
    }
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(m_uid), QStringLiteral("--regid=%1").arg(m_gid),
            QStringLiteral("--clear-groups")};
}

// Hands `path` and everything below it to the session's user. Only root can give files away; for
// other users the files already belong to the right one.
void WaylandSession::giveToUser(const QString& path) const {
    if (::getuid() != 0) {
        return;
    }
    [[maybe_unused]] const int owned = ::chown(QFile::encodeName(path).constData(), m_uid, m_gid);
    QDirIterator below(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (below.hasNext()) {
        // lchown changes a link itself and not what it points to, so a link that leads out of the
        // folder does not give away a file elsewhere.
        [[maybe_unused]] const int each = ::lchown(QFile::encodeName(below.next()).constData(), m_uid, m_gid);
    }
}

// Starts a program that stays for the whole session, with m_environment as it is at this moment:
// later additions do not reach it. The reference stays valid as m_processes grows, because the
// list holds pointers. The start is not awaited here; callers that depend on it wait themselves.
QProcess& WaylandSession::startAsUser(const QString& name, const QString& program, const QStringList& arguments) {
    auto& process = *m_processes.emplace_back(std::make_unique<QProcess>());
    process.setProcessEnvironment(m_environment);
    process.setStandardOutputFile(m_dir.filePath(QStringLiteral("logs/%1.log").arg(name)));
    // Both streams share one log file. Output, set first, starts the file anew; Append keeps the
    // error stream from emptying it again.
    process.setStandardErrorFile(m_dir.filePath(QStringLiteral("logs/%1.log").arg(name)), QIODevice::Append);
    QStringList line = asUser();
    line << program << arguments;
    // start() takes the list by reference, so it sees the arguments without the first word, which
    // takeFirst() has removed. With an empty asUser() that word is the program itself, otherwise
    // it is setpriv.
    process.start(line.takeFirst(), line);
    return process;
}

// Returns false so that a step can record its reason and give up in one statement: return
// fail(...).
bool WaylandSession::fail(const QString& why) {
    m_problem = why;
    return false;
}

// The reason of the failed step, followed by the end of each log, at most its last 2000 bytes: a
// start usually fails for something that only the program's own output explains.
QString WaylandSession::problem() const {
    QString text = m_problem;
    QDirIterator logs(m_dir.filePath(QStringLiteral("logs")), QDir::Files);
    while (logs.hasNext()) {
        QFile log(logs.next());
        if (log.open(QIODevice::ReadOnly)) {
            text += QStringLiteral("\n--- %1\n").arg(QFileInfo(log).fileName()) +
                    QString::fromUtf8(log.readAll().right(2000));
        }
    }
    return text;
}

bool WaylandSession::startBus() {
    // Only the accessibility bus (and KDE's portal's store) may be started on demand: a portal or anything
    // else the machine happens to have installed stays out of the session.
    const QString services = m_dir.filePath(QStringLiteral("services"));
    // A folder of our own holds links to just the permitted service files, and the bus
    // configuration names this folder as the place to look.
    QDir().mkpath(services);
    QStringList onDemand{QStringLiteral("org.a11y.Bus.service")};
    if (m_compositor == Compositor::kwin) {
        onDemand << QStringLiteral("org.freedesktop.impl.portal.PermissionStore.service");  // the portal's
    }
    for (const QString& service : onDemand) {
        QFile::link(QStringLiteral("/usr/share/dbus-1/services/") + service, services + QLatin1Char('/') + service);
    }
    const QString socket = runtimeFolder() + QStringLiteral("/bus");
    if (!writeSessionBusConfig(m_dir.filePath(QStringLiteral("bus.conf")), socket, services)) {
        return fail(QStringLiteral("cannot write the bus configuration"));
    }
    giveToUser(m_dir.filePath(QStringLiteral("bus.conf")));
    // Set before the daemon runs, as the socket's path is fixed by the configuration. Programs
    // started from here on inherit it.
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + socket);
    QProcess& bus = startAsUser(
        QStringLiteral("dbus"), QStringLiteral("dbus-daemon"),
        {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + m_dir.filePath(QStringLiteral("bus.conf"))});
    // A started daemon is not yet a usable one: the bus can be reached only once its socket
    // exists.
    if (!bus.waitForStarted() || !eventually([&] { return QFileInfo::exists(socket); }, 10s)) {
        return fail(QStringLiteral("the session bus did not start"));
    }
    return true;
}

// Gives the session a sound server with a silent output "spk" and a microphone "mic" that plays
// what is written into the pipe at micFifo(). The pipe takes 16-bit mono samples at 16000 Hz, so
// one second of speech is 16000 * 2 = 32000 bytes.
bool WaylandSession::startSound() {
    const QString defaults = m_dir.filePath(QStringLiteral("defaults.pa"));
    // These names must match the sink_name and source_name loaded below.
    writeWholeFile(defaults, "set-default-sink spk\nset-default-source mic\n");
    giveToUser(defaults);
    // With -n the server loads none of the machine's usual start-up script, only the modules
    // listed here. The idle time of -1 keeps it from leaving while no program is connected, and
    // anonymous access lets in the test's own user, who may differ from the session's.
    QProcess& pulse = startAsUser(
        QStringLiteral("pulseaudio"), QStringLiteral("pulseaudio"),
        {QStringLiteral("--system=false"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
         QStringLiteral("-n"), QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1"),
         QStringLiteral("--load=module-null-sink sink_name=spk"),
         QStringLiteral("--load=module-pipe-source source_name=mic file=%1 format=s16le rate=16000 channels=1")
             .arg(micFifo()),
         QStringLiteral("--file=") + defaults});
    const QString socket = runtimeFolder() + QStringLiteral("/pulse/native");
    if (!pulse.waitForStarted() ||
        !eventually([&] { return QFileInfo::exists(socket) && QFileInfo::exists(micFifo()); }, 10s)) {
        return fail(QStringLiteral("PulseAudio did not start"));
    }
    // Must come before pactl is run, which finds the server through this variable.
    m_environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
    // The server answers once it has loaded everything.
    QProcess info;
    info.setProcessEnvironment(m_environment);
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    if (!info.waitForFinished(10000) || info.exitCode() != 0) {
        return fail(QStringLiteral("PulseAudio does not answer"));
    }
    return true;
}

// Starts sway without screen or input devices and waits until its Wayland socket, its IPC socket
// and its X display are all known; only then are they put into m_environment. `config` lines
// follow our own in the configuration file.
bool WaylandSession::startSway(const QStringList& config) {
    const QString displayFile = sharedFolder() + QStringLiteral("/display");
    QStringList lines{
        QStringLiteral("output HEADLESS-1 resolution 1280x720"),
        QStringLiteral("xwayland enable"),
        // The X display sway hands its programs, for ours.
        QStringLiteral("exec sh -c 'printf %s \"$DISPLAY\" > %1'").arg(displayFile),
    };
    lines << config;
    const QString configFile = m_dir.filePath(QStringLiteral("sway.conf"));
    writeWholeFile(configFile, lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    giveToUser(configFile);

    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    // startAsUser() reads m_environment, so the variables meant for sway alone are put there just
    // for this start. Restoring the saved one keeps them from the programs started later.
    const QProcessEnvironment saved = std::exchange(m_environment, environment);
    QProcess& sway = startAsUser(QStringLiteral("sway"), QStringLiteral("sway"), {QStringLiteral("-c"), configFile});
    m_environment = saved;

    QString wayland;
    QString ipc;
    const bool up =
        sway.waitForStarted() &&
        eventually(
            [&] {
                // The names are sway's choice, so they are looked up in the runtime folder.
                // QDir::System is needed for the list to include sockets. Of "wayland-1" and
                // "wayland-1.lock" only the first is taken.
                for (const QString& name : QDir(runtimeFolder()).entryList(QDir::System)) {
                    if (name.startsWith(QLatin1String("wayland-")) && !name.endsWith(QLatin1String(".lock"))) {
                        wayland = runtimeFolder() + QLatin1Char('/') + name;
                    } else if (name.startsWith(QLatin1String("sway-ipc."))) {
                        ipc = runtimeFolder() + QLatin1Char('/') + name;
                    }
                }
                // The size is checked, not the existence: the shell creates the file empty before
                // printf writes the display into it.
                return !wayland.isEmpty() && !ipc.isEmpty() && QFileInfo(displayFile).size() > 0;
            },
            15s);
    if (!up) {
        // Names each thing still absent and whether sway lives, for example "sway did not start
        // (no IPC socket; it ended)". A program that ended points to its log, one that still runs
        // to a slow or stuck start.
        QStringList missing;
        if (wayland.isEmpty()) {
            missing << QStringLiteral("no Wayland socket");
        }
        if (ipc.isEmpty()) {
            missing << QStringLiteral("no IPC socket");
        }
        if (QFileInfo(displayFile).size() == 0) {
            missing << QStringLiteral("no X display named");
        }
        const QString state =
            sway.state() == QProcess::NotRunning ? QStringLiteral("it ended") : QStringLiteral("it still runs");
        return fail(QStringLiteral("sway did not start (%1; %2)").arg(missing.join(QStringLiteral(", ")), state));
    }
    QFile display(displayFile);
    display.open(QIODevice::ReadOnly);
    // An absolute path: programs of other users find the socket whatever their own runtime folder.
    m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
    m_environment.insert(QStringLiteral("SWAYSOCK"), ipc);
    m_environment.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(display.readAll()).trimmed());

    // XWayland lets in only its own user; a test running as root reads the desktop's X windows too.
    if (::getuid() == 0) {
        QProcess xhost;
        xhost.setProcessEnvironment(m_environment);
        // xhost has to run as the session's user, who is already let in; root could not open the
        // display to let itself in.
        QStringList line = asUser();
        line << QStringLiteral("xhost") << QStringLiteral("+si:localuser:root");
        xhost.start(line.takeFirst(), line);
        if (!xhost.waitForFinished(10000) || xhost.exitCode() != 0) {
            return fail(QStringLiteral("XWayland did not let the test's user in"));
        }
    }

    // The keyboard that stays on the seat; it types nothing.
    QProcess& keyboard = startAsUser(QStringLiteral("keyboard"), QStringLiteral("wtype"),
                                     {QStringLiteral("-s"), QStringLiteral("86400000")});
    if (!keyboard.waitForStarted() ||
        !eventually(
            [&] {
                return swaymsg({QStringLiteral("-t"), QStringLiteral("get_inputs")}).contains("\"keyboard\"");
            },
            10s)) {
        return fail(QStringLiteral("no keyboard came onto the seat"));
    }
    return true;
}

// Runs as the test's own user and finds sway through SWAYSOCK, which only startSway() sets. The
// callers that parse the tree get an empty object from empty output, and so find no window.
QByteArray WaylandSession::swaymsg(const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(QStringLiteral("swaymsg"), arguments);
    expectFinished(process, 10000);
    return process.readAllStandardOutput();
}

// Runs a short program to its end as the session's user and returns its standard output alone. The
// exit code is not passed on, so callers judge by the text.
QByteArray WaylandSession::runAsUser(const QString& program, const QStringList& arguments,
                                     const QByteArray& input) const {
    QProcess process;
    process.setProcessEnvironment(m_environment);
    QStringList line = asUser();
    line << program << arguments;
    process.start(line.takeFirst(), line);
    process.write(input);
    // Tells the program that its input is complete; one that reads to the end of its input would
    // otherwise wait until the limit.
    process.closeWriteChannel();
    expectFinished(process, 10000);
    return process.readAllStandardOutput();
}

// The copy is known by its file name alone and made once per shared folder: a second call returns
// the first copy, and two different programs of the same name would share one.
QString WaylandSession::runnableCopy(const QString& program) const {
    // A copy the session's user may run, wherever the build lies.
    const QString copy = sharedFolder() + QLatin1Char('/') + QFileInfo(program).fileName();
    if (!QFileInfo::exists(copy)) {
        QFile::copy(program, copy);
        QFile::setPermissions(
            copy, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther);
        giveToUser(copy);
    }
    return copy;
}

// Environment, platform, wrapper and program are set here whatever the caller put there; the other
// options pass through.
QvTarget::Options WaylandSession::waylandTarget(QvTarget::Options options) const {
    options.environment = m_environment;
    options.platform = QStringLiteral("wayland");
    options.wrapper = asUser();
    options.program = runnableCopy(QvTarget::program());
    return options;
}

GtkField::Options WaylandSession::waylandGtkField() const {
    QProcessEnvironment environment = m_environment;
    // The session has an X display as well, so GTK is told to use Wayland and not to choose for
    // itself.
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
    return {.environment = environment, .wrapper = asUser(), .program = runnableCopy(GtkField::program())};
}

// This and the three methods after it ask sway for its tree, so they serve a sway session only. It
// is enough here that the window exists, focused or not.
bool WaylandSession::showsWindowOf(qint64 pid) const {
    return windowIn(QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(), pid,
                    false);
}

bool WaylandSession::focusesWindowOf(qint64 pid) const {
    return windowIn(QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(), pid,
                    true);
}

// Counts from the tree's root, which is not floating. A process without windows gives zero for
// both kinds.
WaylandSession::Windows WaylandSession::windowsOf(qint64 pid) const {
    Windows windows;
    countWindowsIn(QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(), pid,
                   false, windows);
    return windows;
}

bool WaylandSession::focusWindowOf(qint64 pid) const {
    // Asked of sway each time: a window mapped meanwhile (another program's) may have taken the focus.
    return eventually(
        [&] {
            // The criterion picks the window by its process, for example "[pid=4711] focus". The
            // reply is not looked at: the tree read next shows whether the focus really moved, and
            // if not, both are tried again.
            swaymsg({QStringLiteral("[pid=%1] focus").arg(pid)});
            return focusesWindowOf(pid);
        },
        10s);
}

// Brings the target's window to the front and then the focus to `field` within it. The window
// comes first, as a field gets the keys only in the active window. A target that has ended fails
// at once, without the wait.
bool WaylandSession::focusTarget(QvTarget& target, const QString& field) const {
    if (m_compositor == Compositor::kwin) {
        // KWin says nothing of its focus to others: the program itself tells when its field has it.
        const QString activate = QStringLiteral(
                                     "var clients = workspace.clientList();\n"
                                     "for (var i = 0; i < clients.length; ++i) {\n"
                                     "    if (clients[i].pid == %1) { workspace.activeClient = clients[i]; }\n"
                                     "}\n")
                                     .arg(target.pid());
        return target.isRunning() &&
               eventually([&] { return runKwinScript(activate) && target.focusWithin(field); }, 15s);
    }
    return target.isRunning() && focusWindowOf(target.pid()) && target.focusWithin(field);
}

// Looks at the needed programs in order and stops at the first that cannot be run. `why` is
// written only then, so it must not be null, and it keeps its old value when the answer is true.
bool WaylandSession::kwinInstalled(QString* why) {
    const QString fakeKeys = QStringLiteral(QUELVOX_QV_FAKE_KEYS);
    const QStringList needed{QStringLiteral("/usr/bin/kwin_wayland"), QStringLiteral("/usr/bin/kbuildsycoca5"),
                             portalBackend(), fakeKeys};
    for (const QString& path : needed) {
        if (path.isEmpty() || !QFileInfo(path).isExecutable()) {
            *why = path.isEmpty() || path == fakeKeys
                       ? QStringLiteral("qv-fake-keys was not built (plasma-wayland-protocols missing at configure)")
                       : QStringLiteral("%1 is not installed (scripts/install-deps installs KDE's KWin and portal)")
                             .arg(path.isEmpty() ? QStringLiteral("xdg-desktop-portal-kde") : path);
            return false;
        }
    }
    return true;
}

// Writes an application entry into the session's home and returns its path. `extra` is appended as
// it is, so each of its lines needs its own line end. The file's owner is not changed here;
// startKwin() hands over the whole home once all entries are written.
QString WaylandSession::writeDesktopFile(const QString& name, const QString& exec, const QString& extra) const {
    const QString folder = m_dir.filePath(QStringLiteral("home/.local/share/applications"));
    QDir().mkpath(folder);
    const QString file = QStringLiteral("%1/%2.desktop").arg(folder, name);
    writeWholeFile(
        file,
        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n%3").arg(name, exec, extra).toUtf8());
    return file;
}

// Prepares KWin's files first, then starts it without a screen and waits for both displays.
// Desktop files, shortcuts and lock settings have to be in place, and belong to the session's
// user, before KWin runs.
bool WaylandSession::startKwin(const Options& options) {
    // The keyboard of the tests' user, which KWin lets use its fake input by this desktop file (it matches
    // the program's path), and the desktop files of KDE's own command shortcuts.
    const QString fakeKeys = runnableCopy(QStringLiteral(QUELVOX_QV_FAKE_KEYS));
    writeDesktopFile(QStringLiteral("qv-fake-keys"), fakeKeys,
                     QStringLiteral("X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n"));
    QByteArray shortcuts;
    int number = 0;
    // Each command gets an application entry and a shortcut section of the same name. The first is
    // written to qv-command-1.desktop, and its section [qv-command-1.desktop] binds the key with
    // "_launch=<key>,none,qv-command-1".
    for (const auto& [key, command] : options.kwinCommandShortcuts) {
        const QString name = QStringLiteral("qv-command-%1").arg(++number);
        writeDesktopFile(name, command);
        shortcuts +=
            QStringLiteral("[%1.desktop]\n_k_friendly_name=%1\n_launch=%2,none,%1\n\n").arg(name, key).toUtf8();
    }
    QDir().mkpath(m_dir.filePath(QStringLiteral("home/.config")));
    writeWholeFile(m_dir.filePath(QStringLiteral("home/.config/kglobalshortcutsrc")), shortcuts);
    // KWin locks an idle session after a few minutes, and a locked one gives the keys to its greeter.
    writeWholeFile(m_dir.filePath(QStringLiteral("home/.config/kscreenlockerrc")),
                   "[Daemon]\nAutolock=false\nLockOnResume=false\n");
    giveToUser(m_dir.filePath(QStringLiteral("home")));

    // KWin finds desktop files through KDE's service cache, which must be built before it starts.
    runAsUser(QStringLiteral("kbuildsycoca5"), {QStringLiteral("--noincremental")});

    // KWin starts the given program once its XWayland runs, with the display and its key: ours too.
    const QString displayFile = sharedFolder() + QStringLiteral("/display");
    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q"));  // painting without a GPU
    // As for sway, the changed environment serves this one start and is then put back.
    const QProcessEnvironment saved = std::exchange(m_environment, environment);
    QProcess& kwin = startAsUser(
        QStringLiteral("kwin"), runnableCopy(QStringLiteral("/usr/bin/kwin_wayland")),
        {QStringLiteral("--virtual"), QStringLiteral("--width"), QStringLiteral("1280"), QStringLiteral("--height"),
         QStringLiteral("800"), QStringLiteral("--xwayland"),
         QStringLiteral("sh -c 'printf \"%s\\n%s\\n\" \"$DISPLAY\" \"$XAUTHORITY\" > %1'").arg(displayFile)});
    m_environment = saved;

    // The runtime folder is the session's own, so no other compositor has taken the first name and
    // it need not be searched for.
    const QString wayland = runtimeFolder() + QStringLiteral("/wayland-0");
    const bool up = kwin.waitForStarted() && eventually(
                                                 [&] {
                                                     // KWin must also still be running: a socket and a
                                                     // display file left by one that has just ended do
                                                     // not count as a start.
                                                     return QFileInfo::exists(wayland) &&
                                                            QFileInfo(displayFile).size() > 0 &&
                                                            kwin.state() == QProcess::Running;
                                                 },
                                                 30s);
    if (!up) {
        return fail(QStringLiteral("KWin did not start"));
    }
    QFile display(displayFile);
    display.open(QIODevice::ReadOnly);
    // The file holds the display on its first line and the path of its key on the second. The
    // second is empty when no key is used; XAUTHORITY is then left unset rather than set to
    // nothing.
    const QStringList lines = QString::fromUtf8(display.readAll()).split(QLatin1Char('\n'));
    m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
    m_environment.insert(QStringLiteral("DISPLAY"), lines.value(0));
    if (!lines.value(1).isEmpty()) {
        m_environment.insert(QStringLiteral("XAUTHORITY"), lines.value(1));
    }
    if (::getuid() == 0) {
        QProcess xhost;
        xhost.setProcessEnvironment(m_environment);
        QStringList line = asUser();
        line << QStringLiteral("xhost") << QStringLiteral("+si:localuser:root");
        xhost.start(line.takeFirst(), line);
        if (!xhost.waitForFinished(10000) || xhost.exitCode() != 0) {
            return fail(QStringLiteral("XWayland did not let the test's user in"));
        }
    }
    return true;
}

// The folder depends on the distribution and the processor, so the known places are tried in turn.
// Empty when none holds a program that can be run.
QString WaylandSession::portalBackend() {
    for (const char* path :
         {"/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde",
          "/usr/lib/aarch64-linux-gnu/libexec/xdg-desktop-portal-kde", "/usr/libexec/xdg-desktop-portal-kde"}) {
        if (QFileInfo(QString::fromLatin1(path)).isExecutable()) {
            return QString::fromLatin1(path);
        }
    }
    return {};
}

// Starts KDE's back-end and then the portal that programs talk to, each awaited by its name on the
// bus. Both are started by hand, because this session's bus does not start them on demand.
bool WaylandSession::startPortal() {
    const auto onTheBus = [this](const QString& name) {
        return eventually(
            [&] {
                // Asks the bus itself whether the name has an owner, which does not try to start a
                // service as a call to the name could. gdbus prints "(true,)" once it has one.
                return runAsUser(QStringLiteral("gdbus"),
                                 {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
                                  QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
                                  QStringLiteral("org.freedesktop.DBus.NameHasOwner"), name})
                    .contains("true");
            },
            20s);
    };
    // KDE's back-end after KWin: started before it, it found no screencast protocol and refused keys.
    startAsUser(QStringLiteral("portal-kde"), portalBackend(), {});
    if (!onTheBus(QStringLiteral("org.freedesktop.impl.portal.desktop.kde"))) {
        return fail(QStringLiteral("KDE's portal back-end did not start"));
    }
    // The back-end already owns its name here, so the portal finds it when it starts. With -r it
    // would take the place of a portal already on this bus.
    startAsUser(QStringLiteral("portal"), QStringLiteral("/usr/libexec/xdg-desktop-portal"), {QStringLiteral("-r")});
    if (!onTheBus(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        return fail(QStringLiteral("xdg-desktop-portal did not start"));
    }
    return true;
}

// Not started through startAsUser(), which sends the output to a log: here the output is the
// helper's answers and has to be read line by line. Only its errors go to a log.
bool WaylandSession::startFakeKeys() {
    auto& process = *m_processes.emplace_back(std::make_unique<QProcess>());
    // The process belongs to m_processes, and the destructor stops it with the others; this
    // pointer is only for key().
    m_fakeKeys = &process;
    process.setProcessEnvironment(m_environment);
    process.setStandardErrorFile(m_dir.filePath(QStringLiteral("logs/fake-keys.log")));
    QStringList line = asUser();
    line << runnableCopy(QStringLiteral(QUELVOX_QV_FAKE_KEYS));
    process.start(line.takeFirst(), line);
    if (!process.waitForStarted() ||
        !eventually([&] { return process.canReadLine() || process.state() != QProcess::Running; }, 20s) ||
        process.readLine().trimmed() != "ready") {
        return fail(QStringLiteral("KWin did not let qv-fake-keys send keys"));
    }
    return true;
}

// Sends one line, such as "down 30", and waits for the helper's "ok", so keys arrive in the order
// of the calls and each answer is read before the next is sent. Press and release are separate
// calls: a key put down stays down until it is sent up. False without a helper, as in a sway
// session.
bool WaylandSession::key(int code, bool down) {
    if (m_fakeKeys == nullptr) {
        return false;
    }
    m_fakeKeys->write(
        QStringLiteral("%1 %2\n").arg(down ? QStringLiteral("down") : QStringLiteral("up")).arg(code).toUtf8());
    return eventually([&] { return m_fakeKeys->canReadLine(); }, 10s) && m_fakeKeys->readLine().trimmed() == "ok";
}

// Has KWin load, start and unload a script. True means that KWin answered the load, not that the
// script achieved anything; the caller has to check the effect, as focusTarget() does.
bool WaylandSession::runKwinScript(const QString& script) const {
    // Counts across all sessions of the process, so each run has a new name and file and is not
    // taken for a script loaded before.
    static int s_scripts = 0;
    const QString name = QStringLiteral("qv-script-%1").arg(++s_scripts);
    const QString file = sharedFolder() + QLatin1Char('/') + name + QStringLiteral(".js");
    writeWholeFile(file, script.toUtf8());
    giveToUser(file);
    const QStringList call{QStringLiteral("call"),          QStringLiteral("--session"),
                           QStringLiteral("--dest"),        QStringLiteral("org.kde.KWin"),
                           QStringLiteral("--object-path"), QStringLiteral("/Scripting"),
                           QStringLiteral("--method")};
    // gdbus prints the reply to its standard output and an error to the other stream, so empty
    // output means that the call failed.
    if (runAsUser(QStringLiteral("gdbus"),
                  call + QStringList{QStringLiteral("org.kde.kwin.Scripting.loadScript"), file, name})
            .isEmpty()) {
        return false;
    }
    runAsUser(QStringLiteral("gdbus"), call + QStringList{QStringLiteral("org.kde.kwin.Scripting.start")});
    // Unloaded by the name it was loaded under, so that repeated tries do not pile up scripts in
    // KWin.
    runAsUser(QStringLiteral("gdbus"), call + QStringList{QStringLiteral("org.kde.kwin.Scripting.unloadScript"), name});
    return true;
}
