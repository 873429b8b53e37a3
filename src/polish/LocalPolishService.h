#pragma once

#include "platform/base/CancellationToken.h"
#include "platform/base/Clock.h"
#include "polish/LocalPolishMode.h"
#include "polish/LoopbackHttpClient.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class SystemLanguageModel;
class ToastPresenter;
class UserDefaults;

// Rewrites (polishes) the cleaned text of one dictation in the style the user chose, with the system's
// built-in model or with a chat model of the user's own LM Studio or Ollama server on this machine. The
// rewrite must stay within a time budget that grows with the dictation, and it is accepted only when it
// stays faithful; on any skip, failure, time-out or rejection the text goes on exactly as it came, so a
// dictation never fails because of polish. Dictated text is never logged, only counts and reasons.
//
// Lives on the main thread; every wait (server, model, process) is asynchronous, so a status query or a
// warm-up may run while a polish waits, and the few fields below change in single steps between waits.
class LocalPolishService : public QObject {
    Q_OBJECT

public:
    using ModelSizes = QHash<QString, qint64>;  // bytes on disk by model id

    // What the settings show about the local chat server.
    struct PolishStatus {
        std::optional<QString> server;  // "LM Studio", "Ollama" or "Local server"; none when nothing answers
        QStringList models;             // chat models in the server's order
        ModelSizes modelSizeBytes;
    };

    // A chat server the service may find: its base address ("…/v1"), the name the settings show, and
    // whether it takes Ollama's own "think" switch.
    struct ChatServer {
        QUrl base;
        QString name;
        bool isOllama = false;

        bool operator==(const ChatServer&) const = default;
    };

    // Where the service looks; tests point these at their own servers, tool and socket tables.
    struct Options {
        QList<ChatServer> candidates = defaultCandidates();  // probed in this order
        QUrl ollamaTagsUrl = defaultOllamaTagsUrl();
        QStringList lmsCandidatePaths = defaultLmsCandidatePaths();
        QStringList listenerTables;                  // the kernel's socket tables when empty
        QString loginDefsPath;                       // /etc/login.defs when empty
        SystemLanguageModel* systemModel = nullptr;  // the system's when null
        ToastPresenter* toasts = nullptr;            // the installed presenter at the time of the toast when null
    };

    LocalPolishService(Clock& clock, UserDefaults& defaults, QObject* parent = nullptr);
    LocalPolishService(Clock& clock, UserDefaults& defaults, Options options, QObject* parent = nullptr);
    ~LocalPolishService() override;

    // The process's service, over the real clock and the standard settings.
    static LocalPolishService& shared();

    // The accepted rewrite, trimmed, or `text` exactly as given. Never fails. Cancelling `cancel` aborts a
    // chat request under way (the text then comes back unchanged).
    QCoro::Task<QString> polish(QString text, LocalPolishMode mode, double audioSeconds, CancellationToken cancel = {});

    // Probes the servers afresh and lists the chat models and their sizes.
    QCoro::Task<PolishStatus> status();
    // Has the server load the chosen model with a tiny request, so the first dictation does not wait.
    QCoro::Task<> warmUp();

    // Finding the server and its models.
    QCoro::Task<std::optional<ChatServer>> resolveBaseURL(bool forceRefresh);
    QCoro::Task<QStringList> fetchModels(QUrl base);
    QCoro::Task<LoopbackHttpClient::FetchResult> fetch(LoopbackHttpClient::Request request, double hardDeadlineSeconds,
                                                       CancellationToken cancel = {});

    // Model sizes from LM Studio's `lms` tool and Ollama's tags, merged (Ollama's win).
    QCoro::Task<ModelSizes> refreshModelSizes();
    QCoro::Task<ModelSizes> fetchLMStudioSizes();
    QCoro::Task<ModelSizes> fetchOllamaSizes();
    std::optional<QString> resolveLMSPath();

    int consecutiveSlowPolishes() const { return m_consecutiveSlowPolishes; }

    // The time budget in seconds: a tenth of the dictation's length (estimated from the words when the
    // audio length is unknown), between 6 and 15 s.
    static double timeBudget(double audioSeconds, qsizetype wordCount);
    // The most tokens the engine may produce for a text of `characters` user-perceived characters.
    static int tokenLimit(qsizetype characters, bool cleanupMode);
    // The instructions given to either engine for a style text.
    static QString polishInstructions(const QString& style);
    // The chat request's time limit from the stored setting, capped by the budget unless there is none.
    static double requestTimeLimit(double storedSeconds, double budget, bool noTimeLimit);

    // Judging a rewrite, and tidying a server's reply before it is judged.
    static QStringList tokenize(const QString& text);
    static bool isQuestion(const QString& text);
    // Why the rewrite is not acceptable ("question-lost", "introduced-words(2)", ...), or none.
    static std::optional<QString> unfaithfulReason(const QString& original, const QString& polished,
                                                   LocalPolishMode mode);
    static QString stripReasoning(const QString& text);
    static QString stripPreamble(const QString& text);

    // Judging a model by its id and size.
    static std::optional<double> parameterCountBillions(const QString& modelId);
    static bool isUnfitForPolish(const QString& modelId);
    static std::optional<QString> firstFitModel(const QStringList& modelIds);
    static std::optional<QString> recommendedModel(const QStringList& modelIds);
    static QString diskSizeString(qint64 bytes);
    static std::optional<QString> sizeBadge(const QString& modelId, const ModelSizes& sizeBytes);
    static bool isLikelyTooLargeForPolish(const QString& modelId, const ModelSizes& sizeBytes,
                                          quint64 physicalMemoryBytes = machineMemoryBytes());
    static quint64 machineMemoryBytes();

    // LM Studio on 127.0.0.1:1234, then Ollama on 127.0.0.1:11434: when both run, LM Studio wins.
    static QList<ChatServer> defaultCandidates();
    static QUrl defaultOllamaTagsUrl();
    // In the user's home folder first, then the system-wide place.
    static QStringList defaultLmsCandidatePaths();

    // The polishes in a row over budget that turn polish off.
    static constexpr int kStrikeLimit = 2;
    // How long a found server is trusted without probing again.
    static constexpr double kBaseCacheSeconds = 120;
    // A probe, a model list or Ollama's tags: a server that answers at all answers at once.
    static constexpr double kProbeTimeLimitSeconds = 2;
    static constexpr double kProbeHardDeadlineSeconds = 2.5;
    // A hung `lms` would hold the settings' status row; it is killed after this.
    static constexpr double kLmsTimeLimitSeconds = 5;

private:
    struct ServerAnswer {
        QString content;
        Clock::Instant sentAt{};
        QString model;
    };

    // The chat request of one polish; none when polish ends with the input.
    QCoro::Task<std::optional<ServerAnswer>> askServer(QString text, LocalPolishMode mode, QString instructions,
                                                       int maxTokens, double budget, bool noTimeLimit,
                                                       CancellationToken cancel);
    QCoro::Task<QString> polishOnDevice(QString text, QString trimmed, LocalPolishMode mode, QString instructions,
                                        int maxTokens, double budget, bool noTimeLimit);
    // Counts a polish that took its whole budget; the second in a row turns polish off with a toast.
    void recordPolishLatency(double elapsed, double budget, const QString& via);
    std::optional<QString> chosenModel(const QStringList& listed) const;
    // Whether the listeners of the base's port may be sent dictated text; logs why not.
    bool mayReceiveDictation(const ChatServer& server) const;
    void clearBaseCache();
    double secondsSince(Clock::Instant start) const;
    SystemLanguageModel& systemModel() const;

    Clock& m_clock;
    UserDefaults& m_defaults;
    Options m_options;
    LoopbackHttpClient m_http;
    int m_consecutiveSlowPolishes = 0;
    std::optional<ChatServer> m_cachedServer;
    std::optional<Clock::Instant> m_cachedAt;  // none: the distant past
    std::optional<QString> m_cachedLMSPath;
};
