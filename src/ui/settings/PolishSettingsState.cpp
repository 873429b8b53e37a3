/*
 * Reads and writes the polish settings in the user defaults and works out which local servers and
 * models can serve them. Setters write a key and the constructor's observers react, so a change
 * made elsewhere in the defaults takes the same path as one made here. Coming on screen starts a
 * setup run: it probes the applications, may fall back to the built-in model, lists the server's
 * models and decides whether the guide opens. That work is done in coroutines that can outlive
 * this object or be overtaken by a newer run, so they check for both after waiting. Results are
 * kept in members and announced through `changed`.
 */
#include "ui/settings/PolishSettingsState.h"

#include "cleanup/TextCharacters.h"
#include "core/SettingsKeys.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"

#include <QGuiApplication>
#include <QPointer>

QUELVOX_LOGGING_CATEGORY(lcPolishSettings, "PolishSettings")

namespace {

const QString kEnabledKey = QStringLiteral("LocalPolishEnabled");
const QString kAckRiskKey = QStringLiteral("LocalPolishAckRisk");
const QString kBackendKey = QStringLiteral("LocalPolishBackend");
const QString kModelKey = QStringLiteral("LocalPolishModel");
const QString kModeKey = QStringLiteral("LocalPolishMode");
const QString kCustomKey = QStringLiteral("LocalPolishCustomInstructions");
const QString kDisableThinkingKey = QStringLiteral("LocalPolishDisableThinking");
const QString kNoTimeLimitKey = QStringLiteral("LocalPolishNoTimeLimit");
const QString kServer = QStringLiteral("server");
// Only "server" is ever compared against; this value counts as the built-in model simply by being
// different.
const QString kSystemModel = QStringLiteral("apple");

const QString kSeparator = QStringLiteral("  \u00B7  ");

}  // namespace

// `m_sources` must be initialised before `m_detector`, which takes its clock and locations from
// it; the parameter has been moved from by then, so the body uses the member as well.
PolishSettingsState::PolishSettingsState(Sources sources, QObject* parent)
    : QObject(parent),
      m_sources(std::move(sources)),
      m_detector(new PolishBackendDetector(m_sources.clock, m_sources.locations, this)) {
    UserDefaults& defaults = m_sources.defaults;
    // These two keys make up the setup identity. Comparing it with the identity of the last
    // started run means that storing the same value again does not restart the probing, while
    // going from "true-server" to "true-apple" does.
    for (const QString& key : {kEnabledKey, kBackendKey}) {
        defaults.observe(key, this, [this] {
            if (m_onScreen && setupIdentity() != m_runningIdentity) {
                startSetup();
            }
            Q_EMIT changed();
        });
    }
    for (const QString& key : {kAckRiskKey, kModeKey, kDisableThinkingKey, kNoTimeLimitKey}) {
        defaults.observe(key, this, [this] { Q_EMIT changed(); });
    }
    defaults.observe(kModelKey, this, [this] {
        modelChanged();
        Q_EMIT changed();
    });
    // Cutting stores the key again from inside its own observer. This ends there, because the
    // shortened text is within the limit and is not written a second time.
    defaults.observe(kCustomKey, this, [this] {
        cutCustomInstructions();
        Q_EMIT changed();
    });
    const auto backendsChanged = [this] {
        if (m_onScreen) {
            selectAvailablePolishBackendIfNeeded();
        }
        Q_EMIT changed();
    };
    connect(m_detector, &PolishBackendDetector::lmStudioChanged, this, backendsChanged);
    connect(m_detector, &PolishBackendDetector::ollamaChanged, this, backendsChanged);
    // Without a GUI application there is no activation to follow, and this trigger is left out.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                applicationBecameActive();
            }
        });
    }
}

PolishSettingsState::~PolishSettingsState() = default;

bool PolishSettingsState::isPolishEnabled() const {
    return m_sources.defaults.boolValue(kEnabledKey, SettingsKeys::boolDefault(kEnabledKey));
}

bool PolishSettingsState::hasAcknowledgedRisk() const {
    return m_sources.defaults.boolValue(kAckRiskKey, SettingsKeys::boolDefault(kAckRiskKey));
}

QString PolishSettingsState::backend() const {
    return m_sources.defaults.string(kBackendKey, SettingsKeys::stringDefault(kBackendKey));
}

bool PolishSettingsState::usesServer() const {
    return backend() == kServer;
}

QString PolishSettingsState::model() const {
    return m_sources.defaults.string(kModelKey);
}

LocalPolishMode PolishSettingsState::mode() const {
    return currentLocalPolishMode(m_sources.defaults);
}

QString PolishSettingsState::customInstructions() const {
    return m_sources.defaults.string(kCustomKey);
}

bool PolishSettingsState::disablesThinking() const {
    return m_sources.defaults.boolValue(kDisableThinkingKey, SettingsKeys::boolDefault(kDisableThinkingKey));
}

bool PolishSettingsState::hasNoTimeLimit() const {
    return m_sources.defaults.boolValue(kNoTimeLimitKey, SettingsKeys::boolDefault(kNoTimeLimitKey));
}

bool PolishSettingsState::isSystemModelAvailable() const {
    return PolishBackendDetector::appleIntelligenceAvailable(m_sources.systemModel);
}

// For the server this is optimistic until an answer is in: true before the first query and during
// each reload, then false if the finished query found no server or an empty model list.
bool PolishSettingsState::canPolishNow() const {
    if (!usesServer()) {
        return isSystemModelAvailable();
    }
    if (!m_statusChecked || m_isLoadingModels) {
        return true;
    }
    return serverServesModels();
}

// With "a" stored and "b", "c" listed the result is "a", "b", "c"; with "b" stored it is just "b",
// "c". The stored choice can therefore always be shown as selected.
QStringList PolishSettingsState::pickerModels() const {
    const QString stored = model();
    if (!stored.isEmpty() && !m_models.contains(stored)) {
        return QStringList{stored} + m_models;
    }
    return m_models;
}

bool PolishSettingsState::isLikelyTooLarge(const QString& modelId) const {
    return LocalPolishService::isLikelyTooLargeForPolish(modelId, m_modelSizeBytes);
}

QString PolishSettingsState::pickerLabel(const QString& modelId) const {
    QStringList parts{modelId};
    if (const auto badge = LocalPolishService::sizeBadge(modelId, m_modelSizeBytes)) {
        parts << *badge;
    }
    if (m_models.contains(modelId)) {
        // The recommendation wins over the size warning, so a model never carries both words.
        if (LocalPolishService::recommendedModel(m_models) == modelId) {
            parts << QStringLiteral("Recommended");
        } else if (isLikelyTooLarge(modelId)) {
            parts << QStringLiteral("large");
        }
    } else {
        parts << QStringLiteral("(not available)");
    }
    QString label = parts.join(kSeparator);
    if (LocalPolishService::isUnfitForPolish(modelId)) {
        label += QStringLiteral(" \u00B7 may reword");
    }
    return label;
}

QString PolishSettingsState::runningServerStatusText() const {
    const bool lmStudio = m_detector->lmStudio() == BackendState::running;
    const bool ollama = m_detector->ollama() == BackendState::running;
    if (lmStudio && ollama) {
        return QStringLiteral("LM Studio + Ollama running");
    }
    return lmStudio ? QStringLiteral("LM Studio running") : QStringLiteral("Ollama running");
}

// Like the other setters that store a key, this emits nothing itself: `changed` comes from the
// key's observer.
void PolishSettingsState::setPolishEnabled(bool enabled) {
    m_sources.defaults.setBool(kEnabledKey, enabled);
}

void PolishSettingsState::setAcknowledgedRisk(bool acknowledged) {
    m_sources.defaults.setBool(kAckRiskKey, acknowledged);
}

void PolishSettingsState::chooseSystemModel() {
    m_sources.defaults.setString(kBackendKey, kSystemModel);
}

void PolishSettingsState::chooseServer() {
    m_sources.defaults.setString(kBackendKey, kServer);
}

// An unchanged id is not written, so picking the same model again does not set off the model
// trigger and its warm-up.
void PolishSettingsState::setModel(const QString& modelId) {
    if (modelId != model()) {
        m_sources.defaults.setString(kModelKey, modelId);
    }
}

void PolishSettingsState::setMode(LocalPolishMode mode) {
    m_sources.defaults.setString(kModeKey, localPolishModeRawValue(mode));
}

void PolishSettingsState::setCustomInstructions(const QString& text) {
    if (text != customInstructions()) {
        m_sources.defaults.setString(kCustomKey, text);
    }
}

void PolishSettingsState::setDisablesThinking(bool disable) {
    m_sources.defaults.setBool(kDisableThinkingKey, disable);
}

void PolishSettingsState::setNoTimeLimit(bool noLimit) {
    m_sources.defaults.setBool(kNoTimeLimitKey, noLimit);
}

void PolishSettingsState::setSetupExpanded(bool expanded) {
    if (expanded != m_setupExpanded) {
        m_setupExpanded = expanded;
        Q_EMIT changed();
    }
}

// A boundary is an offset into the string, not a character count, so the cut cannot fall inside a
// character. With 2005 characters there are 2006 boundaries, and `boundaries[2000]` is where the
// 2000th character ends.
void PolishSettingsState::cutCustomInstructions() {
    const QString text = customInstructions();
    const QList<qsizetype> boundaries = TextCharacters::characterBoundaries(text);
    // Boundaries run from 0 to the end, so more than 2001 of them means more than 2000 characters.
    if (boundaries.size() > kMaxCustomInstructions + 1) {
        m_sources.defaults.setString(kCustomKey, text.left(boundaries[kMaxCustomInstructions]));
    }
}

// Both applications must be positively absent; any other state of either one leaves the choice
// alone. While on screen, the stored fallback changes the setup identity and so leads to a new
// setup run.
void PolishSettingsState::selectAvailablePolishBackendIfNeeded() {
    if (usesServer() && m_detector->lmStudio() == BackendState::absent &&
        m_detector->ollama() == BackendState::absent && isSystemModelAvailable()) {
        chooseSystemModel();
    }
}

// Runs a task without anyone awaiting it. The task is passed as a parameter because parameters
// live in the coroutine's frame; a capture would be gone with the temporary lambda after the first
// suspension.
void PolishSettingsState::startTask(QCoro::Task<> task) {
    [](QCoro::Task<> running) -> QCoro::Task<> { co_await running; }(std::move(task));
}

QCoro::Task<> PolishSettingsState::loadPolishModels(std::function<bool()> cancelled) {
    if (m_isLoadingModels) {
        co_return;
    }
    m_isLoadingModels = true;
    Q_EMIT changed();
    // The object may be destroyed during the wait, so no member may be touched after it until this
    // pointer has been checked.
    const QPointer<PolishSettingsState> self(this);
    auto querying = m_sources.service.status();
    const LocalPolishService::PolishStatus status = co_await querying;
    if (!self) {
        co_return;
    }
    // The loading flag has to be cleared on this path too, or each later call would return at the
    // top and the models would never be listed again.
    if (cancelled && cancelled()) {
        m_isLoadingModels = false;
        Q_EMIT changed();
        co_return;
    }
    // Taken before `m_statusChecked` is set below, so that only the first answer closes the guide
    // and later reloads respect what the user did with it.
    const bool firstAnswer = !m_statusChecked;
    m_server = status.server;
    m_models = status.models;
    m_modelSizeBytes = status.modelSizeBytes;
    m_statusChecked = true;
    if (firstAnswer && serverServesModels()) {
        // Nothing to set up: the guide starts closed.
        m_setupExpanded = false;
    }
    m_isLoadingModels = false;
    Q_EMIT changed();

    if (m_models.isEmpty()) {
        co_return;
    }
    // The choice falls from the recommended model to the first fit one, then to the first listed.
    // A model that is already stored causes no key change, hence the direct warm-up in the other
    // branch.
    if (model().isEmpty()) {
        // Storing it warms it up too, through the model trigger, when polish is on.
        const auto chosen = LocalPolishService::recommendedModel(m_models).value_or(
            LocalPolishService::firstFitModel(m_models).value_or(m_models.front()));
        setModel(chosen);
    } else {
        startTask(m_sources.service.warmUp());
    }
}

void PolishSettingsState::rescan() {
    const QPointer<PolishSettingsState> self(this);
    // The pointer is handed over as a parameter for the same reason as in `startTask`. It is
    // tested again after loading, since the object may have gone in between.
    startTask([](QPointer<PolishSettingsState> state) -> QCoro::Task<> {
        auto loading = state.data()->loadPolishModels();
        co_await loading;
        if (PolishSettingsState* live = state.data()) {
            auto probing = live->m_detector->update(true);
            co_await probing;
        }
    }(self));
}

QString PolishSettingsState::setupIdentity() const {
    return QStringLiteral("%1-%2").arg(isPolishEnabled() ? QStringLiteral("true") : QStringLiteral("false"), backend());
}

void PolishSettingsState::setOnScreen(bool onScreen) {
    if (onScreen == m_onScreen) {
        return;
    }
    m_onScreen = onScreen;
    if (onScreen) {
        startSetup();
    } else {
        // Leaving the screen cancels the run in progress: its results are dropped.
        ++m_setupGeneration;
        m_runningIdentity.clear();
    }
}

// The identity is recorded before the run starts, because the run may itself store another engine
// and the observer then compares against this value.
void PolishSettingsState::startSetup() {
    m_runningIdentity = setupIdentity();
    startTask(runSetup(++m_setupGeneration));
}

// A run is cancelled by number: if run 1 is still probing when the engine changes, run 2 raises
// the generation to 2, and run 1 finds that 2 is not its own number and skips the remaining work.
QCoro::Task<> PolishSettingsState::runSetup(quint64 generation) {
    const QPointer<PolishSettingsState> self(this);
    const auto cancelled = [self, generation] {
        const PolishSettingsState* live = self.data();
        return live == nullptr || live->m_setupGeneration != generation;
    };
    // A count rather than a flag, since a cancelled run can overlap its successor. Each path on
    // which the object still exists must reach the decrement at the end, or `isSettingUp` would
    // stay true.
    ++m_setupRunning;
    auto probing = m_detector->update(true);
    co_await probing;
    if (!self) {
        co_return;
    }
    if (!cancelled()) {
        // Comes before `usesServer` is read, so a fallback made here spares the query to a server
        // that is not there.
        selectAvailablePolishBackendIfNeeded();
        if (isPolishEnabled()) {
            if (usesServer()) {
                auto loading = loadPolishModels(cancelled);
                co_await loading;
                if (!self) {
                    co_return;
                }
            }
            // The set-up guide opens by itself while it is needed: once a local server serves a chat
            // model it stays as the user left it, closed at first, rather than filling the card.
            if (!cancelled() && (!usesServer() || !serverServesModels())) {
                setSetupExpanded(true);
            }
        }
    }
    --m_setupRunning;
    Q_EMIT changed();
}

// Coming back to the application may follow an install or a server start elsewhere, so both are
// looked up again. The engine is read after the probe, because a state change found by it can
// switch the engine to the built-in model.
void PolishSettingsState::applicationBecameActive() {
    if (!m_onScreen || !isPolishEnabled()) {
        return;
    }
    const QPointer<PolishSettingsState> self(this);
    startTask([](QPointer<PolishSettingsState> state) -> QCoro::Task<> {
        auto probing = state.data()->m_detector->update(true);
        co_await probing;
        if (PolishSettingsState* live = state.data(); live && live->usesServer()) {
            auto loading = live->loadPolishModels();
            co_await loading;
        }
    }(self));
}

// Warms up a newly stored model, whether the user picked it or `loadPolishModels` did. An emptied
// key has nothing to warm up.
void PolishSettingsState::modelChanged() {
    if (!m_onScreen || !isPolishEnabled() || model().isEmpty()) {
        return;
    }
    qCDebug(lcPolishSettings) << "Model changed - warming it up";
    startTask(m_sources.service.warmUp());
}
