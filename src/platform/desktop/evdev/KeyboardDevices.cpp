#include "platform/desktop/evdev/KeyboardDevices.h"

#include <QFile>

#include <libevdev/libevdev.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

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

bool isKeyboard(int fd) {
    libevdev* device = nullptr;
    if (libevdev_new_from_fd(fd, &device) != 0) {
        return false;
    }
    const bool keyboard = libevdev_has_event_type(device, EV_KEY) &&
                          (libevdev_has_event_code(device, EV_KEY, KEY_A) ||
                           libevdev_has_event_code(device, EV_KEY, KEY_LEFTCTRL) ||
                           libevdev_has_event_code(device, EV_KEY, KEY_RIGHTCTRL));
    libevdev_free(device);
    return keyboard;
}

}  // namespace KeyboardDevices
