#pragma once

#include "controller/TranscriptionState.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "support/IsolatedSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <ostream>

// Readable texts in assertion messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace RecognitionTest {

// Runs the task to its end in a nested event loop. QCoro::waitFor needs a default-constructible value;
// results are not.
template <typename T>
T await(QCoro::Task<T>&& task) {
    std::optional<T> result;
    QCoro::waitFor([](QCoro::Task<T> running, std::optional<T>& out) -> QCoro::Task<> {
        out.emplace(co_await running);
    }(std::move(task), result));
    return std::move(*result);
}

inline void await(QCoro::Task<>&& task) {
    QCoro::waitFor(std::move(task));
}

// 16-bit PCM WAV of interleaved samples in -1…1.
void writeWav(const QString& path, std::span<const float> interleaved, int sampleRate, int channels);
QByteArray wavBytes(std::span<const float> interleaved, int sampleRate, int channels);

// Runs an external tool (sox, ffmpeg); false when it is missing or fails.
bool runTool(const QString& program, const QStringList& arguments);

using ::isolateStandardDefaults;

// Collects the log lines of categories starting with a prefix while it lives.
class LogCapture {
public:
    explicit LogCapture(QString categoryPrefix = QStringLiteral("com.quelvox.app"));
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    int count(const QString& fragment) const;

private:
    QString m_prefix;
    QtMessageHandler m_previous;
};

// A controller over a private models folder ($XDG_DATA_HOME is a temporary folder while it lives).
class ModelLibrary {
public:
    ModelLibrary();
    ~ModelLibrary();

    TranscriptionState& state() { return *m_state; }
    // A new controller on the same folders: what a launch does, since the controller lists and selects
    // the models when it is made.
    void relaunch();
    const QString& modelsDirectory() const { return m_state->modelsDirectory(); }

    // Copies `source` into the models folder as "<name>.bin" and lists the folder again.
    void addModelFile(const QString& name, const QString& source);
    // Writes `bytes` as "<name>.bin" and lists the folder again.
    void addModelBytes(const QString& name, const QByteArray& bytes);

    // An imported-model value for a file in the models folder.
    static TranscriptionModel localModel(const QString& name);

private:
    QTemporaryDir m_dataHome;
    QByteArray m_previousDataHome;
    std::unique_ptr<ModelStore> m_store;
    std::unique_ptr<ModelContext> m_context;
    std::unique_ptr<TranscriptionState> m_state;
};

}  // namespace RecognitionTest
