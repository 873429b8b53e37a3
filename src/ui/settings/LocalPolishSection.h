#pragma once

#include "ui/settings/PolishSettingsState.h"

#include <QWidget>

class ActivityIndicator;
class PolishEngineRow;
class PolishSetupHelp;
class SegmentedPicker;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QToolButton;
class SymbolView;
class TextLabel;
struct ViewEnvironment;

// The polish section of the settings page ("localPolish"): the box that turns polish on once the
// user has acknowledged that it is experimental, the choice of engine with the state of the built-in
// model and of the local chat servers, the server's model, the style, custom instructions and the time
// limit, with help for setting up LM Studio or Ollama. Its state and actions are PolishSettingsState's;
// this widget shows them and forwards the clicks.
class LocalPolishSection : public QWidget {
    Q_OBJECT

public:
    explicit LocalPolishSection(PolishSettingsState::Sources sources, QWidget* parent = nullptr);
    // The application's own: the shared polish service, the system's language model, the usual places.
    explicit LocalPolishSection(const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~LocalPolishSection() override;

    PolishSettingsState& state() { return *m_state; }

    // The status word of the built-in model's row and its note, for the model's state.
    static std::pair<QString, QString> systemModelStatus(const SystemLanguageModel& model);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    QWidget* buildHeader();
    QWidget* buildOptions();
    QWidget* buildServerGroup();
    void refresh();
    void refreshSystemRow();
    void refreshServerStatus();
    void refreshStatusRow();
    void refreshModelPicker();
    void refreshCustomInstructions();
    // Why polish, switched on, does not run yet, and what to do.
    QString waitingNote() const;

    PolishSettingsState* m_state;

    QCheckBox* m_enable = nullptr;
    TextLabel* m_betaNote = nullptr;
    TextLabel* m_enableReason = nullptr;
    TextLabel* m_waiting = nullptr;
    QCheckBox* m_acknowledge = nullptr;
    QWidget* m_options = nullptr;
    PolishEngineRow* m_systemRow = nullptr;
    TextLabel* m_systemStatus = nullptr;
    PolishEngineRow* m_serverRow = nullptr;
    QWidget* m_serverStatus = nullptr;
    SymbolView* m_serverStatusSymbol = nullptr;
    TextLabel* m_serverStatusText = nullptr;
    QWidget* m_installLinks = nullptr;
    QWidget* m_serverGroup = nullptr;
    ActivityIndicator* m_checking = nullptr;
    SymbolView* m_statusSymbol = nullptr;
    TextLabel* m_statusText = nullptr;
    QToolButton* m_rescan = nullptr;
    QWidget* m_modelRow = nullptr;
    QComboBox* m_modelPicker = nullptr;
    QCheckBox* m_disableThinking = nullptr;
    TextLabel* m_thinkingNote = nullptr;
    PolishSetupHelp* m_setupHelp = nullptr;
    SegmentedPicker* m_modes = nullptr;
    bool m_refreshing = false;
    QWidget* m_customGroup = nullptr;
    QPlainTextEdit* m_customInstructions = nullptr;
    QCheckBox* m_noTimeLimit = nullptr;
};
