#pragma once

#include "recognition/ModelRanking.h"
#include "recognition/TranscriptionModel.h"

#include <QHash>
#include <QList>
#include <QString>

// What this machine offers a speech model, and how the catalogue's local models rank on it.
struct SystemCapabilities {
    QString chipName = QStringLiteral("Unknown");  // the CPU's model name
    double totalRAMGB = 0;                         // installed memory in GiB (see installedGiB)
    int cpuCoreCount = 0;                          // configured processors, not only the online ones

    // Measured once per process.
    static const SystemCapabilities& current();
    // Measured from the given /proc and /sys files; unreadable values keep their defaults (memory from
    // sysconf, without the memory blocks).
    static SystemCapabilities measure(const QString& cpuInfoPath = QStringLiteral("/proc/cpuinfo"),
                                      const QString& memInfoPath = QStringLiteral("/proc/meminfo"),
                                      const QString& memoryBlocksPath = QStringLiteral("/sys/devices/system/memory"));
    // The "model name" of the first processor in a /proc/cpuinfo text; "Unknown" without one.
    static QString chipNameFromCpuInfo(const QByteArray& cpuInfo);
    // The memory a machine was sold with, in GiB. The kernel counts less than is installed (firmware and
    // graphics take their share: a 16 GB laptop reports about 15.5), so its figure, or the online memory
    // blocks' total where that is larger, is rounded up the way memory is sold: to a whole GiB, and from
    // 4 GiB on to an even number. 0 stays 0 (nothing measured).
    static double installedGiB(double kernelGiB, double onlineBlocksGiB = 0);
    // The online memory blocks under `memoryBlocksPath` (block size × count), in GiB; 0 when unreadable.
    static double onlineMemoryBlocksGiB(const QString& memoryBlocksPath);

    // Model name → ranking, for the local and system-engine models of `models`; imported models get
    // none. Only totalRAMGB of this machine counts.
    QHash<QString, ModelRanking> rankings(const QList<TranscriptionModel>& models) const;
};
