#pragma once

#include <QString>
#include <QUrl>

// Opens a web or mail address the user clicked, in the desktop's browser or mail app. When nothing opens
// it, a note says so with the address (shown as a toast, long enough to read or type the address out):
// one note for each click, and not only a line in the log.
class LinkOpener {
public:
    static constexpr double kNoteSeconds = 8.0;

    LinkOpener() = delete;

    static void open(const QUrl& url);
    // What the note says for `url`: the address as the user would type it (the mail address of a mailto;
    // a mail to share a text names none, and the text it carries is not repeated).
    static QString notOpenedText(const QUrl& url);
};
