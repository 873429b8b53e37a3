#include "recognition/SystemSnapshot.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <optional>

namespace {

// /proc reports memory in KiB.
constexpr double kKiBPerMiB = 1024.0;
constexpr double kKiBPerGiB = 1024.0 * 1024.0;
constexpr double kSecondsPerHour = 3600.0;

std::optional<QByteArray> readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // /proc files report a size of 0, so read to the end rather than by size.
    return file.readAll();
}

// "Key:   123 kB" lines (meminfo, status) or "key 123" lines (vmstat) to key → first number.
QHash<QByteArray, double> readKeyedNumbers(const QString& path) {
    QHash<QByteArray, double> values;
    const std::optional<QByteArray> content = readSmallFile(path);
    if (!content) {
        return values;
    }
    for (const QByteArray& line : content->split('\n')) {
        const QList<QByteArray> fields = line.simplified().replace(':', ' ').simplified().split(' ');
        if (fields.size() < 2) {
            continue;
        }
        bool ok = false;
        const double value = fields.at(1).toDouble(&ok);
        if (ok) {
            values.insert(fields.at(0), value);
        }
    }
    return values;
}

// Worst state over the thermal zones, judged against each zone's own trip points. Linux has no
// process thermal state; the trip points are what the kernel itself throttles on.
QString thermalState(const QString& sysRoot) {
    const QDir thermal(sysRoot + QStringLiteral("/class/thermal"));
    const QStringList zones = thermal.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    enum Level { unknown, nominal, fair, serious, critical };
    Level worst = unknown;
    for (const QString& zone : zones) {
        const QString zoneDir = thermal.filePath(zone);
        const std::optional<QByteArray> tempText = readSmallFile(zoneDir + QStringLiteral("/temp"));
        bool ok = false;
        const qint64 temperature = tempText ? tempText->trimmed().toLongLong(&ok) : 0;
        if (!ok) {
            continue;
        }
        Level level = nominal;
        for (int trip = 0;; ++trip) {
            const QString prefix = zoneDir + QStringLiteral("/trip_point_%1_").arg(trip);
            const std::optional<QByteArray> type = readSmallFile(prefix + QStringLiteral("type"));
            const std::optional<QByteArray> tripTemp = readSmallFile(prefix + QStringLiteral("temp"));
            if (!type || !tripTemp) {
                break;
            }
            bool tripOk = false;
            const qint64 limit = tripTemp->trimmed().toLongLong(&tripOk);
            if (!tripOk || limit <= 0 || temperature < limit) {
                continue;
            }
            const QByteArray kind = type->trimmed();
            const Level reached = kind == "critical"  ? critical
                                  : kind == "hot"     ? serious
                                  : kind == "passive" ? fair
                                                      : nominal;
            level = std::max(level, reached);
        }
        worst = std::max(worst, level);
    }
    switch (worst) {
    case nominal:
        return QStringLiteral("nominal");
    case fair:
        return QStringLiteral("fair");
    case serious:
        return QStringLiteral("serious");
    case critical:
        return QStringLiteral("critical");
    case unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// The ACPI platform profile is the closest thing Linux has to a system-wide low-power switch.
bool lowPowerMode(const QString& sysRoot) {
    const std::optional<QByteArray> profile =
        readSmallFile(sysRoot + QStringLiteral("/firmware/acpi/platform_profile"));
    return profile && profile->trimmed() == "low-power";
}

// "0-3,6,8-9" → 7.
std::optional<int> onlineProcessors(const QString& sysRoot) {
    const std::optional<QByteArray> online = readSmallFile(sysRoot + QStringLiteral("/devices/system/cpu/online"));
    if (!online) {
        return std::nullopt;
    }
    int count = 0;
    for (const QByteArray& range : online->trimmed().split(',')) {
        const QList<QByteArray> bounds = range.split('-');
        bool firstOk = false;
        bool lastOk = false;
        const int first = bounds.at(0).toInt(&firstOk);
        const int last = bounds.size() == 2 ? bounds.at(1).toInt(&lastOk) : first;
        if (!firstOk || (bounds.size() == 2 && !lastOk) || bounds.size() > 2 || last < first) {
            return std::nullopt;
        }
        count += last - first + 1;
    }
    return count > 0 ? std::optional<int>(count) : std::nullopt;
}

std::optional<QString> cpuName(const QString& procRoot) {
    const std::optional<QByteArray> cpuinfo = readSmallFile(procRoot + QStringLiteral("/cpuinfo"));
    if (!cpuinfo) {
        return std::nullopt;
    }
    // x86 names the processor "model name"; ARM kernels use "Model" or "Hardware".
    for (const char* key : {"model name", "Model", "Hardware"}) {
        for (const QByteArray& line : cpuinfo->split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed() == key) {
                const QString name = QString::fromUtf8(line.mid(colon + 1)).simplified().remove(QLatin1Char('"'));
                if (!name.isEmpty()) {
                    return name;
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace

QString SystemSnapshot::capture() {
    return capture(QStringLiteral("/proc"), QStringLiteral("/sys"));
}

QString SystemSnapshot::capture(const QString& procRoot, const QString& sysRoot) {
    QStringList items;
    items.append(QStringLiteral("thermal=") + thermalState(sysRoot));
    items.append(QStringLiteral("lowPower=") +
                 (lowPowerMode(sysRoot) ? QStringLiteral("true") : QStringLiteral("false")));

    if (const std::optional<QByteArray> loadavg = readSmallFile(procRoot + QStringLiteral("/loadavg"))) {
        const QList<QByteArray> fields = loadavg->simplified().split(' ');
        bool ok1 = false;
        bool ok5 = false;
        bool ok15 = false;
        const double load1 = fields.value(0).toDouble(&ok1);
        const double load5 = fields.value(1).toDouble(&ok5);
        const double load15 = fields.value(2).toDouble(&ok15);
        if (ok1 && ok5 && ok15) {
            items.append(QString::asprintf("load=%.1f/%.1f/%.1f", load1, load5, load15));
        }
    }

    items.append(QStringLiteral("cores=") +
                 QString::number(onlineProcessors(sysRoot).value_or(QThread::idealThreadCount())));

    const QHash<QByteArray, double> meminfo = readKeyedNumbers(procRoot + QStringLiteral("/meminfo"));
    const QHash<QByteArray, double> vmstat = readKeyedNumbers(procRoot + QStringLiteral("/vmstat"));
    // MemFree is near zero on a healthy Linux machine (the page cache uses it); MemAvailable is what a
    // model load can actually get. Zswap is the kernel's compressed memory, absent when it is off.
    if (meminfo.contains("MemAvailable") && vmstat.contains("pswpin") && vmstat.contains("pswpout")) {
        items.append(QString::asprintf("free=%.1fGB", meminfo.value("MemAvailable") / kKiBPerGiB));
        items.append(QString::asprintf("compressed=%.1fGB", meminfo.value("Zswap", 0.0) / kKiBPerGiB));
        items.append(QStringLiteral("swapins=%1 swapouts=%2")
                         .arg(static_cast<qint64>(vmstat.value("pswpin")))
                         .arg(static_cast<qint64>(vmstat.value("pswpout"))));
    }
    if (meminfo.contains("SwapTotal") && meminfo.contains("SwapFree")) {
        const double total = meminfo.value("SwapTotal");
        const double used = total - meminfo.value("SwapFree");
        items.append(QString::asprintf("swapUsed=%.1f/%.1fGB", used / kKiBPerGiB, total / kKiBPerGiB));
    }

    const QHash<QByteArray, double> status = readKeyedNumbers(procRoot + QStringLiteral("/self/status"));
    if (status.contains("VmRSS")) {
        items.append(QString::asprintf("appFootprint=%.0fMB", status.value("VmRSS") / kKiBPerMiB));
    }

    if (const std::optional<QByteArray> uptime = readSmallFile(procRoot + QStringLiteral("/uptime"))) {
        bool ok = false;
        const double seconds = uptime->simplified().split(' ').value(0).toDouble(&ok);
        if (ok) {
            items.append(QString::asprintf("uptime=%.1fh", seconds / kSecondsPerHour));
        }
    }

    if (const std::optional<QString> cpu = cpuName(procRoot)) {
        items.append(QStringLiteral("cpu=\"%1\"").arg(*cpu));
    }
    return items.join(QLatin1Char(' '));
}
