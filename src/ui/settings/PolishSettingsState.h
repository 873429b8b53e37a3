#pragma once

#include "polish/LocalPolishMode.h"
#include "polish/LocalPolishService.h"
#include "polish/PolishBackendDetector.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class Clock;
class SystemLanguageModel;
class UserDefaults;

// The state and actions of the polish section of the settings: the polish settings themselves (kept in
// the user defaults, read afresh), what the section found out about the local chat servers, and the
// triggers that keep that current while the section is on screen. The section's widgets show it and
// call its actions; `changed` tells them to look again.
class PolishSettingsState : public QObject {
    Q_OBJECT

public:
    struct Sources {
        UserDefaults& defaults;
        Clock& clock;
        LocalPolishService& service;
        const SystemLanguageModel& systemModel;
        PolishBackendDetector::Locations locations = PolishBackendDetector::defaultLocations();
    };

    static constexpr qsizetype kMaxCustomInstructions = 2000;

    explicit PolishSettingsState(Sources sources, QObject* parent = nullptr);
    ~PolishSettingsState() override;

    // --- The settings.
    bool isPolishEnabled() const;
    bool hasAcknowledgedRisk() const;
    // The stored engine text; "server" chooses the local chat server, anything else the built-in model.
    QString backend() const;
    bool usesServer() const;
    QString model() const;
    LocalPolishMode mode() const;
    QString customInstructions() const;
    bool disablesThinking() const;  // on while unset
    bool hasNoTimeLimit() const;

    // --- What the section found out.
    PolishBackendDetector& detector() { return *m_detector; }
    const PolishBackendDetector& detector() const { return *m_detector; }
    bool isSetupExpanded() const { return m_setupExpanded; }
    const QStringList& models() const { return m_models; }
    bool isLoadingModels() const { return m_isLoadingModels; }
    const std::optional<QString>& server() const { return m_server; }
    bool isStatusChecked() const { return m_statusChecked; }
    const LocalPolishService::ModelSizes& modelSizeBytes() const { return m_modelSizeBytes; }
    bool isSystemModelAvailable() const;
    const SystemLanguageModel& systemModel() const { return m_sources.systemModel; }
    // Whether a dictation would be polished now, as far as the section knows: the built-in model is
    // there for its engine, or a local server answered with a chat model loaded. While the servers have
    // not been asked yet, or are being asked, it counts as able.
    bool canPolishNow() const;
    // A local server answered the last status query and lists a chat model.
    bool serverServesModels() const { return m_server.has_value() && !m_models.isEmpty(); }

    // The ids the model picker offers: a stored model the server no longer lists comes first.
    QStringList pickerModels() const;
    // "id  ·  size  ·  Recommended", with "large", "(not available)" or " · may reword" where they apply.
    QString pickerLabel(const QString& modelId) const;
    // Which servers run, for the engine row ("LM Studio + Ollama running", ...).
    QString runningServerStatusText() const;
    bool isLikelyTooLarge(const QString& modelId) const;

    // --- Actions of the controls.
    void setPolishEnabled(bool enabled);
    void setAcknowledgedRisk(bool acknowledged);
    void chooseSystemModel();
    void chooseServer();
    void setModel(const QString& modelId);
    void setMode(LocalPolishMode mode);
    void setCustomInstructions(const QString& text);
    void setDisablesThinking(bool disable);
    void setNoTimeLimit(bool noLimit);
    void setSetupExpanded(bool expanded);
    // Lists the models again and then probes the applications.
    void rescan();

    // Asks the service for the server, its models and their sizes; a call while one runs does nothing.
    // `cancelled` says whether the task that asked has been cancelled meanwhile: its answer is then
    // dropped.
    QCoro::Task<> loadPolishModels(std::function<bool()> cancelled = {});
    // Falls back to the built-in model when the server was chosen but neither application is there and
    // the built-in model can be used; never the other way.
    void selectAvailablePolishBackendIfNeeded();

    // --- Triggers. The section reports when it comes on screen and leaves it; only while it is on
    // screen do changes of the engine, the servers' states, the model and the application's activation
    // start any work.
    void setOnScreen(bool onScreen);
    bool isOnScreen() const { return m_onScreen; }
    // The setup task's identity: whether polish is on and which engine is stored ("true-server").
    QString setupIdentity() const;
    // A setup run is under way (probing the applications, then perhaps listing the models).
    bool isSettingUp() const { return m_setupRunning > 0; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runSetup(quint64 generation);
    void startSetup();
    void startTask(QCoro::Task<> task);
    void applicationBecameActive();
    void modelChanged();
    void cutCustomInstructions();

    Sources m_sources;
    PolishBackendDetector* m_detector;
    bool m_setupExpanded = true;
    QStringList m_models;
    bool m_isLoadingModels = false;
    std::optional<QString> m_server;
    bool m_statusChecked = false;
    LocalPolishService::ModelSizes m_modelSizeBytes;

    bool m_onScreen = false;
    // Counts setup runs; a run whose number is no longer the latest has been cancelled.
    quint64 m_setupGeneration = 0;
    QString m_runningIdentity;
    int m_setupRunning = 0;
};
