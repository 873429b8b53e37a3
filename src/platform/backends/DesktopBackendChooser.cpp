#include "platform/backends/DesktopBackendChooser.h"

#include "platform/base/Logging.h"
#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/atspi/AtspiAccessibility.h"
#include "platform/desktop/x11/DesktopSwitchWatcher.h"
#include "platform/desktop/x11/X11ApplicationWorkspace.h"
#include "platform/desktop/x11/X11GlobalInput.h"
#include "platform/desktop/x11/X11Pasteboard.h"
#include "platform/desktop/x11/X11PrimarySelection.h"
#include "platform/desktop/x11/XTestKeySynthesizer.h"

#include <QGuiApplication>

QUELVOX_LOGGING_CATEGORY(lcGlobalInput, "GlobalInput")

namespace {

GlobalInput* makeGlobalInput() {
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb")) {
        qCInfo(lcGlobalInput) << "hotkeys are off: global keys need X11, and the platform is" << platform;
        return nullptr;
    }
    QString error;
    std::unique_ptr<X11GlobalInput> input = X11GlobalInput::start(&error);
    if (!input) {
        qCWarning(lcGlobalInput) << "hotkeys are off:" << error;
    }
    return input.release();
}

}  // namespace

namespace DesktopBackendChooser {

void install() {
    DesktopBackends backends;
    // Function-local statics: these back-ends are torn down at exit, after the application, as before.
    backends.accessibility = []() -> Accessibility* {
        static AtspiAccessibility accessibility;
        return &accessibility;
    };
    backends.applicationWorkspace = []() -> ApplicationWorkspace* {
        static X11ApplicationWorkspace workspace;
        return &workspace;
    };
    backends.keySynthesizer = []() -> KeySynthesizer* {
        static XTestKeySynthesizer synthesizer;
        return &synthesizer;
    };
    backends.pasteboard = []() -> Pasteboard* {
        return new X11Pasteboard();  // lives until the process exits
    };
    backends.globalInput = makeGlobalInput;
    backends.readPrimarySelection = X11PrimarySelection::readText;
    backends.watchDesktopSwitches = [](QObject* owner, std::function<void()> desktopSwitched) {
        auto* watcher = new DesktopSwitchWatcher(owner);
        QObject::connect(watcher, &DesktopSwitchWatcher::desktopSwitched, owner, std::move(desktopSwitched));
    };
    DesktopBackends::install(std::move(backends));
}

}  // namespace DesktopBackendChooser
