#include "audio/RecordingSounds.h"

#include "audio/RecordingLoudness.h"
#include "core/RecordingFiles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

namespace {

RecordingSounds* g_shared = nullptr;

// The shared book lives on with the process, but its worker must not be reading a file through FFmpeg while
// the process takes its libraries down: the application's end waits for the measurement under way.
void finishMeasuring() {
    if (g_shared != nullptr) {
        g_shared->stopMeasuring();
    }
}

}  // namespace

RecordingSounds& RecordingSounds::shared() {
    static auto* book = [] {
        auto* created = new RecordingSounds;
        if (auto* app = QCoreApplication::instance()) {
            created->moveToThread(app->thread());
        }
        g_shared = created;
        qAddPostRoutine(&finishMeasuring);
        return created;
    }();
    return *book;
}

RecordingSounds::RecordingSounds(QObject* parent) : QObject(parent) {
    m_worker.setMaxThreadCount(1);
}

RecordingSounds::~RecordingSounds() {
    stopMeasuring();
}

void RecordingSounds::stopMeasuring() {
    m_worker.clear();
    m_worker.waitForDone();
}

QFuture<RecordingSound> RecordingSounds::measure(const QString& path) {
    return QtConcurrent::run(&m_worker, [path] { return RecordingLoudness::ofFile(path); });
}

RecordingSound RecordingSounds::soundOf(const QUuid& entry, const std::optional<QString>& audioFileURL) {
    const auto found = m_known.constFind(entry);
    if (found != m_known.cend() && (found->told || found->measuring)) {
        return found->sound;
    }
    const std::optional<QString> path = RecordingFiles::localPath(audioFileURL);
    if (!path || (found != m_known.cend() && found->measuredPath == *path)) {
        return found != m_known.cend() ? found->sound : RecordingSound::unknown;
    }
    Known& known = m_known[entry];
    known.measuredPath = *path;
    known.measuring = true;
    ++m_measuring;
    measure(*path).then(this, [this, entry, path = *path](RecordingSound sound) { measured(entry, path, sound); });
    return known.sound;
}

void RecordingSounds::measured(const QUuid& entry, const QString& path, RecordingSound sound) {
    --m_measuring;
    const auto found = m_known.find(entry);
    if (found == m_known.end() || !found->measuring || found->measuredPath != path) {
        return;
    }
    found->measuring = false;
    if (found->told || found->sound == sound) {
        return;
    }
    found->sound = sound;
    Q_EMIT soundChanged(entry);
}

void RecordingSounds::remember(const QUuid& entry, RecordingSound sound) {
    // A recording the dictation could not read is no finding: its file (or the M4A copy) may still tell.
    if (sound == RecordingSound::unknown) {
        return;
    }
    Known& known = m_known[entry];
    const bool changed = known.sound != sound;
    known.sound = sound;
    known.told = true;
    if (changed) {
        Q_EMIT soundChanged(entry);
    }
}
