#pragma once

#include "ui/onboarding/IndicatorPreview.h"

#include <QWidget>

class CapsuleBadge;
class TextLabel;
class ToggleSwitch;

// One indicator on the indicators step: its preview, title (with "Default" for those on in a fresh
// installation), description and switch. The card is tinted with the accent while the switch is on;
// only the switch takes clicks.
class IndicatorCard : public QWidget {
    Q_OBJECT

public:
    IndicatorCard(IndicatorPreview::Kind kind, const QString& title, const QString& description, bool defaultOn,
                  Clock& clock, QWidget* parent = nullptr);

    ToggleSwitch* toggle() const { return m_switch; }
    IndicatorPreview* preview() const { return m_preview; }
    QString title() const;
    bool showsDefaultBadge() const;
    // "Default" beside the title; null on a card that is off by default.
    QWidget* defaultBadge() const;
    void setOn(bool on);

Q_SIGNALS:
    void toggled(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IndicatorPreview* m_preview;
    TextLabel* m_title;
    CapsuleBadge* m_badge = nullptr;
    ToggleSwitch* m_switch;
};
