#pragma once

#include <QWidget>

class QPushButton;
class SettingsSectionHeader;

// The last section of the Advanced tab: erasing everything, behind the page's "Reset App" confirmation.
class FactoryResetSection : public QWidget {
    Q_OBJECT

public:
    explicit FactoryResetSection(QWidget* parent = nullptr);

    QPushButton* resetButton() const { return m_reset; }

Q_SIGNALS:
    // "Reset Everything" was clicked: the page asks for confirmation.
    void resetRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    SettingsSectionHeader* m_header;
    QPushButton* m_reset;
};
