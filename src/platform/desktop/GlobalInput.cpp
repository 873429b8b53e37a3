#include "platform/desktop/GlobalInput.h"

#include "platform/desktop/DesktopBackends.h"

#include <QCoreApplication>

GlobalInput::GlobalInput(QObject* parent) : QObject(parent) {}

GlobalInput& GlobalInput::shared() {
    static GlobalInput* instance = [] {
        const auto& make = DesktopBackends::installed().globalInput;
        GlobalInput* input = make ? make() : nullptr;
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
