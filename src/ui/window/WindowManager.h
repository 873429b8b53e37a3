#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

// Owns the app's one main window: gives it its look, size and place, marks it with a fixed identifier
// so that it can always be found again, closes a second copy, hides the window instead of destroying it
// when the user closes it, and brings it forward for everyone who asks (the tray, the navigation, a
// second launch). Main thread only.
class WindowManager : public QObject {
    Q_OBJECT

public:
    static inline const QString mainWindowIdentifier = QStringLiteral("com.quelvox.app.mainWindow");
    static constexpr QSize kDefaultSize{950, 730};

    static WindowManager& shared();

    // The main window while it is registered and not closed; empty otherwise (it is never kept alive
    // by this reference).
    QWidget* mainWindow() const { return m_mainWindow; }

    // Done once at launch with the first ordinary window. When another window already carries the main
    // identifier, `window` is closed and that one comes forward instead. Otherwise `window` gets the
    // title, the window buttons, the default size centred on the primary screen, becomes the main window
    // and is shown in front.
    void configureWindow(QWidget* window);

    // Adopts `window` as the main window unless it already carries the identifier.
    void registerMainWindowIfNeeded(QWidget* window);

    // The main window, found again by its identifier when the reference is empty (after a close).
    QWidget* resolveMainWindow();

    // Brings the main window forward and gives it the focus; null when there is none.
    QWidget* showMainWindow();

    // The identifier a window carries, empty when none.
    static QString identifier(const QWidget* window);

    // Shows `window` (restoring it when minimised), raises it and gives it the focus.
    static void showAndActivate(QWidget* window);
    // Gives `window` the default size centred on the primary screen's free area.
    static void placeOnPrimaryScreen(QWidget* window);
    // The default geometry in `available`: the size, shrunk to what the area holds, centred in it.
    static QRect centredGeometry(QSize size, const QRect& available);

Q_SIGNALS:
    // The main window became the active window.
    void mainWindowActivated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowManager() = default;
    // Shows the window again if it has not reached the screen a moment after being shown.
    static void watchTheMapping(QWidget* window);

    QPointer<QWidget> m_mainWindow;
};
