#pragma once

#include "ui/settings/SettingsSection.h"

class QAbstractButton;

// The button that asks for an update check now (disabled, not hidden, while no check can start) and the
// note that checks also happen by themselves.
class SoftwareUpdatesSection : public SettingsSection {
    Q_OBJECT

public:
    explicit SoftwareUpdatesSection(QWidget* parent = nullptr);

    QAbstractButton* checkButton() const { return m_check; }

private:
    QAbstractButton* m_check;
};
