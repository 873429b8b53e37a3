#include "ui/settings/ConfirmationAlert.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace ConfirmationAlert {

namespace {

constexpr int kMessageWidth = 340;

// The title in bold above the message, the message wide enough to read in a few lines.
void shape(QMessageBox* alert) {
    if (auto* title = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }
    if (auto* message = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        message->setMinimumWidth(kMessageWidth);
    }
}

}  // namespace

QMessageBox* open(QWidget* parent, const QString& title, const QString& message, const QString& destructiveButton,
                  std::function<void()> confirmed) {
    auto* alert = new QMessageBox(parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(title);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(title);
    alert->setInformativeText(message);
    QPushButton* destroy = alert->addButton(destructiveButton, QMessageBox::DestructiveRole);
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    shape(alert);
    QObject::connect(alert, &QMessageBox::buttonClicked, alert,
                     [destroy, confirmed = std::move(confirmed)](QAbstractButton* clicked) {
                         if (clicked == destroy && confirmed) {
                             confirmed();
                         }
                     });
    alert->setWindowModality(Qt::WindowModal);
    alert->show();
    return alert;
}

QMessageBox* notice(QWidget* parent, const QString& message, std::function<void()> closed) {
    auto* alert = new QMessageBox(parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Information);
    alert->setWindowTitle(QStringLiteral("Quelvox"));
    alert->setText(message);
    alert->addButton(QMessageBox::Ok);
    shape(alert);
    if (closed) {
        QObject::connect(alert, &QMessageBox::finished, alert, [closed = std::move(closed)](int) { closed(); });
    }
    alert->setWindowModality(Qt::WindowModal);
    alert->show();
    return alert;
}

}  // namespace ConfirmationAlert
