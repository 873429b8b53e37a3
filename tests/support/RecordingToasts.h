#pragma once

#include "audio/ToastPresenter.h"

#include <QString>

#include <vector>

// Keeps every toast it is asked to show, in order.
class RecordingToasts final : public ToastPresenter {
public:
    struct Toast {
        QString message;
        NotificationType type;
        double seconds;
    };
    void show(const QString& message, NotificationType type, double seconds) override {
        shown.push_back({message, type, seconds});
    }
    std::vector<Toast> shown;
};
