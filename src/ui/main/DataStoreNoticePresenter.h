#pragma once

#include "ui/main/DataStoreNotice.h"

#include <QObject>
#include <QPointer>

#include <functional>

class MainWindow;
class ConfirmationSheet;
class ToastPresenter;

// Tells the user once what happened to their history at start: as a dialog over the main window when
// it first shows, or, when Quelvox starts in the tray, as a toast at once and the dialog when the
// window is first opened. The dialog offers "Show in file manager" for a damaged file kept aside, and
// "Quit Quelvox" beside OK when it asks for a new start.
class DataStoreNoticePresenter : public QObject {
    Q_OBJECT

public:
    // How long the tray toast stays: long enough to read two lines.
    static constexpr double kToastSeconds = 8.0;

    // `quit` is what "Quit Quelvox" does: the app's own quit, which asks first while a dictation waits.
    DataStoreNoticePresenter(DataStoreNotice notice, MainWindow& window, ToastPresenter& toasts,
                             std::function<void()> quit, QObject* parent = nullptr);
    ~DataStoreNoticePresenter() override;

    // For a start in the tray: the toast now; the dialog still waits for the window.
    void presentInTray();

    // The dialog, made for `parent` (also for pictures of it); opening it is the caller's.
    // "Quit Quelvox" closes it and then calls `quit`.
    static ConfirmationSheet* makeDialog(const DataStoreNotice& notice, QWidget* parent,
                                         const std::function<void()>& quit);
    // The same dialog for any file of the user's that Quelvox could not use at start, with "Show in file
    // manager" when it was kept somewhere (`keptAsidePath` not empty).
    static ConfirmationSheet* makeDialog(const QString& title, const QString& text, const QString& keptAsidePath,
                                         QWidget* parent);

    // The dialog while it is open.
    ConfirmationSheet* dialog() const;

private:
    void presentDialog();

    DataStoreNotice m_notice;
    MainWindow& m_window;
    ToastPresenter& m_toasts;
    std::function<void()> m_quit;
    bool m_dialogShown = false;
    QPointer<ConfirmationSheet> m_dialog;
};
