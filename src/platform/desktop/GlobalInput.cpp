#include "platform/desktop/GlobalInput.h"

#include "platform/desktop/DesktopBackends.h"

#include <QCoreApplication>

#include <chrono>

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

double GlobalInput::steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

GrabOutcome GlobalInput::grab(int, QKeyCombination, const QString&) {
    return GrabOutcome::unavailable;
}

void GlobalInput::ungrab(int) {}

void GlobalInput::setButtonsWatched(bool) {}

void GlobalInput::setRecordingKeys(const std::vector<GlobalKey>&) {}

void GlobalInput::handleCommand(DictationCommand command, double time) {
    switch (command) {
    case DictationCommand::press:
        Q_EMIT recordingKeyChanged(true, time);
        break;
    case DictationCommand::release:
        Q_EMIT recordingKeyChanged(false, time);
        break;
    case DictationCommand::toggle:
        Q_EMIT recordingKeyChanged(true, time);
        Q_EMIT recordingKeyChanged(false, time);
        break;
    case DictationCommand::cancel:
        Q_EMIT keyChanged(GlobalKey::escape, true, time);
        Q_EMIT keyChanged(GlobalKey::escape, false, time);
        break;
    case DictationCommand::pasteLast:
    case DictationCommand::retryLast:
        Q_EMIT shortcutRequested(QString::fromLatin1(DictationCommands::shortcutName(command)), time);
        break;
    }
}
