#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The accessibility bus (AT-SPI) seen from a thread and GLib main context of its own: keeps track of the
// focused element from the bus's focus events, finds the focused element of a program (by those events,
// else by a bounded walk of its tree) and reads a text field. Every call to another program gives up after
// kCallTimeoutMs. Password fields are never read. Plain C++ and libatspi, no Qt (GLib and Qt names clash).
//
// The thread starts with the first request and then stays: it sleeps in its main loop between events.
class AtspiClient {
public:
    // An element of another program, held for later reads; released on the client's thread.
    class Element;
    using ElementRef = std::shared_ptr<Element>;

    static constexpr int kCallTimeoutMs = 500;
    // A program joins the bus a moment after the session's accessibility is switched on (the first
    // dictation switches it on), and a busy bus can miss a call: a program not found is looked for again,
    // with the bus's news served meanwhile, for this long.
    static constexpr int kLateProgramWaitMs = 1500;
    // A walk of a program's tree looks at this many elements at most.
    static constexpr int kWalkLimit = 2000;

    struct Focus {
        ElementRef element;  // null when nothing was found
        std::string role;    // the role's name ("text", "password text", "entry")
        bool isPassword = false;
        bool hasText = false;  // offers the Text interface
        // How the element was found, or why not: diagnostics for the log.
        std::vector<std::string> steps;
    };
    struct Field {
        bool readable = false;  // a text field that is not a password field, and the calls succeeded
        std::string role;
        bool isPassword = false;
        long characterCount = -1;         // in the program's own units (see offsetsInUtf16)
        std::optional<std::string> text;  // UTF-8; absent beyond the size limit or when unreadable
        long caretOffset = -1;
        long selectionStart = -1;  // -1: no selection
        long selectionEnd = -1;
        // Qt counts offsets in UTF-16 code units; other toolkits count code points.
        bool offsetsInUtf16 = false;
        std::string error;  // why it is not readable
    };

    // A program with the focus: its process id (0 when none is known) and the name it gives the bus.
    struct Program {
        long pid = 0;
        std::string name;
    };

    static AtspiClient& shared();

    // The program that has the keyboard focus: the newest that announced a focus and still holds it,
    // else the one with the active window.
    void focusedProgram(std::function<void(Program)> done);

    // The focused element of the program with this process id.
    void focusedElement(long pid, std::function<void(Focus)> done);
    // Reads the element's text (up to `maxUnits` of the program's units), caret and selection.
    void readField(const ElementRef& element, long maxUnits, std::function<void(Field)> done);

private:
    AtspiClient();
    ~AtspiClient() = delete;  // lives as long as the process: elements are released on its thread

    struct Runtime;
    Runtime* m_runtime;
};
