#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

// Knows the app's one main window, so the tray, the single-instance activation and the navigation
// requests can bring it back without holding it themselves.
class WindowManager : public QObject {
    Q_OBJECT

public:
    static constexpr QSize kDefaultSize{950, 730};

    static WindowManager& shared();

    // Done once at launch with the first real window: a different window registered earlier is closed,
    // `window` gets the default size centred on the primary screen, becomes the main window and is shown.
    void configureWindow(QWidget* window);

    // Makes `window` the main window without touching it; a window destroyed later unregisters itself.
    void registerMainWindow(QWidget* window);
    QWidget* mainWindow() const { return m_mainWindow; }

    // Shows the main window and brings it to the front; false when there is none.
    bool showMainWindow();

    // Shows `window` (restoring it when minimised), raises it and gives it the focus.
    static void showAndActivate(QWidget* window);
    // Gives `window` the default size centred on the primary screen's free area.
    static void placeOnPrimaryScreen(QWidget* window);
    // The default geometry in `available`: the size, shrunk to what the area holds, centred in it.
    static QRect centredGeometry(QSize size, const QRect& available);

private:
    WindowManager() = default;

    QPointer<QWidget> m_mainWindow;
};
