#include "app/QuitGuard.h"

#include "platform/base/Logging.h"

#include <QCoreApplication>
#include <QEvent>

QUELVOX_LOGGING_CATEGORY(lcQuitGuard, "QuelvoxApp")

QuitGuard::QuitGuard(QCoreApplication& application) : QObject(&application), m_application(application) {
    m_application.installEventFilter(this);
}

bool QuitGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_application && event->type() == QEvent::Quit) {
        qCInfo(lcQuitGuard) << "quitting";
        // exit() ends the event loop (and any dialog's loop inside it) without asking the windows.
        QCoreApplication::exit(0);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
