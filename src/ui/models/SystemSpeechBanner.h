#pragma once

#include "ui/models/TintedPanel.h"

#include <QUrl>

class ModelButton;

// Shown in place of the system speech card when the engine's model is not installed: what the engine
// offers and a link to the distribution's page of the package that brings it.
class SystemSpeechBanner : public TintedPanel {
    Q_OBJECT

public:
    static QUrl packageAddress();

    explicit SystemSpeechBanner(QWidget* parent = nullptr);

    ModelButton* learnButton() const { return m_learn; }

private:
    ModelButton* m_learn;
};
