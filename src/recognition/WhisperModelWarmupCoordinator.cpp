/*
 * Warms a model by transcribing a bundled clip and discarding the text; only the elapsed time is
 * logged. A request passes the filters in scheduleWarmup, enters its name in m_warmingModels, and
 * starts performWarmup from a zero-delay timer. The name leaves the set when that coroutine ends,
 * whether it succeeded or not, and each change of the set is signalled.
 */
#include "recognition/WhisperModelWarmupCoordinator.h"

#include "platform/base/Logging.h"
#include "recognition/LocalTranscriptionService.h"

#include <QPointer>
#include <QTimer>

#include <chrono>

QUELVOX_LOGGING_CATEGORY(lcModelWarmup, "ModelWarmup")

namespace {

// One of the cue sounds: short, and already shipped with the app.
const QString kClipName = QStringLiteral("tap-hi");
const QString kClipType = QStringLiteral("wav");

}  // namespace

WhisperModelWarmupCoordinator& WhisperModelWarmupCoordinator::shared() {
    // Never deleted, so no destructor runs during static destruction, when Qt's application object
    // may be gone.
    static auto* coordinator = new WhisperModelWarmupCoordinator();
    return *coordinator;
}

WhisperModelWarmupCoordinator::WhisperModelWarmupCoordinator(BundleResources resources, QObject* parent)
    : QObject(parent), m_resources(std::move(resources)) {}

void WhisperModelWarmupCoordinator::scheduleWarmup(const LocalModel& model, LocalTranscriptionService& service) {
    if (model.provider != ModelProvider::local) {
        return;
    }
    // Matches anywhere in the name and is case-sensitive: "base-q5_1" is skipped, "base-Q5_1" is
    // not.
    if (model.name.contains(QLatin1String("q5")) || model.name.contains(QLatin1String("q8"))) {
        qCInfo(lcModelWarmup).noquote() << "Skipping warmup for quantized model:" << model.name;
        return;
    }
    if (m_warmingModels.contains(model.name)) {
        qCInfo(lcModelWarmup).noquote() << "Warmup already in progress for:" << model.name;
        return;
    }
    // Entered before the timer fires, so a second call in the same turn of the event loop is
    // already refused.
    m_warmingModels.insert(model.name);
    Q_EMIT warmingModelsChanged();
    qCInfo(lcModelWarmup).noquote() << "Scheduling warmup for:" << model.name;

    // A later turn of the event loop, and only while the coordinator still exists.
    QTimer::singleShot(0, this, [this, model, engine = &service] {
        // The state is passed as parameters because a coroutine copies those into its frame;
        // captures would stay in the lambda object, which is gone once the timer's callback
        // returns. The QPointer is tested again after the await, since the coordinator may be
        // destroyed while the transcription runs.
        [](QPointer<WhisperModelWarmupCoordinator> self, LocalModel warmed,
           LocalTranscriptionService* warmingService) -> QCoro::Task<> {
            co_await self->performWarmup(warmed, *warmingService);
            if (WhisperModelWarmupCoordinator* coordinator = self.data()) {
                coordinator->m_warmingModels.remove(warmed.name);
                Q_EMIT coordinator->warmingModelsChanged();
            }
        }(this, model, engine);
    });
}

// Uses no member after the await, so it can finish even if the coordinator has gone; `service` is
// still a plain reference and must stay alive.
QCoro::Task<> WhisperModelWarmupCoordinator::performWarmup(LocalModel model, LocalTranscriptionService& service) {
    const std::optional<QString> clip = m_resources.path(kClipName, kClipType);
    if (!clip) {
        qCCritical(lcModelWarmup).noquote() << "Warmup audio file not found in bundle";
        co_return;
    }
    qCInfo(lcModelWarmup).noquote() << "Starting warmup transcription for:" << model.name;
    // The monotonic clock keeps the figure right if the system time is changed meanwhile.
    const auto started = std::chrono::steady_clock::now();
    // Both arguments as named values: GCC 12 destroys temporaries made inside a co_await expression twice.
    const QString clipPath = *clip;
    const TranscriptionModel warmed = model;
    const TranscriptionResult result = co_await service.transcribe(clipPath, warmed);
    if (!result) {
        qCCritical(lcModelWarmup).noquote().nospace()
            << "Warmup transcription failed for " << model.name << ": " << result.error().description();
        co_return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    qCInfo(lcModelWarmup).noquote()
        << QStringLiteral("Warmup complete for %1 in %2s").arg(model.name, QString::number(seconds, 'f', 2));
}
