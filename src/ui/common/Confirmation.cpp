#include "ui/common/Confirmation.h"

#include "ui/common/ConfirmationSheet.h"

bool Confirmation::ask(QWidget* parent, const Confirmation& confirmation) {
    return ConfirmationSheet::ask(parent, confirmation.title, confirmation.message, confirmation.destructiveButton);
}
