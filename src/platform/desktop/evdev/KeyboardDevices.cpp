#include "platform/desktop/evdev/KeyboardDevices.h"

#include <QFile>

#include <libevdev/libevdev.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace {

// The folder's event nodes; `error` is set when the folder cannot be listed.
QStringList listNodes(const QString& folder, int* error) {
    QStringList nodes;
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    if (directory == nullptr) {
        *error = errno;
        return nodes;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(QLatin1String("event"))) {
            nodes << folder + QLatin1Char('/') + name;
        }
    }
    ::closedir(directory);
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

}  // namespace

namespace KeyboardDevices {

QStringList eventNodes(const QString& folder) {
    int error = 0;
    return listNodes(folder, &error);
}

Access access(const QString& folder) {
    int error = 0;
    const QStringList nodes = listNodes(folder, &error);
    if (nodes.isEmpty()) {
        return error == EACCES ? Access::denied : Access::noDevices;
    }
    const bool readable = std::any_of(nodes.begin(), nodes.end(), [](const QString& node) {
        return ::access(QFile::encodeName(node).constData(), R_OK) == 0;
    });
    return readable ? Access::granted : Access::denied;
}

int open(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

Kind kindOf(int fd) {
    libevdev* device = nullptr;
    if (libevdev_new_from_fd(fd, &device) != 0) {
        return Kind::other;
    }
    const auto has = [device](unsigned code) { return libevdev_has_event_code(device, EV_KEY, code) != 0; };
    Kind kind = Kind::other;
    if (libevdev_has_event_type(device, EV_KEY)) {
        if (has(KEY_A) || has(KEY_LEFTCTRL) || has(KEY_RIGHTCTRL)) {
            kind = Kind::keyboard;
        } else if (has(BTN_LEFT)) {
            kind = Kind::pointer;
        }
    }
    libevdev_free(device);
    return kind;
}

}  // namespace KeyboardDevices
