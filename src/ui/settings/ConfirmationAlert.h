#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// A confirmation of a destructive action over `parent`: the title, the message, the destructive button
// and "Cancel". It opens without blocking (window-modal); `confirmed` runs when the destructive button is
// chosen, nothing when the alert is cancelled or closed. The alert deletes itself once closed.
namespace ConfirmationAlert {

QMessageBox* open(QWidget* parent, const QString& title, const QString& message, const QString& destructiveButton,
                  std::function<void()> confirmed);

// A notice with one "OK" button, for an outcome the user must know of; `closed` runs when it is dismissed.
QMessageBox* notice(QWidget* parent, const QString& message, std::function<void()> closed = {});

}  // namespace ConfirmationAlert
