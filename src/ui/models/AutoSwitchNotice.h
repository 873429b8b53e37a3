#pragma once

#include "ui/models/TintedPanel.h"

#include <functional>

class ModelButton;
class TextLabel;

// The notice after the performance guard switched dictation to the system speech engine: which model
// was left, why and when, and two answers: switch back, or keep the system engine. Switching back is
// offered only while the model is on disk (a deleted model would leave dictation without one); else
// the notice says it must be downloaded again.
class AutoSwitchNotice : public TintedPanel {
    Q_OBJECT

public:
    // `onSwitchBack` empty: the previous model is not on disk, and there is no switch-back button.
    AutoSwitchNotice(const QString& previousDisplayName, const QString& message, std::function<void()> onSwitchBack,
                     std::function<void()> onKeep, QWidget* parent = nullptr);

    QString message() const;
    // Null while the previous model is not on disk.
    ModelButton* switchBackButton() const { return m_switchBack; }
    ModelButton* keepButton() const { return m_keep; }

private:
    TextLabel* m_message;
    ModelButton* m_switchBack = nullptr;
    ModelButton* m_keep;
};
