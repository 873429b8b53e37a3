#pragma once

#include <QString>
#include <QStringList>

// The keyboards (and pointers) among the kernel's input devices (/dev/input/event*), and whether this
// user may read them (members of the "input" group may). Plain POSIX underneath, so the check also runs in a child
// process that has dropped its rights.
namespace KeyboardDevices {

inline const QString kFolder = QStringLiteral("/dev/input");

enum class Access {
    granted,    // at least one device can be read
    denied,     // devices exist, none can be read
    noDevices,  // the folder lists no event device (or cannot be listed)
};

Access access(const QString& folder = kFolder);
// The event device nodes of `folder`, by name.
QStringList eventNodes(const QString& folder = kFolder);
// Opens a node for reading without blocking; -1 when it cannot be opened.
int open(const QString& path);
// What the device behind `fd` is, asked with libevdev: a keyboard has letters or Ctrl, a pointer the
// left button; a device with both is a keyboard.
enum class Kind { keyboard, pointer, other };
Kind kindOf(int fd);

}  // namespace KeyboardDevices
