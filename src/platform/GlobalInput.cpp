#include "platform/GlobalInput.h"

#include "platform/Logging.h"
#include "platform/linux/X11GlobalInput.h"

#include <QCoreApplication>
#include <QGuiApplication>

QUELVOX_LOGGING_CATEGORY(lcGlobalInput, "GlobalInput")

GlobalInput::GlobalInput(QObject* parent) : QObject(parent) {}

GlobalInput& GlobalInput::shared() {
    static GlobalInput* instance = [] {
        GlobalInput* input = nullptr;
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("xcb")) {
            qCInfo(lcGlobalInput) << "hotkeys are off: global keys need X11, and the platform is" << platform;
        } else {
            QString error;
            input = X11GlobalInput::start(&error).release();
            if (!input) {
                qCWarning(lcGlobalInput) << "hotkeys are off:" << error;
            }
        }
        if (!input) {
            input = new GlobalInput();
        }
        // Ends with the application, which stops the monitor thread and frees the grabs.
        input->setParent(QCoreApplication::instance());
        return input;
    }();
    return *instance;
}

GrabOutcome GlobalInput::grab(int, QKeyCombination) {
    return GrabOutcome::unavailable;
}

void GlobalInput::ungrab(int) {}

void GlobalInput::setButtonsWatched(bool) {}
