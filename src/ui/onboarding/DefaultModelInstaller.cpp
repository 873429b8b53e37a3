/*
 * Downloads the default speech model through the controller and then makes it current. start()
 * takes a new attempt number and hands it to the coroutine run(), which waits for the transfer and
 * judges it by whether the model is then listed. cancel() moves the number on as well, so a run()
 * it overtook returns without touching any state. Listeners follow all this through changed() and
 * read the flags back.
 */
#include "ui/onboarding/DefaultModelInstaller.h"

#include "controller/TranscriptionState.h"
#include "platform/base/Logging.h"
#include "recognition/PredefinedModels.h"
#include "recognition/TranscriptionPerformanceGuard.h"

#include <QPointer>

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcDefaultModelInstaller, "DefaultModelInstaller")

DefaultModelInstaller& DefaultModelInstaller::of(TranscriptionState& state) {
    // The controller's own list of children is the registry: the constructor makes the installer
    // its child, so a second call finds it here.
    if (auto* existing = state.findChild<DefaultModelInstaller*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *existing;
    }
    return *new DefaultModelInstaller(state);
}

DefaultModelInstaller::DefaultModelInstaller(TranscriptionState& state) : QObject(&state), m_state(state) {
    connect(&state, &TranscriptionState::downloadProgressChanged, this, [this] {
        if (m_downloading) {
            Q_EMIT changed();
        }
    });
}

std::optional<LocalModel> DefaultModelInstaller::recommendedModel() {
    const QString name = PredefinedModels::defaultModelName();
    for (const TranscriptionModel& model : PredefinedModels::predefinedModels()) {
        if (model.name() == name) {
            if (const LocalModel* local = model.asLocalModel()) {
                return *local;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

double DefaultModelInstaller::progress() const {
    const auto model = recommendedModel();
    const QString name = model ? model->name : PredefinedModels::defaultModelName();
    // The controller keys its shares by model name plus "_main"; a key that is absent reads as 0.
    return m_state.downloadProgress().value(name + QStringLiteral("_main"), 0.0);
}

bool DefaultModelInstaller::isListed(const QString& name) const {
    const QList<WhisperModel>& files = m_state.availableModels();
    return std::any_of(files.cbegin(), files.cend(), [&](const WhisperModel& file) { return file.name == name; });
}

bool DefaultModelInstaller::adoptModelOnDisk() {
    if (m_complete) {
        return true;
    }
    const auto model = recommendedModel();
    if (m_downloading || !model || !isListed(model->name)) {
        return false;
    }
    m_complete = true;
    Q_EMIT changed();
    return true;
}

void DefaultModelInstaller::start() {
    const auto model = recommendedModel();
    if (!model || m_downloading || m_complete) {
        return;
    }
    qCInfo(lcDefaultModelInstaller) << "downloading the default model" << model->name;
    // Set before run() is called: a QCoro task starts at once and could reach its end inside that
    // call.
    m_downloading = true;
    m_error.reset();
    Q_EMIT changed();
    run(*model, ++m_attempt);
}

void DefaultModelInstaller::cancel() {
    const auto model = recommendedModel();
    if (!m_downloading || !model) {
        return;
    }
    // Moved on before cancelDownload(): should run() resume inside that call, its number is
    // already out of date.
    ++m_attempt;
    m_downloading = false;
    Q_EMIT changed();
    m_state.cancelDownload(model->name);
}

// The model comes by value because start()'s own copy is gone once the coroutine suspends.
QCoro::Task<> DefaultModelInstaller::run(LocalModel model, quint64 attempt) {
    // Lives in the coroutine's frame, so it can be asked after the wait even when this object is
    // gone; m_attempt is read only after it.
    QPointer<DefaultModelInstaller> self(this);
    QCoro::Task<> transfer = m_state.downloadModel(model);
    co_await transfer;
    // Cancelled, or the controller (and this with it) is gone: nothing of ours is left to change.
    if (!self || attempt != m_attempt) {
        co_return;
    }
    m_downloading = false;
    // The transfer hands back no result, so the list of models decides between success and
    // failure.
    m_complete = isListed(model.name);
    if (!m_complete) {
        qCInfo(lcDefaultModelInstaller) << "the default model did not arrive";
        m_error = QString::fromLatin1(kFailureText);
        Q_EMIT changed();
        co_return;
    }
    if (model.provider == ModelProvider::local) {
        m_state.performanceGuard().rearm();
    }
    // Made current even when another model was: the first run promised this one.
    m_state.setDefaultTranscriptionModel(model);
    Q_EMIT changed();
    Q_EMIT installed();
}
