#pragma once

#include <QString>

class QWidget;

// A question before something that cannot be undone: its title, what will happen, and the word of the
// destructive button beside "Cancel".
struct Confirmation {
    QString title;
    QString message;
    QString destructiveButton;

    // Asks in the app's window-modal confirmation sheet, Cancel the default; true when the user chose the
    // destructive button.
    static bool ask(QWidget* parent, const Confirmation& confirmation);
};
