#include "platform/backends/DesktopBackendChooser.h"

#include "platform/backends/RoutedGlobalInput.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopRoutes.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/atspi/AtspiAccessibility.h"
#include "platform/desktop/atspi/AtspiApplicationWorkspace.h"
#include "platform/desktop/evdev/EvdevGlobalInput.h"
#include "platform/desktop/evdev/UdevKeyboardMonitor.h"
#include "platform/desktop/portal/PortalGlobalInput.h"
#include "platform/desktop/portal/PortalKeySynthesizer.h"
#include "platform/desktop/portal/PortalRequest.h"
#include "platform/desktop/sway/SwayApplicationWorkspace.h"
#include "platform/desktop/wayland/VirtualKeyboardSynthesizer.h"
#include "platform/desktop/wayland/WaylandKeymap.h"
#include "platform/desktop/wayland/WaylandPasteboard.h"
#include "platform/desktop/x11/DesktopSwitchWatcher.h"
#include "platform/desktop/x11/GtkThemeWatcher.h"
#include "platform/desktop/x11/X11ApplicationWorkspace.h"
#include "platform/desktop/x11/X11GlobalInput.h"
#include "platform/desktop/x11/X11Pasteboard.h"
#include "platform/desktop/x11/X11PrimarySelection.h"
#include "platform/desktop/x11/XTestKeySynthesizer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QPointer>

#include <cstdint>
#include <set>

QUELVOX_LOGGING_CATEGORY(lcGlobalInput, "GlobalInput")
QUELVOX_LOGGING_CATEGORY(lcTyping, "Typing")

namespace {

// The routes of a Wayland desktop, best first; the running copy's commands come after them all.
std::vector<RoutedGlobalInput::Route> waylandKeyRoutes() {
    std::vector<RoutedGlobalInput::Route> routes;
    if (UserDefaults::standard().boolValue(InputRoute::kUseKeyboardDevicesKey, false)) {
        routes.push_back({InputRoute::Kind::keyboardDevices, [](RoutedGlobalInput::Refusal* refusal) {
                              EvdevGlobalInput::Options options;
                              options.monitor = UdevKeyboardMonitor::start();
                              std::unique_ptr<GlobalInput> input =
                                  EvdevGlobalInput::start(std::move(options), &refusal->reason);
                              if (!input && KeyboardDevices::access() == KeyboardDevices::Access::denied) {
                                  refusal->missingConsent = InputRoute::kNoDeviceAccess;
                              }
                              return input;
                          }});
    }
    routes.push_back({InputRoute::Kind::desktopShortcut, [](RoutedGlobalInput::Refusal*) {
                          const QString desktop = DesktopSession::desktopName();
                          auto portal = std::make_unique<PortalGlobalInput>(
                              QDBusConnection::sessionBus(),
                              PortalGlobalInput::Options{desktop, PortalGlobalInput::bindsLoneModifiers(desktop)});
                          portal->start();
                          return std::unique_ptr<GlobalInput>(std::move(portal));
                      }});
    return routes;
}

GlobalInput* makeWaylandGlobalInput() {
    auto* routed = new RoutedGlobalInput(waylandKeyRoutes(), DesktopSession::desktopName());
    QObject::connect(&UserDefaults::standard(), &UserDefaults::valueChanged, routed, [routed](const QString& key) {
        if (key == InputRoute::kUseKeyboardDevicesKey) {
            routed->setRoutes(waylandKeyRoutes());
        }
    });
    // A desktop that restarts its portal offers its shortcuts again.
    auto* portal = new QDBusServiceWatcher(PortalRequest::kService, QDBusConnection::sessionBus(),
                                           QDBusServiceWatcher::WatchForRegistration, routed);
    QObject::connect(portal, &QDBusServiceWatcher::serviceRegistered, routed, &RoutedGlobalInput::retry);
    return routed;
}

GlobalInput* makeGlobalInput() {
    if (DesktopSession::isWayland()) {
        return makeWaylandGlobalInput();
    }
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb")) {
        qCInfo(lcGlobalInput) << "hotkeys are off: global keys need X11, and the platform is" << platform;
        return nullptr;
    }
    QString error;
    std::unique_ptr<X11GlobalInput> input = X11GlobalInput::start(&error);
    if (!input) {
        qCWarning(lcGlobalInput) << "hotkeys are off:" << error << "- commands still reach the recording key";
        DesktopRoutes::shared().setKeyRoute(InputRoute::command());
        return nullptr;
    }
    qCInfo(lcGlobalInput) << "Recording key: X11";
    DesktopRoutes::shared().setKeyRoute(InputRoute::x11());
    return input.release();
}

// The clipboard of this session: on Wayland the compositor's own where it offers data control (wlroots,
// KDE), which every program pastes from; else the X server's (on Wayland XWayland's, which the desktop
// passes on to its own programs as far as it does).
bool s_waylandClipboard = false;

Pasteboard* makePasteboard() {
    if (DesktopSession::isWayland()) {
        auto wayland = std::make_unique<WaylandPasteboard>();
        if (wayland->isAvailable()) {
            s_waylandClipboard = true;
            qCInfo(lcTyping) << "Clipboard: the compositor's (data control)";
            return wayland.release();
        }
        qCInfo(lcTyping) << "Clipboard: XWayland's (the compositor offers no data control)";
    }
    return new X11Pasteboard();
}

bool usesWaylandClipboard() {
    Pasteboard::shared();  // chosen on first use
    return s_waylandClipboard;
}

// Which keysyms the desktop types whatever layout the user switched to: those of its keymap; printable
// ASCII when the keymap cannot be read.
PortalKeySynthesizer::KeymapHas desktopKeymap() {
    if (std::optional<std::set<std::uint32_t>> keysyms = WaylandKeymap::keysymsOnEveryLayout()) {
        qCInfo(lcTyping) << "The desktop's keymap types" << keysyms->size()
                         << "keysyms on every layout; texts with other characters are pasted";
        return [keysyms = std::move(*keysyms)](std::uint32_t keysym) { return keysyms.contains(keysym); };
    }
    qCInfo(lcTyping) << "The desktop's keymap could not be read: texts beyond printable ASCII are pasted";
    return PortalKeySynthesizer::isPrintableAscii;
}

void announceTypingRoute(const TypingRoute& route) {
    if (route == DesktopRoutes::shared().typingRoute()) {
        return;
    }
    qCInfo(lcTyping).noquote() << "Typing at the cursor:" << route.description;
    DesktopRoutes::shared().setTypingRoute(route);
}

// Keys through the desktop's RemoteDesktop portal; the route turns to the clipboard when the user refuses
// them or the desktop ends the session, and back when the user allows them on being asked again.
std::unique_ptr<KeySynthesizer> makePortalKeySynthesizer(uint version) {
    // The global input tells what it knows of the modifiers the user holds, which the keys wait for.
    auto synthesizer = std::make_unique<PortalKeySynthesizer>(QDBusConnection::sessionBus(), UserDefaults::standard(),
                                                              version, desktopKeymap(), &GlobalInput::shared());
    QObject::connect(synthesizer->session(), &RemoteDesktopSession::ended, synthesizer.get(),
                     [] { announceTypingRoute(TypingRoute::clipboardOnly()); });
    QObject::connect(synthesizer->session(), &RemoteDesktopSession::started, synthesizer.get(),
                     [] { announceTypingRoute(TypingRoute::remoteDesktop()); });
    return synthesizer;
}

// The keys of this session, chosen when the first text is about to go out and said once: on Wayland a
// virtual keyboard of the compositor's seat where it offers one (wlroots), else the desktop's
// RemoteDesktop portal (GNOME, KDE), else XTest, which reaches the X11 programs only and leaves the
// desktop's own programs the clipboard.
std::unique_ptr<KeySynthesizer> makeKeySynthesizer() {
    TypingRoute route = TypingRoute::keys();
    std::unique_ptr<KeySynthesizer> synthesizer;
    std::optional<uint> portalVersion;
    if (!DesktopSession::isWayland()) {
        synthesizer = std::make_unique<XTestKeySynthesizer>();
        qCInfo(lcTyping).noquote() << "Typing at the cursor:" << route.description;
    } else if (auto virtualKeyboard =
                   std::make_unique<VirtualKeyboardSynthesizer>(QByteArray(), usesWaylandClipboard());
               virtualKeyboard->isAvailable()) {
        synthesizer = std::move(virtualKeyboard);
        route = TypingRoute::virtualKeyboard();
        qCInfo(lcTyping).noquote() << "Typing at the cursor:" << route.description
                                   << "(the compositor offers virtual keyboards)";
    } else if (portalVersion = RemoteDesktopSession::offeredVersion(QDBusConnection::sessionBus()); portalVersion) {
        synthesizer = makePortalKeySynthesizer(*portalVersion);
        route = TypingRoute::remoteDesktop();
        // Plasma 5.27 grants it to a program that is not sandboxed without a dialog (measured); GNOME asks.
        const QString asking =
            DesktopSession::desktopName() == QLatin1String("Plasma") ? QStringLiteral("Plasma grants it without asking")
            : *portalVersion >= 2                                    ? QStringLiteral("the desktop asks the user once")
                                  : QStringLiteral("the desktop asks the user at each start of Quelvox");
        qCInfo(lcTyping).noquote() << "Typing at the cursor:" << route.description << "(RemoteDesktop portal, version"
                                   << *portalVersion << "-" << asking + QLatin1Char(')');
    } else {
        synthesizer = std::make_unique<XTestKeySynthesizer>(QByteArray(), KeySynthesizer::Reach::x11Programs);
        route = synthesizer->isAvailable() ? TypingRoute::x11Programs() : TypingRoute::clipboardOnly();
        qCInfo(lcTyping).noquote()
            << "Typing at the cursor:" << route.description
            << "(the compositor offers no virtual keyboard and the desktop no remote control; XTest through XWayland "
               "reaches X11 programs only, the desktop's own programs get the text on the clipboard)";
    }
    DesktopRoutes::shared().setTypingRoute(route);
    return synthesizer;
}

// X11 sees only its own programs, and on a Wayland desktop keeps calling the last of them active while
// a native Wayland program has the focus; sway tells which window really has it, elsewhere the
// accessibility bus which program.
std::unique_ptr<ApplicationWorkspace> makeApplicationWorkspace() {
    auto x11 = std::make_unique<X11ApplicationWorkspace>();
    if (!DesktopSession::isWayland()) {
        return x11;
    }
    if (const QString swaySocket = SwayIpc::sessionSocket(); !swaySocket.isEmpty()) {
        qCInfo(lcTyping) << "The focused program: from sway";
        return std::make_unique<SwayApplicationWorkspace>(std::move(x11), SwayIpc(swaySocket));
    }
    qCInfo(lcTyping) << "The focused program: from the accessibility bus";
    return std::make_unique<AtspiApplicationWorkspace>(std::move(x11));
}

// sway 1.7 gives the focus to every new X11 window, even to ours that ask never to take it (the recorder
// panel, the notes): the program being dictated into would lose the keys. Asked once, for this process's
// panels only; sway forgets it when its configuration is reloaded.
void keepPanelsOutOfTheFocus(const SwayIpc& sway) {
    const qint64 pid = QCoreApplication::applicationPid();
    const Result<void, SwayIpc::Error> done = sway.run(
        QStringLiteral("no_focus [pid=%1 window_type=\"utility\"]; no_focus [pid=%1 window_type=\"notification\"]")
            .arg(pid));
    if (!done) {
        qCWarning(lcTyping) << "the recorder panel may take the focus on sway:" << SwayIpc::describe(done.error());
    }
}

}  // namespace

namespace DesktopBackendChooser {

void install() {
    if (DesktopSession::isWayland() && !SwayIpc::sessionSocket().isEmpty()) {
        keepPanelsOutOfTheFocus(SwayIpc(SwayIpc::sessionSocket()));
    }
    DesktopBackends backends;
    // Function-local statics: these back-ends are torn down at exit, after the application, as before.
    backends.accessibility = []() -> Accessibility* {
        static AtspiAccessibility accessibility;
        return &accessibility;
    };
    backends.applicationWorkspace = []() -> ApplicationWorkspace* {
        static const std::unique_ptr<ApplicationWorkspace> workspace = makeApplicationWorkspace();
        return workspace.get();
    };
    backends.keySynthesizer = []() -> KeySynthesizer* {
        static const std::unique_ptr<KeySynthesizer> synthesizer = makeKeySynthesizer();
        return synthesizer.get();
    };
    backends.pasteboard = []() -> Pasteboard* {
        return makePasteboard();  // lives until the process exits
    };
    backends.globalInput = makeGlobalInput;
    backends.readPrimarySelection = X11PrimarySelection::readText;
    backends.watchDesktopSwitches = [](QObject* owner, std::function<void()> desktopSwitched) {
        auto* watcher = new DesktopSwitchWatcher(owner);
        QObject::connect(watcher, &DesktopSwitchWatcher::desktopSwitched, owner, std::move(desktopSwitched));
    };
    backends.watchGtkThemeName = [](QObject* owner, std::function<void()> changed) {
        auto* watcher = new GtkThemeWatcher(QByteArray(), owner);
        QObject::connect(watcher, &GtkThemeWatcher::themeNameChanged, owner, std::move(changed));
        return [watcher = QPointer<GtkThemeWatcher>(watcher)]() -> std::optional<QString> {
            if (const GtkThemeWatcher* alive = watcher.data(); alive != nullptr) {
                return alive->themeName();
            }
            return std::nullopt;
        };
    };
    DesktopBackends::install(std::move(backends));
}

}  // namespace DesktopBackendChooser
