#pragma once

#include "core/NotificationType.h"
#include "indicators/AppToast.h"
#include "indicators/AppToastView.h"
#include "indicators/PanelWindow.h"

#include <QString>

#include <optional>
#include <ostream>

// The app's toast on screen now, as the user reads it: its message and its kind.
struct ShownToast {
    QString message;
    NotificationType type;
    bool operator==(const ShownToast&) const = default;

    // Nothing while no toast is up.
    static std::optional<ShownToast> now() {
        PanelWindow* panel = AppToast::panel();
        const AppToastView* view = panel != nullptr ? panel->findChild<AppToastView*>() : nullptr;
        return view != nullptr ? std::optional(ShownToast{view->message(), view->type()}) : std::nullopt;
    }
};

inline void PrintTo(const ShownToast& shown, std::ostream* out) {
    *out << '"' << shown.message.toStdString() << "\" (" << notificationTypeName(shown.type).toStdString() << ')';
}
