#pragma once

#include "platform/desktop/evdev/KeyboardDevices.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/input.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <vector>

// An input device as the evdev route reads one, where there are no device nodes: a named pipe the reader
// opens, fed the kernel's input_event records by the test's end of it.
class PipeInputDevice {
public:
    PipeInputDevice(const QTemporaryDir& dir, const char* name) : path(dir.filePath(QString::fromLatin1(name))) {
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
        // Read and write: opening never waits for the reader, and the reader sees no end until closed.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    }
    ~PipeInputDevice() { unplug(); }
    PipeInputDevice(const PipeInputDevice&) = delete;
    PipeInputDevice& operator=(const PipeInputDevice&) = delete;

    // A key or button: value 1 press, 0 release, 2 auto-repeat.
    void key(std::uint16_t code, std::int32_t value) {
        timeval now{};
        ::gettimeofday(&now, nullptr);
        const input_event events[] = {{now, EV_KEY, code, value}, {now, EV_SYN, SYN_REPORT, 0}};
        ASSERT_EQ(::write(m_fd, events, sizeof(events)), static_cast<ssize_t>(sizeof(events)));
    }
    void press(std::uint16_t code) { key(code, 1); }
    void release(std::uint16_t code) { key(code, 0); }
    void tap(std::uint16_t code) {
        press(code);
        release(code);
    }
    // Half a record, as a read may catch it.
    void halfRecord(std::uint16_t code) {
        timeval now{};
        ::gettimeofday(&now, nullptr);
        const input_event event{now, EV_KEY, code, 1};
        ASSERT_EQ(::write(m_fd, &event, sizeof(event) / 2), static_cast<ssize_t>(sizeof(event) / 2));
        m_rest.assign(reinterpret_cast<const char*>(&event) + sizeof(event) / 2,
                      reinterpret_cast<const char*>(&event) + sizeof(event));
    }
    void restOfRecord() { ASSERT_EQ(::write(m_fd, m_rest.data(), m_rest.size()), static_cast<ssize_t>(m_rest.size())); }
    void unplug() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    // What the reader takes a pipe for, by its name: one whose name holds "pointer" is a pointer, any other
    // a keyboard.
    static KeyboardDevices::Kind kindByName(int fd) {
        const QString link = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
        return link.contains(QLatin1String("pointer")) ? KeyboardDevices::Kind::pointer
                                                       : KeyboardDevices::Kind::keyboard;
    }

    QString path;

private:
    int m_fd = -1;
    std::vector<char> m_rest;
};
