#pragma once

#include <QString>

class QWidget;

// A question before something that cannot be undone: its title, what will happen, and the word of the
// destructive button beside "Cancel".
struct Confirmation {
    QString title;
    QString message;
    QString destructiveButton;

    // Asks in a window-modal message box with Cancel as the default; true when the user chose the
    // destructive button.
    static bool ask(QWidget* parent, const Confirmation& confirmation);
};
