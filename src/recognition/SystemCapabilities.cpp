#include "recognition/SystemCapabilities.h"

#include <QDir>
#include <QFile>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Memory shares above which a model is flagged; below the first it keeps its position label.
constexpr double kComfortableShare = 0.15;
constexpr double kTightShare = 0.25;
// Memory shares at which the ranking trades accuracy for speed.
constexpr double kRoomyShare = 0.05;
constexpr double kCrowdedShare = 0.2;

constexpr double kBytesPerGiB = 1073741824.0;

double physicalMemoryBytes(const QString& memInfoPath) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) {
        return static_cast<double>(pages) * static_cast<double>(pageSize);
    }
    // sysconf has nothing only on exotic libcs; /proc/meminfo says the same in kB.
    QFile file(memInfoPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("MemTotal:")) {
            const QList<QByteArray> fields = line.mid(9).simplified().split(' ');
            return fields.value(0).toDouble() * 1024.0;
        }
    }
    return 0;
}

}  // namespace

QString SystemCapabilities::chipNameFromCpuInfo(const QByteArray& cpuInfo) {
    for (const QByteArray& line : cpuInfo.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "model name") {
            continue;
        }
        QByteArray value = line.mid(colon + 1).trimmed();
        const qsizetype zero = value.indexOf('\0');
        if (zero >= 0) {
            value.truncate(zero);
        }
        if (!value.isEmpty()) {
            return QString::fromUtf8(value);
        }
    }
    return QStringLiteral("Unknown");
}

double SystemCapabilities::installedGiB(double kernelGiB, double onlineBlocksGiB) {
    const double reported = std::max(kernelGiB, onlineBlocksGiB);
    if (!(reported > 0)) {
        return 0;
    }
    // A hair of tolerance: a block total of exactly 16 GiB is 16, not 18.
    constexpr double kTolerance = 1e-6;
    constexpr double kEvenFrom = 4;
    const double whole = std::ceil(reported - kTolerance);
    return whole < kEvenFrom ? std::max(whole, 1.0) : 2 * std::ceil((reported - kTolerance) / 2);
}

double SystemCapabilities::onlineMemoryBlocksGiB(const QString& memoryBlocksPath) {
    QFile sizeFile(memoryBlocksPath + QStringLiteral("/block_size_bytes"));
    if (!sizeFile.open(QIODevice::ReadOnly)) {
        return 0;
    }
    bool parsed = false;
    const qulonglong blockBytes = sizeFile.readAll().trimmed().toULongLong(&parsed, 16);
    if (!parsed || blockBytes == 0) {
        return 0;
    }
    qulonglong online = 0;
    const QDir folder(memoryBlocksPath);
    for (const QString& block : folder.entryList({QStringLiteral("memory*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile state(folder.filePath(block + QStringLiteral("/state")));
        if (state.open(QIODevice::ReadOnly) && state.readAll().trimmed() == "online") {
            ++online;
        }
    }
    return static_cast<double>(online) * static_cast<double>(blockBytes) / kBytesPerGiB;
}

SystemCapabilities SystemCapabilities::measure(const QString& cpuInfoPath, const QString& memInfoPath,
                                               const QString& memoryBlocksPath) {
    SystemCapabilities machine;
    QFile cpuInfo(cpuInfoPath);
    if (cpuInfo.open(QIODevice::ReadOnly)) {
        machine.chipName = chipNameFromCpuInfo(cpuInfo.readAll());
    }
    machine.totalRAMGB =
        installedGiB(physicalMemoryBytes(memInfoPath) / kBytesPerGiB, onlineMemoryBlocksGiB(memoryBlocksPath));
    machine.cpuCoreCount = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_CONF)));
    return machine;
}

const SystemCapabilities& SystemCapabilities::current() {
    static const SystemCapabilities machine = measure();
    return machine;
}

QHash<QString, ModelRanking> SystemCapabilities::rankings(const QList<TranscriptionModel>& models) const {
    struct Scored {
        QString name;
        double share;
        double score;
    };
    std::vector<Scored> scored;
    for (const TranscriptionModel& model : models) {
        const LocalModel* local = model.asLocalModel();
        if (!local) {
            continue;
        }
        const double share = local->ramUsage / totalRAMGB;
        double accuracyWeight = 0.4;
        double speedWeight = 0.6;
        // A share that is not a number (no memory measured) falls through to the last row on purpose.
        if (share < kRoomyShare) {
            accuracyWeight = 0.75;
            speedWeight = 0.25;
        } else if (share < kCrowdedShare) {
            accuracyWeight = 0.6;
            speedWeight = 0.4;
        }
        scored.push_back({local->name, share, local->accuracy * accuracyWeight + local->speed * speedWeight});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });

    QHash<QString, ModelRanking> result;
    int position = 0;
    for (const Scored& model : scored) {
        ++position;
        ModelRecommendation recommendation = ModelRecommendation::goodChoice;
        if (model.share > kTightShare) {
            recommendation = ModelRecommendation::requiresMoreRAM;
        } else if (model.share > kComfortableShare) {
            recommendation = ModelRecommendation::maySlow;
        } else if (position == 1) {
            recommendation = ModelRecommendation::bestMatch;
        } else if (position == 2) {
            recommendation = ModelRecommendation::greatChoice;
        }
        result.insert(model.name, {position, recommendation});
    }
    for (const TranscriptionModel& model : models) {
        if (model.asNativeAppleModel()) {
            result.insert(model.name(), {0, ModelRecommendation::goodChoice});
        }
    }
    return result;
}
