#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// An element of another program's interface (a text field), held between reads.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;
};
using AccessibleElementRef = std::shared_ptr<AccessibleElement>;

// What the accessibility bus says about the focused element of a program.
struct FocusedElement {
    AccessibleElementRef element;  // null when none was found
    QString role;
    bool isPassword = false;
    bool hasText = false;
    QStringList steps;  // how it was looked for: diagnostics
};

// A text field as read at one moment. Lengths and offsets count user-perceived characters (grapheme
// clusters), whatever unit the program uses.
struct AccessibleField {
    bool readable = false;
    QString role;
    bool isPassword = false;                  // never read
    std::optional<QString> text;              // absent beyond the size limit or when unreadable
    qsizetype length = -1;                    // in characters, when the text was read
    std::optional<qsizetype> selectionStart;  // the caret, or the start of the selection
    QString error;
};

// Other programs' focused elements and text fields, as screen readers see them. Nothing here blocks the
// caller: answers come as futures, each call to a program giving up after half a second.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Asks the session's programs to expose their interface (the desktop's accessibility switch). Programs
    // started from then on are readable; Qt programs already running stay as they are.
    virtual void enableForSession() = 0;
    virtual QFuture<FocusedElement> focusedElement(qint64 processIdentifier) = 0;
    // Reads a field of at most `maxCharacters`; a larger one comes back without its text.
    virtual QFuture<AccessibleField> readField(const AccessibleElementRef& element, qsizetype maxCharacters) = 0;

    // The session's accessibility bus (AT-SPI).
    static Accessibility& shared();
};
