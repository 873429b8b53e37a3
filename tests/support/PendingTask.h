#pragma once

#include <QCoroTask>

#include <memory>

// A started task that the code under test awaits while the test only watches whether it has ended.
class PendingTask {
public:
    explicit PendingTask(QCoro::Task<> task) { markWhenDone(std::move(task), m_done); }
    bool finished() const { return *m_done; }

private:
    static QCoro::Task<> markWhenDone(QCoro::Task<> task, std::shared_ptr<bool> done) {
        co_await std::move(task);
        *done = true;
    }

    std::shared_ptr<bool> m_done = std::make_shared<bool>(false);
};
