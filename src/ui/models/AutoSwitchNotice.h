#pragma once

#include "ui/models/TintedPanel.h"

#include <functional>

class ModelButton;
class TextLabel;

// The notice after the performance guard switched dictation to the system speech engine: which model
// was left, why and when, and two answers: switch back, or keep the system engine.
class AutoSwitchNotice : public TintedPanel {
    Q_OBJECT

public:
    AutoSwitchNotice(const QString& previousDisplayName, const QString& message, std::function<void()> onSwitchBack,
                     std::function<void()> onKeep, QWidget* parent = nullptr);

    QString message() const;
    ModelButton* switchBackButton() const { return m_switchBack; }
    ModelButton* keepButton() const { return m_keep; }

private:
    TextLabel* m_message;
    ModelButton* m_switchBack;
    ModelButton* m_keep;
};
