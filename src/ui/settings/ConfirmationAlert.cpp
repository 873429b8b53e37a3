#include "ui/settings/ConfirmationAlert.h"

#include "ui/common/ConfirmationSheet.h"

namespace ConfirmationAlert {

namespace {

ConfirmationSheet* present(ConfirmationSheet* sheet) {
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

}  // namespace

ConfirmationSheet* open(QWidget* parent, const QString& title, const QString& message,
                        const QString& destructiveButton, std::function<void()> confirmed) {
    auto* sheet = ConfirmationSheet::confirmation(parent, title, message, destructiveButton);
    if (confirmed) {
        QObject::connect(sheet, &ConfirmationSheet::confirmed, sheet, std::move(confirmed));
    }
    return present(sheet);
}

ConfirmationSheet* notice(QWidget* parent, const QString& message, std::function<void()> closed) {
    auto* sheet = ConfirmationSheet::notice(parent, QString(), message);
    if (closed) {
        QObject::connect(sheet, &QDialog::finished, sheet, [closed = std::move(closed)](int) { closed(); });
    }
    return present(sheet);
}

}  // namespace ConfirmationAlert
