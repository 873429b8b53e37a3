#include "ui/common/CoalescedCall.h"

#include <QMetaObject>
#include <QObject>

CoalescedCall::CoalescedCall(QObject* context, std::function<void()> call)
    : m_context(context), m_call(std::move(call)) {}

void CoalescedCall::request() {
    if (m_pending || !m_context) {
        return;
    }
    m_pending = true;
    // A posted call, not a timer: it runs as soon as the loop has delivered what is already queued.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_pending = false;
            m_call();
        },
        Qt::QueuedConnection);
}
