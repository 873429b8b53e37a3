// The exchange with a local chat server: finding it, listing its models, the chat request of one polish,
// the status the settings show and the warm-up ping.
#include "polish/LocalPolishService.h"

#include "cleanup/TextCharacters.h"
#include "core/SettingsKeys.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "polish/ChatRequest.h"
#include "polish/ChatResponse.h"
#include "polish/ModelList.h"
#include "polish/PortOwnerCheck.h"

QUELVOX_LOGGING_CATEGORY(lcPolishExchange, "LocalPolish")

namespace {

// An empty value means no model was chosen; polish and warm-up then pick one from the server's
// list.
const QString kModelKey = QStringLiteral("LocalPolishModel");
const QString kTimeoutKey = QStringLiteral("LocalPolishTimeoutSeconds");
const QString kDisableThinkingKey = QStringLiteral("LocalPolishDisableThinking");
const QString kExchangeBackendKey = QStringLiteral("LocalPolishBackend");

// A cold model can take a minute or more to load; the exchange limit still ends the ping at 60 s.
constexpr double kWarmUpTimeLimitSeconds = 90;
// Lies a little above the request's own time limit, as the probe's 2.5 s lies above its 2 s.
constexpr double kWarmUpHardDeadlineSeconds = 95;
constexpr int kWarmUpMaxTokens = 8;
// Fixed sampling for Clean up, so the same dictation is tidied the same way every time.
constexpr double kCleanupTopP = 1;
// Sent together with temperature 0 and only for cleanup; the styled modes send neither a seed nor
// a top-p.
constexpr int kCleanupSeed = 42;
constexpr double kStyledTemperature = 0.2;

const QString kUndecodable = QStringLiteral("The server’s answer is not in the expected form.");

// Adds a component below the base path: "/v1" and "models" give "/v1/models". Resolving "models"
// as a relative URL would replace the last segment and give "/models". The component must not
// begin with a slash, or the path would hold two.
QUrl appending(const QUrl& base, const QString& component) {
    QUrl url = base;
    QString path = url.path();
    if (!path.endsWith(u'/')) {
        path += u'/';
    }
    url.setPath(path + component);
    return url;
}

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

// The limit set here is the request's own; the hard deadline is passed separately to fetch by the
// caller.
LoopbackHttpClient::Request chatRequest(const QUrl& base, const ChatRequest& body, double timeLimit) {
    LoopbackHttpClient::Request request;
    request.url = appending(base, QStringLiteral("chat/completions"));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body.toJson();
    request.timeLimitSeconds = timeLimit;
    return request;
}

}  // namespace

QCoro::Task<LoopbackHttpClient::FetchResult> LocalPolishService::fetch(LoopbackHttpClient::Request request,
                                                                       double hardDeadlineSeconds,
                                                                       CancellationToken cancel) {
    return m_http.fetch(std::move(request), hardDeadlineSeconds, std::move(cancel));
}

// The next resolveBaseURL then probes the candidates again, whatever its forceRefresh argument
// says.
void LocalPolishService::clearBaseCache() {
    m_cachedServer.reset();
    m_cachedAt.reset();
}

// Probes the candidates one after another and takes the first that answers its model list with a
// 2xx status, so their order is their priority. A server that hangs delays those after it by up to
// its deadline.
QCoro::Task<std::optional<LocalPolishService::ChatServer>> LocalPolishService::resolveBaseURL(bool forceRefresh) {
    // The age counts from the probe that found the server and is not renewed by use, so even a
    // busy service probes again after 120 s.
    if (!forceRefresh && m_cachedServer && m_cachedAt && secondsSince(*m_cachedAt) < kBaseCacheSeconds) {
        // A copy: QCoro's co_return moves from any lvalue it is given, which would empty the cache.
        co_return std::optional<ChatServer>(m_cachedServer);
    }
    for (const ChatServer& candidate : m_options.candidates) {
        LoopbackHttpClient::Request probe;
        probe.url = appending(candidate.base, QStringLiteral("models"));
        probe.timeLimitSeconds = kProbeTimeLimitSeconds;
        auto probing = fetch(probe, kProbeHardDeadlineSeconds);
        const LoopbackHttpClient::FetchResult result = co_await probing;
        // A refused connection, a time-out and an error status all count as "not here" and move on
        // to the next candidate.
        if (result.ok() && isSuccess(result.value().status)) {
            m_cachedServer = candidate;
            m_cachedAt = m_clock.monotonicNow();
            co_return candidate;
        }
    }
    // The time may stay behind, since the cache test above needs the server as well. A failed
    // search is not remembered, so the next call probes again.
    m_cachedServer.reset();
    co_return std::nullopt;
}

// Each failure gives an empty list, which the callers treat like a server without chat models. The
// URL is taken by value because the coroutine outlives its first suspension and a reference might
// not.
QCoro::Task<QStringList> LocalPolishService::fetchModels(QUrl base) {
    LoopbackHttpClient::Request request;
    request.url = appending(base, QStringLiteral("models"));
    request.timeLimitSeconds = kProbeTimeLimitSeconds;
    auto fetching = fetch(request, kProbeHardDeadlineSeconds);
    const LoopbackHttpClient::FetchResult result = co_await fetching;
    if (!result.ok()) {
        qCCritical(lcPolishExchange).noquote() << "Model discovery failed:" << result.error().description();
        co_return QStringList{};
    }
    if (!isSuccess(result.value().status)) {
        co_return QStringList{};
    }
    const auto list = ModelList::decode(result.value().body);
    if (!list) {
        qCCritical(lcPolishExchange).noquote() << "Model discovery failed:" << kUndecodable;
        co_return QStringList{};
    }
    // Embedding models list themselves as models but cannot chat.
    QStringList chatModels;
    // The server's order is kept, because chosenModel falls back to the first entry. The match
    // ignores case and position, so "text-embedding-x" and "Foo-Embed" are both left out.
    for (const QString& id : list->ids) {
        if (!TextCharacters::caseInsensitiveContains(id, u"embed")) {
            chatModels << id;
        }
    }
    co_return chatModels;
}

// Prefers what firstFitModel finds, but takes the first listed model rather than skip polish when
// none fits. The result is none only for an empty list.
std::optional<QString> LocalPolishService::chosenModel(const QStringList& listed) const {
    if (auto fit = firstFitModel(listed)) {
        return fit;
    }
    if (!listed.isEmpty()) {
        return listed.front();
    }
    return std::nullopt;
}

bool LocalPolishService::mayReceiveDictation(const ChatServer& server) const {
    // A base address without a port means the HTTP default, 80.
    const int port = server.base.port(80);
    const auto verdict = PortOwnerCheck::check(static_cast<quint16>(port), m_options.listenerTables,
                                               m_options.loginDefsPath, PortOwnerCheck::currentUid());
    switch (verdict) {
    case PortOwnerCheck::Verdict::trusted:
        return true;
    case PortOwnerCheck::Verdict::foreign:
        qCWarning(lcPolishExchange).noquote()
            << QStringLiteral("Polish skipped: port %1 is served by another user's process - using original").arg(port);
        return false;
    // Leaves the switch for the refusal below, so a port whose listener cannot be established gets
    // no text; only the first verdict returns true.
    case PortOwnerCheck::Verdict::noListener:
        break;
    }
    qCWarning(lcPolishExchange).noquote()
        << QStringLiteral("Polish skipped: no listener of port %1 could be checked - using original").arg(port);
    return false;
}

// Finds the server, settles the model, builds the request, checks the port's owner and sends. None
// means that the original text is to be used, and the reason has been logged by then. The
// arguments are taken by value because they must last across the waits.
QCoro::Task<std::optional<LocalPolishService::ServerAnswer>> LocalPolishService::askServer(
    QString text, LocalPolishMode mode, QString instructions, int maxTokens, double budget, bool noTimeLimit,
    CancellationToken cancel) {
    auto resolving = resolveBaseURL(false);
    const std::optional<ChatServer> server = co_await resolving;
    if (!server) {
        qCInfo(lcPolishExchange) << "Polish skipped: no local LLM server found - using original";
        co_return std::nullopt;
    }

    // A stored choice is used as it is, without asking the server whether it still lists that
    // model; this saves a request per dictation. Only an empty setting fetches the list.
    QString model = m_defaults.string(kModelKey);
    if (model.isEmpty()) {
        auto listing = fetchModels(server->base);
        const QStringList listed = co_await listing;
        model = chosenModel(listed).value_or(QString());
    }
    if (model.isEmpty()) {
        qCInfo(lcPolishExchange) << "Polish skipped: no chat model available - using original";
        co_return std::nullopt;
    }

    const double limit = requestTimeLimit(m_defaults.doubleValue(kTimeoutKey, 0), budget, noTimeLimit);
    const bool thinkingOff = m_defaults.boolValue(kDisableThinkingKey, SettingsKeys::boolDefault(kDisableThinkingKey));

    ChatRequest body;
    body.model = model;
    body.messages = {{QStringLiteral("system"), instructions}, {QStringLiteral("user"), text}};
    // Styled rewrites get a little variation and leave top-p and seed unset, so the server's own
    // defaults apply to those two.
    if (mode == LocalPolishMode::cleanup) {
        body.temperature = 0;
        body.topP = kCleanupTopP;
        body.seed = kCleanupSeed;
    } else {
        body.temperature = kStyledTemperature;
    }
    body.stream = false;
    body.maxTokens = maxTokens;
    // The template switch goes to either kind of server; Ollama's own "think" field is added only
    // for a server marked as Ollama and otherwise stays unset.
    if (thinkingOff) {
        body.chatTemplateKwargs = QList<std::pair<QString, bool>>{{QStringLiteral("enable_thinking"), false}};
        if (server->isOllama) {
            body.think = false;
        }
    }

    // Comes after the waits for server and model and directly before sending, with no suspension
    // in between. Earlier, the port could change hands during a wait, and a server taken from the
    // cache may have been found up to two minutes ago.
    if (!mayReceiveDictation(*server)) {
        // Whoever listens now is not the server that was found; the next polish looks afresh.
        clearBaseCache();
        co_return std::nullopt;
    }

    const Clock::Instant sentAt = m_clock.monotonicNow();
    // The same limit serves as request limit and hard deadline, so a polish gets no grace beyond
    // it, unlike a probe.
    auto sending = fetch(chatRequest(server->base, body, limit), limit, cancel);
    const LoopbackHttpClient::FetchResult result = co_await sending;

    if (!result.ok()) {
        // A time-out is recorded with the limit as its elapsed time. When the stored setting is
        // shorter than the budget, say 4 s against 6 s, the record says 4 s of 6, so the user's
        // own short limit is not mistaken for a whole budget used up. Without a time limit nothing
        // is recorded here or below.
        if (!noTimeLimit && result.error().isTimeout()) {
            recordPolishLatency(limit, budget, model);
        }
        qCCritical(lcPolishExchange).noquote()
            << QStringLiteral("Polish failed: %1 - using original").arg(result.error().description());
        // The server may have stopped or moved, so the next polish probes instead of using the
        // cached address for the rest of its 120 s.
        clearBaseCache();
        co_return std::nullopt;
    }
    const int status = result.value().status;
    if (!isSuccess(status)) {
        qCCritical(lcPolishExchange).noquote() << QStringLiteral("Polish failed: HTTP %1 - using original").arg(status);
        clearBaseCache();
        co_return std::nullopt;
    }
    // Recorded before decoding, because the server's speed counts whether or not its answer can be
    // read. An answer that was slow is still returned.
    if (!noTimeLimit) {
        recordPolishLatency(secondsSince(sentAt), budget, model);
    }
    const auto response = ChatResponse::decode(result.value().body);
    if (!response) {
        qCCritical(lcPolishExchange).noquote()
            << QStringLiteral("Polish failed: %1 - using original").arg(kUndecodable);
        clearBaseCache();
        co_return std::nullopt;
    }
    // The answer goes back unjudged, with the time of sending and the model's name beside it.
    co_return ServerAnswer{response->answer(), sentAt, model};
}

QCoro::Task<LocalPolishService::PolishStatus> LocalPolishService::status() {
    // Forces a probe, so the settings never show a server from the cache. The outcome also updates
    // the cache that the next polish reads.
    auto resolving = resolveBaseURL(true);
    const std::optional<ChatServer> server = co_await resolving;
    if (!server) {
        co_return PolishStatus{};
    }
    auto listing = fetchModels(server->base);
    // QCoro tasks start running when they are created, so listing and sizing overlap, and the two
    // awaits below take about as long as the slower one.
    auto sizing = refreshModelSizes();
    PolishStatus status;
    status.server = server->name.isEmpty() ? QStringLiteral("Local server") : server->name;
    status.models = co_await listing;
    status.modelSizeBytes = co_await sizing;
    co_return status;
}

QCoro::Task<> LocalPolishService::warmUp() {
    // With another backend, a polish would not use the server's model, so loading it would only
    // take up memory.
    if (m_defaults.string(kExchangeBackendKey, SettingsKeys::stringDefault(kExchangeBackendKey)) !=
        QLatin1String("server")) {
        co_return;
    }
    auto resolving = resolveBaseURL(false);
    const std::optional<ChatServer> server = co_await resolving;
    if (!server) {
        co_return;
    }
    // Picks the model the same way as askServer. The two must stay alike, or the ping would load
    // one model and the dictation wait for another.
    QString model = m_defaults.string(kModelKey);
    if (model.isEmpty()) {
        auto listing = fetchModels(server->base);
        const QStringList listed = co_await listing;
        model = chosenModel(listed).value_or(QString());
    }
    if (model.isEmpty()) {
        co_return;
    }

    ChatRequest body;
    body.model = model;
    // The fixed greeting carries no dictated text, which is why this request goes out without
    // mayReceiveDictation.
    body.messages = {{QStringLiteral("user"), QStringLiteral("Hi")}};
    body.temperature = 0;
    body.stream = false;
    body.maxTokens = kWarmUpMaxTokens;
    // A reasoning model would spend the few tokens thinking; loading the model is all this is for.
    body.chatTemplateKwargs = QList<std::pair<QString, bool>>{{QStringLiteral("enable_thinking"), false}};
    auto sending = fetch(chatRequest(server->base, body, kWarmUpTimeLimitSeconds), kWarmUpHardDeadlineSeconds);
    // The result is not looked at: a failed ping leaves the cached server in place and does not
    // count as a slow polish. The log line below follows in either case.
    co_await sending;
    qCInfo(lcPolishExchange).noquote() << "Warm-up ping sent to" << model;
}
