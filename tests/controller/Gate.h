#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

// Holds a coroutine at a point until the test opens it; an open gate lets everything through.
class Gate : public QObject {
    Q_OBJECT

public:
    bool isClosed() const { return m_closed; }
    void close() { m_closed = true; }
    void open() {
        m_closed = false;
        Q_EMIT opened();
    }
    QCoro::Task<> pass() {
        if (m_closed) {
            co_await qCoro(this, &Gate::opened);
        }
    }

Q_SIGNALS:
    void opened();

private:
    bool m_closed = false;
};
