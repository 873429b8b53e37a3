#pragma once

#include "recognition/ModelRanking.h"
#include "recognition/TranscriptionModel.h"

#include <QHash>
#include <QList>
#include <QString>

// What this machine offers a speech model, and how the catalogue's local models rank on it.
struct SystemCapabilities {
    QString chipName = QStringLiteral("Unknown");  // the CPU's model name
    double totalRAMGB = 0;                         // physical memory in GiB
    int cpuCoreCount = 0;                          // configured processors, not only the online ones

    // Measured once per process.
    static const SystemCapabilities& current();
    // Measured from the given /proc files; unreadable values keep their defaults (memory from sysconf).
    static SystemCapabilities measure(const QString& cpuInfoPath = QStringLiteral("/proc/cpuinfo"),
                                      const QString& memInfoPath = QStringLiteral("/proc/meminfo"));
    // The "model name" of the first processor in a /proc/cpuinfo text; "Unknown" without one.
    static QString chipNameFromCpuInfo(const QByteArray& cpuInfo);

    // Model name → ranking, for the local and system-engine models of `models`; imported models get
    // none. Only totalRAMGB of this machine counts.
    QHash<QString, ModelRanking> rankings(const QList<TranscriptionModel>& models) const;
};
