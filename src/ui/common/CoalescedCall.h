#pragma once

#include <QPointer>

#include <functional>

class QObject;

// Runs a call once on a later turn of the event loop, however often it was asked for in between: a
// burst of changes (a dictation saves its entry several times and updates the counters between the
// saves) is read once. Nothing is called after the context is gone.
class CoalescedCall {
public:
    CoalescedCall(QObject* context, std::function<void()> call);

    void request();
    bool isPending() const { return m_pending; }

private:
    QPointer<QObject> m_context;
    std::function<void()> m_call;
    bool m_pending = false;
};
