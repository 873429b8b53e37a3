#pragma once

#include "platform/base/SerialWorker.h"

#include <QFuture>
#include <QPromise>

#include <memory>

// Runs `job` on `worker` after the jobs already posted; the future holds what it returned.
template <typename T, typename Job>
QFuture<T> runOnWorker(SerialWorker& worker, Job job) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    worker.post([promise, job = std::move(job)] {
        promise->addResult(job());
        promise->finish();
    });
    return future;
}
