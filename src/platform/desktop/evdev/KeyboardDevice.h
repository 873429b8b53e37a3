#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class QSocketNotifier;

// One input device's event stream (a keyboard's, or a pointer's buttons), read as the kernel's
// input_event records from a file descriptor (an evdev node, or any stream of such records). Key and
// button events are reported on the main thread with their time on the steady clock; a stream that ends
// or fails is reported lost once and read no further.
class KeyboardDevice : public QObject {
    Q_OBJECT

public:
    // Takes `fd` (opened non-blocking) and closes it when done.
    KeyboardDevice(QString path, int fd, QObject* parent = nullptr);
    ~KeyboardDevice() override;

    const QString& path() const { return m_path; }
    // Reading stops and starts again (on at creation); meanwhile the kernel keeps what arrives, up to
    // its buffer, and reports what it had to drop as lost state.
    void setReading(bool reading);

Q_SIGNALS:
    // value: 1 press, 0 release, 2 auto-repeat.
    void keyEvent(std::uint16_t code, std::int32_t value, double time);
    // The kernel dropped events: whatever this device held may have changed unseen.
    void stateLost(double time);
    void lost(const QString& reason);

private:
    void readAvailable();
    void close();
    double steadyTime(long seconds, long microseconds) const;

    QString m_path;
    int m_fd = -1;
    bool m_monotonic = false;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_partial;
};
