#include "platform/desktop/x11/X11GlobalInput.h"

#include "platform/base/Logging.h"
#include "platform/desktop/x11/X11KeySymbols.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWindow>

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcX11GlobalInput, "GlobalInput")

std::unique_ptr<X11GlobalInput> X11GlobalInput::start(QString* error) {
    std::unique_ptr<X11GlobalInput> input(new X11GlobalInput());
    X11GlobalInput* self = input.get();
    // The callbacks run on the monitor thread. Each report becomes a queued call on this object, which
    // Qt drops if the object is gone by the time the main thread gets to it.
    GlobalKeyMonitor::Callbacks callbacks;
    callbacks.keyChanged = [self](GlobalKey key, bool active, double time) {
        QMetaObject::invokeMethod(
            self, [self, key, active, time] { Q_EMIT self->keyChanged(key, active, time); }, Qt::QueuedConnection);
    };
    callbacks.otherPressed = [self](double time) {
        QMetaObject::invokeMethod(
            self, [self, time] { Q_EMIT self->otherInputPressed(time); }, Qt::QueuedConnection);
    };
    callbacks.buttonChanged = [self](int button, bool pressed, double time, std::vector<unsigned long> windows) {
        QMetaObject::invokeMethod(
            self,
            [self, button, pressed, time, windows = std::move(windows)] {
                Q_EMIT self->buttonChanged(button, pressed, time, pressed && self->isOverOwnWindow(windows));
            },
            Qt::QueuedConnection);
    };
    callbacks.grabbedKey = [self](int grabId, bool pressed, double time) {
        QMetaObject::invokeMethod(
            self, [self, grabId, pressed, time] { Q_EMIT self->grabbedKeyChanged(grabId, pressed, time); },
            Qt::QueuedConnection);
    };
    callbacks.grabChanged = [self](int grabId, GrabOutcome outcome) {
        QMetaObject::invokeMethod(
            self, [self, grabId, outcome] { Q_EMIT self->grabChanged(grabId, outcome); }, Qt::QueuedConnection);
    };
    callbacks.layoutChanged = [self] {
        QMetaObject::invokeMethod(
            self, [] { qCInfo(lcX11GlobalInput) << "the keyboard layout changed; keys looked up again"; },
            Qt::QueuedConnection);
    };
    std::string reason;
    input->m_monitor = GlobalKeyMonitor::start(nullptr, std::move(callbacks), &reason);
    if (!input->m_monitor) {
        if (error) {
            *error = QString::fromStdString(reason);
        }
        return nullptr;
    }
    qCInfo(lcX11GlobalInput) << "watching global keys on X11";
    return input;
}

// The monitor goes first: its thread is joined before anything it reports to is destroyed.
X11GlobalInput::~X11GlobalInput() {
    m_monitor.reset();
}

GrabOutcome X11GlobalInput::grab(int grabId, QKeyCombination combination, const QString&) {
    const auto keys = X11KeySymbols::combination(combination);
    if (!keys) {
        m_monitor->ungrab(grabId);
        return GrabOutcome::noKeyCode;
    }
    return m_monitor->grab(grabId, *keys);
}

void X11GlobalInput::ungrab(int grabId) {
    m_monitor->ungrab(grabId);
}

void X11GlobalInput::setButtonsWatched(bool watched) {
    m_monitor->setButtonsWatched(watched);
}

bool X11GlobalInput::isOverOwnWindow(const std::vector<unsigned long>& pointerWindows) const {
    const auto windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [&](QWindow* window) {
        return window->isVisible() && window->handle() &&
               std::find(pointerWindows.begin(), pointerWindows.end(), static_cast<unsigned long>(window->winId())) !=
                   pointerWindows.end();
    });
}
