#pragma once

#include "platform/desktop/PermissionChecks.h"
#include "ui/settings/SettingsCard.h"

class SymbolView;
class TextLabel;

// The top of the Permissions tab: one shield, green, orange or red, a title saying what of the two is
// there, and what that means for a dictation. Only what a user grants is called a permission: a missing
// sound server or microphone, or keys the desktop does not offer, are called not available.
class PermissionSummary : public SettingsCard {
    Q_OBJECT

public:
    static constexpr int kSymbolSize = 40;

    explicit PermissionSummary(QWidget* parent = nullptr);

    // What each card found missing (empty: granted).
    void setMissing(const QList<PermissionChecks::Reason>& microphone,
                    const QList<PermissionChecks::Reason>& accessibility);

    QString symbolName() const;
    TextLabel* titleText() const { return m_title; }
    TextLabel* subtitleText() const { return m_subtitle; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showState();

    // Nothing read yet: both missing, as nothing is known to be there.
    QList<PermissionChecks::Reason> m_microphone{PermissionChecks::Reason::noSoundServer};
    QList<PermissionChecks::Reason> m_accessibility{PermissionChecks::Reason::accessibilityOff};
    SymbolView* m_symbol;
    TextLabel* m_title;
    TextLabel* m_subtitle;
};
