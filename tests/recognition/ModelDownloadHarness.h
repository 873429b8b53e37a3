#pragma once

#include "controller/DictationPeers.h"
#include "controller/TranscriptionState.h"
#include "core/NotificationManager.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>

// A dictation controller over private folders whose model downloads go to a loopback server, with a
// fake clock for the progress throttle, the transfer time-out and the notes. Shared by the download,
// import and deletion tests.
class ModelDownloadHarness {
public:
    // The controller's state with the recording state open to tests.
    class State : public TranscriptionState {
    public:
        using TranscriptionState::setRecordingState;
        using TranscriptionState::TranscriptionState;
    };

    // With the silence gate's model already in the application folder, as after a first download, so that
    // a model download asks the server for nothing else; without it, the first download fetches it too.
    explicit ModelDownloadHarness(bool withSilenceGateModel = true);
    ~ModelDownloadHarness();

    State& state() { return *m_state; }
    FakeClock& clock() { return m_clock; }
    NotificationManager& notes() { return m_notes; }
    LoopbackHttpServer& server() { return m_server; }
    QString modelsDirectory() const { return m_state->modelsDirectory(); }
    // A new controller on the same folders, as at the next launch.
    void relaunch();

    // Model files are fetched from this address of the server (".../models/").
    QString baseAddress() const;
    void setBaseAddress(const QString& address);
    // The catalogue entry, with the digest the test serves in place of the published one.
    static LocalModel catalogueModel(const QString& name, const QByteArray& sha1 = {});

    // The entries of the models folder, sorted, hidden ones included.
    QStringList folderEntries() const;
    QStringList listedNames() const;
    // The title of the note shown now, or "" when none is.
    QString lastNote() const;

    static QByteArray sha1(const QByteArray& bytes);
    static QByteArray fileBytes(const QString& path);

private:
    void makeState();
    void endState();

    QTemporaryDir m_dataHome;
    QByteArray m_previousDataHome;
    FakeClock m_clock;
    NotificationManager m_notes{m_clock};
    LoopbackHttpServer m_server;
    std::unique_ptr<ModelStore> m_store;
    std::unique_ptr<ModelContext> m_context;
    std::unique_ptr<State> m_state;
};
