#include "recognition/SystemSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A copy of the parts of /proc and /sys the snapshot reads, with values whose summary is known.
class SystemSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    QString proc() const { return m_root.filePath(QStringLiteral("proc")); }
    QString sys() const { return m_root.filePath(QStringLiteral("sys")); }

    void writeMachine() {
        writeFile(proc() + "/loadavg", "0.52 1.26 2.04 3/812 40211\n");
        writeFile(proc() + "/meminfo",
                  "MemTotal:       16384000 kB\n"
                  "MemFree:          102400 kB\n"
                  "MemAvailable:    2097152 kB\n"
                  "SwapTotal:       4194304 kB\n"
                  "SwapFree:        3145728 kB\n"
                  "Zswap:            524288 kB\n");
        writeFile(proc() + "/vmstat", "nr_free_pages 25600\npswpin 12\npswpout 3456\n");
        writeFile(proc() + "/self/status", "Name:\tquelvox\nVmPeak:\t  999999 kB\nVmRSS:\t  409600 kB\n");
        writeFile(proc() + "/uptime", "9000.00 31000.00\n");
        writeFile(
            proc() + "/cpuinfo",
            "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM)  i7-8565U CPU @ 1.80GHz\n\n"
            "processor\t: 1\nmodel name\t: Intel(R) Core(TM)  i7-8565U CPU @ 1.80GHz\n");
        writeFile(sys() + "/devices/system/cpu/online", "0-3,6\n");
        writeFile(sys() + "/firmware/acpi/platform_profile", "low-power\n");
        // One zone past its passive trip point but below hot; another cool one.
        writeFile(sys() + "/class/thermal/thermal_zone0/temp", "86000\n");
        writeFile(sys() + "/class/thermal/thermal_zone0/trip_point_0_type", "passive\n");
        writeFile(sys() + "/class/thermal/thermal_zone0/trip_point_0_temp", "85000\n");
        writeFile(sys() + "/class/thermal/thermal_zone0/trip_point_1_type", "hot\n");
        writeFile(sys() + "/class/thermal/thermal_zone0/trip_point_1_temp", "95000\n");
        writeFile(sys() + "/class/thermal/thermal_zone1/temp", "40000\n");
        writeFile(sys() + "/class/thermal/thermal_zone1/trip_point_0_type", "critical\n");
        writeFile(sys() + "/class/thermal/thermal_zone1/trip_point_0_temp", "105000\n");
    }

    QTemporaryDir m_root;
};

TEST_F(SystemSnapshotTest, SummarisesTheMachineOnOneLine) {
    writeMachine();
    EXPECT_EQ(SystemSnapshot::capture(proc(), sys()).toStdString(),
              "thermal=fair lowPower=true load=0.5/1.3/2.0 cores=5 free=2.0GB compressed=0.5GB swapins=12 "
              "swapouts=3456 swapUsed=1.0/4.0GB appFootprint=400MB uptime=2.5h "
              "cpu=\"Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz\"");
}

TEST_F(SystemSnapshotTest, HottestZoneDecides) {
    writeMachine();
    writeFile(sys() + "/class/thermal/thermal_zone1/temp", "106000\n");
    EXPECT_TRUE(SystemSnapshot::capture(proc(), sys()).startsWith(QStringLiteral("thermal=critical ")));
}

// Whatever cannot be read is left out rather than shown as zero; the two flags and the core count
// are always there.
TEST_F(SystemSnapshotTest, UnreadableSourcesAreLeftOut) {
    EXPECT_EQ(SystemSnapshot::capture(proc(), sys()),
              QStringLiteral("thermal=unknown lowPower=false cores=%1").arg(QThread::idealThreadCount()));

    writeFile(proc() + "/loadavg", "0.52 garbage\n");
    writeFile(proc() + "/meminfo", "SwapTotal: 0 kB\nSwapFree: 0 kB\nMemAvailable: 1048576 kB\n");
    writeFile(proc() + "/uptime", "\n");
    // Memory without the swap counters is one item that stands or falls together.
    EXPECT_EQ(
        SystemSnapshot::capture(proc(), sys()),
        QStringLiteral("thermal=unknown lowPower=false cores=%1 swapUsed=0.0/0.0GB").arg(QThread::idealThreadCount()));
}

TEST(SystemSnapshot, ReadsThisMachine) {
    const QString line = SystemSnapshot::capture();
    const QRegularExpression format(QStringLiteral(
        R"(^thermal=(nominal|fair|serious|critical|unknown) lowPower=(true|false) load=\d+\.\d/\d+\.\d/\d+\.\d )"
        R"(cores=[1-9]\d* free=\d+\.\dGB compressed=\d+\.\dGB swapins=\d+ swapouts=\d+ swapUsed=\d+\.\d/\d+\.\dGB )"
        R"(appFootprint=\d+MB uptime=\d+\.\dh( cpu="[^"]+")?$)"));
    EXPECT_TRUE(format.match(line).hasMatch()) << line.toStdString();
}

}  // namespace
