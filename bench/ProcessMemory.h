#pragma once

// A process's memory as the kernel reports it in /proc/<pid>/status, in megabytes: "VmRSS" is what it has
// resident now, "VmHWM" the most it has had resident since it started.

#include <QByteArray>
#include <QFile>
#include <QString>

inline double processMegabytes(const QString& pid, const QByteArray& field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}
