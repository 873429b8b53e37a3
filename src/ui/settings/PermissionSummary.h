#pragma once

#include "ui/settings/SettingsCard.h"

class SymbolView;
class TextLabel;

// The top of the Permissions tab: one shield, green, orange or red, and a sentence saying what of the
// two permissions is there.
class PermissionSummary : public SettingsCard {
    Q_OBJECT

public:
    static constexpr int kSymbolSize = 40;

    explicit PermissionSummary(QWidget* parent = nullptr);

    void setGranted(bool microphone, bool accessibility);

    QString symbolName() const;
    TextLabel* titleText() const { return m_title; }
    TextLabel* subtitleText() const { return m_subtitle; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showState();

    bool m_microphone = false;
    bool m_accessibility = false;
    SymbolView* m_symbol;
    TextLabel* m_title;
    TextLabel* m_subtitle;
};
