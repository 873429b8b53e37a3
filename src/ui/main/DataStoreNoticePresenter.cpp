/*
 * Puts a history notice in the log, in a toast and in a dialog. Construction logs it and ties the
 * dialog to the window's contentFirstShown signal, while presentInTray shows the toast and leaves
 * that dialog still to come. The makeDialog overloads build on each other: the one taking a notice
 * adds the quit button to what the one taking plain texts returns.
 */
#include "ui/main/DataStoreNoticePresenter.h"

#include "audio/ToastPresenter.h"
#include "platform/base/Logging.h"
#include "platform/desktop/Workspace.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/main/MainWindow.h"

#include <QPushButton>

QUELVOX_LOGGING_CATEGORY(lcDataStoreNotice, "QuelvoxApp")

DataStoreNoticePresenter::DataStoreNoticePresenter(DataStoreNotice notice, MainWindow& window, ToastPresenter& toasts,
                                                   std::function<void()> quit, QObject* parent)
    : QObject(parent), m_notice(std::move(notice)), m_window(window), m_toasts(toasts), m_quit(std::move(quit)) {
    // Reads m_notice, not the parameter, which the initialiser list has already moved from.
    qCWarning(lcDataStoreNotice).noquote() << "History notice:" << m_notice.title << "-" << m_notice.text;
    connect(&m_window, &MainWindow::contentFirstShown, this, &DataStoreNoticePresenter::presentDialog);
}

DataStoreNoticePresenter::~DataStoreNoticePresenter() {
    // The pointer is null if no dialog was shown or it has closed and been deleted; delete then
    // does nothing.
    delete m_dialog.data();
}

ConfirmationSheet* DataStoreNoticePresenter::dialog() const {
    return m_dialog.data();
}

void DataStoreNoticePresenter::presentInTray() {
    qCInfo(lcDataStoreNotice) << "Starting in the tray: the history notice shows as a toast";
    m_toasts.show(m_notice.toastText, NotificationType::warning, kToastSeconds);
}

ConfirmationSheet* DataStoreNoticePresenter::makeDialog(const DataStoreNotice& notice, QWidget* parent,
                                                        const std::function<void()>& quit) {
    ConfirmationSheet* box = makeDialog(notice.title, notice.text, notice.keptAsidePath, parent);
    box->setObjectName(QStringLiteral("dataStoreNotice"));
    if (notice.offersQuit) {
        QPushButton* quitButton = box->addTrailingButton(DataStoreNotice::kQuitQuelvox);
        // The lambda holds its own copy of `quit`, so it needs no presenter, and an empty function
        // just closes the dialog.
        QObject::connect(quitButton, &QPushButton::clicked, box, [box, quit] {
            qCInfo(lcDataStoreNotice) << "Quitting from the history notice, to start again";
            box->reject();
            if (quit) {
                quit();
            }
        });
    }
    return box;
}

ConfirmationSheet* DataStoreNoticePresenter::makeDialog(const QString& title, const QString& text,
                                                        const QString& keptAsidePath, QWidget* parent) {
    ConfirmationSheet* box = ConfirmationSheet::warning(parent, title, text);
    if (!keptAsidePath.isEmpty()) {
        QPushButton* reveal = box->addLeadingButton(DataStoreNotice::kShowInFileManager);
        QObject::connect(reveal, &QPushButton::clicked, box, [keptAsidePath] { Workspace::revealFile(keptAsidePath); });
    }
    return box;
}

void DataStoreNoticePresenter::presentDialog() {
    // The flag stays set after the dialog closes, when m_dialog is null again, so a repeated
    // signal cannot bring the notice back.
    if (m_dialogShown) {
        return;
    }
    m_dialogShown = true;
    qCInfo(lcDataStoreNotice) << "Showing the history notice over the main window";
    ConfirmationSheet* box = makeDialog(m_notice, &m_window, m_quit);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so m_dialog is set while the dialog is still up.
    box->open();
    m_dialog = box;
}
