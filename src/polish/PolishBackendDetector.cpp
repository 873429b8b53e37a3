/*
 * Finds out which local model servers are installed and answering, and announces changes. An
 * update that cannot use the cache starts two file tests and two HTTP probes, waits for all four
 * and folds each pair into one BackendState. It keeps those states with the time and hands them to
 * publish, which emits a signal only for a state that differs from the one last shown. A cached
 * update goes straight to publish.
 */
#include "polish/PolishBackendDetector.h"

#include "platform/base/SystemLanguageModel.h"
#include "polish/AppleFoundationPolish.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A home folder on a hung network mount would block a stat, so the tests run on the thread pool.
QCoro::Task<bool> anyExists(QStringList paths) {
    // The worker gets its own copy of the list, so it does not depend on the coroutine's. The
    // first path found ends the search, and an empty list gives false.
    const QFuture<bool> testing = QtConcurrent::run([paths] {
        for (const QString& path : paths) {
            if (QFileInfo::exists(path)) {
                return true;
            }
        }
        return false;
    });
    const bool exists = co_await testing;
    co_return exists;
}

// An answering server outranks the file test: it counts as running even when none of the install
// paths exists.
BackendState stateOf(bool running, bool installed) {
    if (running) {
        return BackendState::running;
    }
    return installed ? BackendState::installedNotRunning : BackendState::absent;
}

}  // namespace

PolishBackendDetector::PolishBackendDetector(Clock& clock, Locations locations, QObject* parent)
    : QObject(parent), m_clock(clock), m_locations(std::move(locations)), m_http(clock) {}

PolishBackendDetector::Locations PolishBackendDetector::defaultLocations() {
    const QString home = QDir::homePath();
    return {
        {home + QStringLiteral("/.lmstudio"), home + QStringLiteral("/.cache/lm-studio")},
        {home + QStringLiteral("/.ollama"), QStringLiteral("/usr/local/bin/ollama"), QStringLiteral("/usr/bin/ollama"),
         QStringLiteral("/usr/share/ollama")},
        QUrl(QStringLiteral("http://127.0.0.1:1234/v1/models")),
        QUrl(QStringLiteral("http://127.0.0.1:11434/v1/models")),
    };
}

bool PolishBackendDetector::appleIntelligenceAvailable(const SystemLanguageModel& model) {
    return !AppleFoundationPolish::unavailability(model).has_value();
}

bool PolishBackendDetector::appleIntelligenceAvailable() {
    return appleIntelligenceAvailable(SystemLanguageModel::system());
}

QCoro::Task<bool> PolishBackendDetector::isLMStudioInstalled() const {
    return anyExists(m_locations.lmStudioInstallPaths);
}

QCoro::Task<bool> PolishBackendDetector::isOllamaInstalled() const {
    return anyExists(m_locations.ollamaInstallPaths);
}

QCoro::Task<bool> PolishBackendDetector::isServerRunning(QUrl url) {
    LoopbackHttpClient::Request request;
    request.url = std::move(url);
    request.timeLimitSeconds = kProbeSeconds;
    // The same value serves as idle limit and hard deadline, so a server that keeps trickling
    // bytes is cut off too.
    auto probing = m_http.fetch(request, kProbeSeconds);
    const LoopbackHttpClient::FetchResult result = co_await probing;
    co_return result.ok() && result.value().status >= 200 && result.value().status <= 299;
}

QCoro::Task<> PolishBackendDetector::update(bool forceRefresh) {
    // Without an earlier probe there is nothing to reuse. At an age of 4.9 s the kept states are
    // published; at 5 s new probes run.
    if (!forceRefresh && m_cachedAt &&
        std::chrono::duration<double>(m_clock.monotonicNow() - *m_cachedAt).count() < kCacheLifetimeSeconds) {
        publish(m_cachedLMStudio, m_cachedOllama);
        co_return;
    }
    // The settings page may close, and take the detector with it, while the probes run.
    const QPointer<PolishBackendDetector> self(this);
    // All four are started before the first await, so the wait is about as long as the slowest,
    // not the sum.
    auto lmStudioInstalled = isLMStudioInstalled();
    auto ollamaInstalled = isOllamaInstalled();
    auto lmStudioRunning = isServerRunning(m_locations.lmStudioModels);
    auto ollamaRunning = isServerRunning(m_locations.ollamaModels);
    const bool hasLMStudio = co_await lmStudioInstalled;
    const bool hasOllama = co_await ollamaInstalled;
    const bool servesLMStudio = co_await lmStudioRunning;
    const bool servesOllama = co_await ollamaRunning;
    if (!self) {
        co_return;
    }
    m_cachedLMStudio = stateOf(servesLMStudio, hasLMStudio);
    m_cachedOllama = stateOf(servesOllama, hasOllama);
    // Taken after the probes, so their own duration does not count towards the age.
    m_cachedAt = m_clock.monotonicNow();
    publish(m_cachedLMStudio, m_cachedOllama);
}

void PolishBackendDetector::publish(BackendState lmStudio, BackendState ollama) {
    // The member is set before the signal, so a slot reads the new state. When both change, a slot
    // on lmStudioChanged still sees the old ollama().
    if (m_lmStudio != lmStudio) {
        m_lmStudio = lmStudio;
        Q_EMIT lmStudioChanged();
    }
    if (m_ollama != ollama) {
        m_ollama = ollama;
        Q_EMIT ollamaChanged();
    }
}
