#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <functional>

// Quelvox as the desktop's launchers and other programs see it: the application entry
// "com.quelvox.app.desktop" in $XDG_DATA_HOME/applications, D-Bus activatable (with its service file in
// $XDG_DATA_HOME/dbus-1/services), its launcher action that adds the selected text to the dictionary, and
// the icon the entry names, in the hicolor icon theme under $XDG_DATA_HOME/icons.
// Launchers run the action with org.freedesktop.Application.ActivateAction on the session bus; those that
// cannot start the program with kAddSelectionArgument instead.
class DesktopLauncherEntry {
public:
    static inline const QString kApplicationId = QStringLiteral("com.quelvox.app");
    static inline const QString kAddSelectionAction = QStringLiteral("add-to-dictionary");
    static inline const QString kAddSelectionArgument = QStringLiteral("--add-selection-to-dictionary");
    static inline const QString kAddSelectionTitle = QStringLiteral("Add Selection to Dictionary");

    // The icon as an icon theme holds it: scalable, and drawn at each of kIconSizes.
    struct Icon {
        QByteArray svg;
        std::function<QImage(int size)> render;
    };
    static constexpr std::array<int, 8> kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

    // `dataHome` and `program` default to $XDG_DATA_HOME and this executable.
    explicit DesktopLauncherEntry(QString dataHome = {}, QString program = {});

    QString desktopFilePath() const;
    QString serviceFilePath() const;
    // The PNG image of `size`; the scalable SVG for 0.
    QString iconFilePath(int size) const;
    QString desktopEntryText() const;
    QString serviceText() const;

    // Writes the entry, the service file and the icon's files (when `icon` has them) where their content
    // differs; false when one could not be written.
    bool install(const Icon& icon = {}) const;

private:
    QString m_dataHome;
    QString m_program;
};
