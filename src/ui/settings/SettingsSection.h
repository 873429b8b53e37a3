#pragma once

#include <QWidget>

class QVBoxLayout;
class SettingsCard;
class SettingsSectionHeader;

// One section of the settings page: its header above its content card, 16 pixels apart. A section of
// the Recording or Advanced tab carries its id as its object name: the anchor the search scrolls to.
class SettingsSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 16;

    // An empty `id` makes a section no search leads to.
    SettingsSection(const QString& id, const QString& title, const QString& symbol, const QString& subtitle,
                    QWidget* parent = nullptr);

    QString sectionId() const { return objectName(); }
    SettingsSectionHeader* header() const { return m_header; }
    SettingsCard* card() const { return m_card; }
    // The card's column, for the section's rows.
    QVBoxLayout* content() const;

private:
    QVBoxLayout* m_layout;
    SettingsSectionHeader* m_header;
    SettingsCard* m_card;
};
