#pragma once

#include "core/NotificationType.h"

#include <QString>

// Shows a toast: the larger, longer-lived message the recording indicators put on screen (a failed
// device switch, a microphone set too quietly). The indicators provide the real one; until then, and
// in tests, callers get none() or a fake.
class ToastPresenter {
public:
    virtual ~ToastPresenter() = default;

    virtual void show(const QString& message, NotificationType type, double durationSeconds) = 0;

    // Shows nothing; logs that a toast was due, by kind and length only.
    static ToastPresenter& none();

    // The process's presenter: the one the app installed at start, else none(). Main thread only.
    static ToastPresenter& shared();
    static void install(ToastPresenter& presenter);
    // Shows each toast through the presenter shared() gives at that moment: for objects made before the
    // app installs its presenter, which would otherwise keep none() for good.
    static ToastPresenter& current();
};
