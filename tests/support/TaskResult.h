#pragma once

#include <QCoroTask>

#include <memory>
#include <optional>

// Starts a coroutine from a test and keeps its result: the returned value is empty until the task ends.
// The test drives time and the event loop meanwhile and reads the result once it is there.
template <typename T>
std::shared_ptr<std::optional<T>> startTask(QCoro::Task<T> task) {
    auto result = std::make_shared<std::optional<T>>();
    [](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<> {
        T value = co_await running;
        *into = std::move(value);
    }(std::move(task), result);
    return result;
}

// The same for a task without a result: true once it has ended.
inline std::shared_ptr<bool> startTask(QCoro::Task<> task) {
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<> running, std::shared_ptr<bool> into) -> QCoro::Task<> {
        co_await running;
        *into = true;
    }(std::move(task), done);
    return done;
}
