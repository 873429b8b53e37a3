#pragma once

#include "platform/base/Clock.h"
#include "polish/BackendState.h"
#include "polish/LoopbackHttpClient.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

class SystemLanguageModel;

// Whether LM Studio and Ollama are installed on this computer and whether their servers answer, for the
// polish settings. It probes only when asked (never on its own) and reuses a probe younger than 5 s
// for an unforced update. Main thread; the file tests and the two requests run concurrently off it.
class PolishBackendDetector : public QObject {
    Q_OBJECT

public:
    // Where the applications are looked for; tests point them at their own folders and servers.
    struct Locations {
        QStringList lmStudioInstallPaths;  // any one existing means installed
        QStringList ollamaInstallPaths;
        QUrl lmStudioModels;
        QUrl ollamaModels;
    };

    explicit PolishBackendDetector(Clock& clock, Locations locations = defaultLocations(), QObject* parent = nullptr);

    BackendState lmStudio() const { return m_lmStudio; }
    BackendState ollama() const { return m_ollama; }

    // Refreshes both states: from the last probe when it is younger than the cache lifetime and
    // `forceRefresh` is false, else from four new probes, published together once all are in.
    QCoro::Task<> update(bool forceRefresh);

    QCoro::Task<bool> isLMStudioInstalled() const;
    QCoro::Task<bool> isOllamaInstalled() const;
    // One GET of `url`: true exactly for a status from 200 to 299 within 2 s.
    QCoro::Task<bool> isServerRunning(QUrl url);

    // Whether the system's built-in model can be used now. Linux has none, so false there.
    static bool appleIntelligenceAvailable(const SystemLanguageModel& model);
    static bool appleIntelligenceAvailable();

    // LM Studio's folders in the home folder; Ollama's data folder, its binaries and its service's home.
    static Locations defaultLocations();

    static constexpr double kCacheLifetimeSeconds = 5;
    static constexpr double kProbeSeconds = 2;

Q_SIGNALS:
    void lmStudioChanged();
    void ollamaChanged();

private:
    void publish(BackendState lmStudio, BackendState ollama);

    Clock& m_clock;
    Locations m_locations;
    LoopbackHttpClient m_http;
    BackendState m_lmStudio = BackendState::absent;
    BackendState m_ollama = BackendState::absent;
    std::optional<Clock::Instant> m_cachedAt;  // none: the distant past
    BackendState m_cachedLMStudio = BackendState::absent;
    BackendState m_cachedOllama = BackendState::absent;
};
