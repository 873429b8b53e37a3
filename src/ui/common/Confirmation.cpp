#include "ui/common/Confirmation.h"

#include <QMessageBox>
#include <QPushButton>

bool Confirmation::ask(QWidget* parent, const Confirmation& confirmation) {
    QMessageBox box(QMessageBox::Warning, confirmation.title, confirmation.message, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::WindowModal);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* destroy = box.addButton(confirmation.destructiveButton, QMessageBox::DestructiveRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == destroy;
}
