#pragma once

#include <QWidget>

class QPushButton;
class TextLabel;

// An action of a settings section: its title in the headline style over an explanation in the caption
// style and the secondary colour, and at the trailing end one small button.
class SettingsActionRow : public QWidget {
    Q_OBJECT

public:
    SettingsActionRow(const QString& title, const QString& explanation, const QString& buttonText,
                      QWidget* parent = nullptr);

    // The row that takes the user back to the setup wizard; the Advanced tab and the Permissions tab's
    // troubleshooting both offer it, under one name.
    static SettingsActionRow* rerunSetupGuide(QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }
    TextLabel* title() const { return m_title; }

private:
    TextLabel* m_title;
    QPushButton* m_button;
};
