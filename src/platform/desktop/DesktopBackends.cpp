#include "platform/desktop/DesktopBackends.h"

#include <QtGlobal>

namespace {

DesktopBackends& slot() {
    static DesktopBackends backends;
    return backends;
}

}  // namespace

void DesktopBackends::install(DesktopBackends backends) {
    slot() = std::move(backends);
}

const DesktopBackends& DesktopBackends::installed() {
    return slot();
}

void DesktopBackends::missing(const char* what) {
    qFatal("no desktop back-end for %s: install the session's back-ends at start", what);
}
