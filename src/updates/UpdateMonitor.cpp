#include "updates/UpdateMonitor.h"

#include <QCoreApplication>

UpdateMonitor::UpdateMonitor() = default;

UpdateMonitor& UpdateMonitor::shared() {
    static auto* monitor = [] {
        auto* created = new UpdateMonitor;
        if (auto* app = QCoreApplication::instance()) {
            created->moveToThread(app->thread());
        }
        return created;
    }();
    return *monitor;
}
