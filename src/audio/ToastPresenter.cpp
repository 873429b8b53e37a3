#include "audio/ToastPresenter.h"

#include "platform/base/Logging.h"

QUELVOX_LOGGING_CATEGORY(lcToast, "AppToast")

namespace {

class NoToastPresenter final : public ToastPresenter {
public:
    void show(const QString& message, NotificationType type, double durationSeconds) override {
        qCInfo(lcToast).noquote() << "Toast [" + notificationTypeName(type) + "] for" << durationSeconds
                                  << "s:" << privateText(message);
    }
};

}  // namespace

ToastPresenter& ToastPresenter::none() {
    static NoToastPresenter presenter;
    return presenter;
}

namespace {

ToastPresenter* g_installed = nullptr;

}  // namespace

ToastPresenter& ToastPresenter::shared() {
    return g_installed ? *g_installed : none();
}

void ToastPresenter::install(ToastPresenter& presenter) {
    g_installed = &presenter;
}

namespace {

class CurrentToastPresenter final : public ToastPresenter {
public:
    void show(const QString& message, NotificationType type, double durationSeconds) override {
        ToastPresenter::shared().show(message, type, durationSeconds);
    }
};

}  // namespace

ToastPresenter& ToastPresenter::current() {
    static CurrentToastPresenter presenter;
    return presenter;
}
