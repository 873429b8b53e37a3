#pragma once

#include <QString>

// Quelvox as the desktop's launchers and other programs see it: the application entry
// "com.quelvox.app.desktop" in $XDG_DATA_HOME/applications, D-Bus activatable (with its service file in
// $XDG_DATA_HOME/dbus-1/services), and its launcher action that adds the selected text to the dictionary.
// Launchers run the action with org.freedesktop.Application.ActivateAction on the session bus; those that
// cannot start the program with kAddSelectionArgument instead.
class DesktopLauncherEntry {
public:
    static inline const QString kApplicationId = QStringLiteral("com.quelvox.app");
    static inline const QString kAddSelectionAction = QStringLiteral("add-to-dictionary");
    static inline const QString kAddSelectionArgument = QStringLiteral("--add-selection-to-dictionary");
    static inline const QString kAddSelectionTitle = QStringLiteral("Add Selection to Dictionary");

    // `dataHome` and `program` default to $XDG_DATA_HOME and this executable.
    explicit DesktopLauncherEntry(QString dataHome = {}, QString program = {});

    QString desktopFilePath() const;
    QString serviceFilePath() const;
    QString desktopEntryText() const;
    QString serviceText() const;

    // Writes both files where their content differs; false when one could not be written.
    bool install() const;

private:
    QString m_dataHome;
    QString m_program;
};
