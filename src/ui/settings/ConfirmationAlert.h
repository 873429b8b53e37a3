#pragma once

#include <QString>

#include <functional>

class ConfirmationSheet;
class QWidget;

// A confirmation of a destructive action over `parent`, in the app's confirmation sheet: the title, the
// message, "Cancel" and the destructive button. It opens without blocking (window-modal); `confirmed` runs
// when the destructive button is chosen, nothing when the sheet is cancelled or closed. The sheet deletes
// itself once closed.
namespace ConfirmationAlert {

ConfirmationSheet* open(QWidget* parent, const QString& title, const QString& message,
                        const QString& destructiveButton, std::function<void()> confirmed);

// A notice with one "OK" button, for an outcome the user must know of; `closed` runs when it is dismissed.
ConfirmationSheet* notice(QWidget* parent, const QString& message, std::function<void()> closed = {});

}  // namespace ConfirmationAlert
