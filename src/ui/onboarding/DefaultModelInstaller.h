#pragma once

#include "recognition/TranscriptionModel.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class TranscriptionState;

// The first run's download of the default speech model and what follows it: the performance guard
// rearmed and the model made current. It belongs to the controller (one per controller, made on first
// use), not to the wizard, so a download started by the wizard finishes its work after the wizard is
// gone, and a wizard shown again finds it running or done instead of starting a second one.
class DefaultModelInstaller : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kFailureText =
        "The download did not complete. Check your internet connection and try again.";

    // The one of this controller.
    static DefaultModelInstaller& of(TranscriptionState& state);

    // The catalogue model the first run installs: the default model name's entry, when it is a local one.
    static std::optional<LocalModel> recommendedModel();

    bool isDownloading() const { return m_downloading; }
    bool isComplete() const { return m_complete; }
    const std::optional<QString>& error() const { return m_error; }
    // The model file's share downloaded, 0 before the first report and once it is over.
    double progress() const;

    // Marks the work done when the model's file is already there (nothing is selected then); true when it is.
    bool adoptModelOnDisk();
    // Starts the download unless one runs or the model is in; does nothing without a recommended model.
    void start();
    // Ends the running download: no failure, the state falls back to "not started".
    void cancel();

Q_SIGNALS:
    void changed();
    // A download of ours ended with the model on disk and current.
    void installed();

private:
    explicit DefaultModelInstaller(TranscriptionState& state);

    QCoro::Task<> run(LocalModel model, quint64 attempt);
    bool isListed(const QString& name) const;

    TranscriptionState& m_state;
    bool m_downloading = false;
    bool m_complete = false;
    std::optional<QString> m_error;
    // Each start and cancel moves it on: a download that ends finds whether it is still the one that counts.
    quint64 m_attempt = 0;
};
