// The machine's measurements and the ranking of local models by how much of its memory they need.
#include "RecognitionTestSupport.h"
#include "recognition/PredefinedModels.h"
#include "recognition/SystemCapabilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TranscriptionModel local(const char* name, double speed, double accuracy, double ramUsage) {
    LocalModel model;
    model.name = QString::fromLatin1(name);
    model.speed = speed;
    model.accuracy = accuracy;
    model.ramUsage = ramUsage;
    return model;
}

const QList<TranscriptionModel> kThree = {local("A", 0.3, 0.98, 3.9), local("B", 0.75, 0.97, 1.8),
                                          local("C", 0.75, 0.95, 1.0)};

SystemCapabilities machineWith(double totalRAMGB) {
    SystemCapabilities machine;
    machine.totalRAMGB = totalRAMGB;
    return machine;
}

TEST(ModelRanking, RanksByMemoryWeightedScoreAndLabelsByShare) {
    using R = ModelRecommendation;
    struct Case {
        double ram;
        std::vector<std::pair<const char*, ModelRanking>> expected;
    };
    const Case cases[] = {
        {8, {{"C", {1, R::bestMatch}}, {"B", {2, R::maySlow}}, {"A", {3, R::requiresMoreRAM}}}},
        {16, {{"B", {1, R::bestMatch}}, {"C", {2, R::greatChoice}}, {"A", {3, R::maySlow}}}},
        {32, {{"C", {1, R::bestMatch}}, {"B", {2, R::greatChoice}}, {"A", {3, R::goodChoice}}}},
        // The best-scored model does not fit: nobody is the best match.
        {3, {{"B", {1, R::requiresMoreRAM}}, {"C", {2, R::requiresMoreRAM}}, {"A", {3, R::requiresMoreRAM}}}},
    };
    for (const Case& c : cases) {
        const QHash<QString, ModelRanking> rankings = machineWith(c.ram).rankings(kThree);
        EXPECT_EQ(rankings.size(), 3) << c.ram;
        for (const auto& [name, expected] : c.expected) {
            EXPECT_EQ(rankings.value(QString::fromLatin1(name)), expected)
                << c.ram << " GB, " << name << ": "
                << modelRecommendationName(rankings.value(name).recommendation).toStdString();
        }
    }
}

TEST(ModelRanking, ShareBoundariesPickTheWeightsAndLabelsAsDocumented) {
    // 100 GB of memory makes the share equal to the model's ramUsage / 100.
    struct Case {
        const char* what;
        double ramUsage;
        ModelRecommendation alone;
    };
    const Case cases[] = {
        {"0.15 still counts as comfortable", 15, ModelRecommendation::bestMatch},
        {"just above 0.15 may be slow", 15.01, ModelRecommendation::maySlow},
        {"0.25 is still only slow", 25, ModelRecommendation::maySlow},
        {"above 0.25 needs more memory", 25.01, ModelRecommendation::requiresMoreRAM},
    };
    for (const Case& c : cases) {
        const auto rankings = machineWith(100).rankings({local("M", 0.5, 0.5, c.ramUsage)});
        EXPECT_EQ(rankings.value(QStringLiteral("M")).recommendation, c.alone) << c.what;
    }

    // The weights change at shares 0.05 and 0.2; each pair below trades places at exactly one of them.
    struct Pair {
        TranscriptionModel (*accurate)(double ramUsage);
        TranscriptionModel (*fast)(double ramUsage);
    };
    const Pair aroundFivePercent{[](double ram) { return local("accurate", 0.0, 1.0, ram); },
                                 [](double ram) { return local("fast", 0.6, 0.7, ram); }};
    const Pair aroundTwentyPercent{[](double ram) { return local("accurate", 0.2, 1.0, ram); },
                                   [](double ram) { return local("fast", 0.9, 0.5, ram); }};
    auto leader = [](const Pair& pair, double ramUsage) {
        const auto rankings = machineWith(100).rankings({pair.accurate(ramUsage), pair.fast(ramUsage)});
        return rankings.value(QStringLiteral("accurate")).rank == 1 ? std::string("accurate") : std::string("fast");
    };
    EXPECT_EQ(leader(aroundFivePercent, 4.99), "accurate");  // weights 0.75 / 0.25
    EXPECT_EQ(leader(aroundFivePercent, 5.0), "fast");       // 0.6 / 0.4 from exactly 0.05
    EXPECT_EQ(leader(aroundTwentyPercent, 19.99), "accurate");
    EXPECT_EQ(leader(aroundTwentyPercent, 20.0), "fast");  // 0.4 / 0.6 from exactly 0.2
}

TEST(ModelRanking, EqualScoresKeepInputOrder) {
    const auto rankings = machineWith(32).rankings({local("first", 0.5, 0.9, 1.0), local("second", 0.5, 0.9, 1.0)});
    EXPECT_EQ(rankings.value(QStringLiteral("first")), (ModelRanking{1, ModelRecommendation::bestMatch}));
    EXPECT_EQ(rankings.value(QStringLiteral("second")), (ModelRanking{2, ModelRecommendation::greatChoice}));
}

TEST(ModelRanking, SystemEngineIsUnrankedAndImportedModelsAreLeftOut) {
    const TranscriptionModel system = PredefinedModels::predefinedModels().front();
    const TranscriptionModel imported = ImportedLocalModel::forFile(QStringLiteral("mine"));

    const auto onlySystem = machineWith(16).rankings({system});
    ASSERT_EQ(onlySystem.size(), 1);
    EXPECT_EQ(onlySystem.value(QStringLiteral("apple-speech")), (ModelRanking{0, ModelRecommendation::goodChoice}));

    EXPECT_TRUE(machineWith(16).rankings({}).isEmpty());
    EXPECT_TRUE(machineWith(16).rankings({imported}).isEmpty());
    EXPECT_EQ(machineWith(16).rankings(PredefinedModels::predefinedModels()).size(), 4);
}

TEST(SystemCapabilities, ChipNameIsTheFirstCpuModelName) {
    struct Case {
        const char* what;
        QByteArray cpuInfo;
        const char* expected;
    };
    const Case cases[] = {
        {"x86",
         "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz\n"
         "\nprocessor\t: 1\nmodel name\t: second\n",
         "Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz"},
        {"no model name (some ARM kernels)", "processor\t: 0\nBogoMIPS\t: 48.00\nCPU implementer\t: 0x41\n", "Unknown"},
        {"empty model name", "model name\t:\n", "Unknown"},
        {"nothing readable", "", "Unknown"},
        {"UTF-8 text", "model name\t: Pr\xc3\xa9vu 9000\n", "Pr\xc3\xa9vu 9000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemCapabilities::chipNameFromCpuInfo(c.cpuInfo), QString::fromUtf8(c.expected)) << c.what;
    }
}

// Memory is judged as the machine was sold with: the kernel counts less than is installed (firmware and
// graphics take their share), and a 16 GB machine is a 16 GB machine.
TEST(SystemCapabilities, MemoryIsTheInstalledSize) {
    const struct {
        const char* what;
        double kernelGiB;
        double blocksGiB;
        double installed;
    } cases[] = {
        {"16 GB laptop, as the kernel reports it", 15.5, 0, 16},
        {"16 GB, graphics taking a whole GiB", 14.9, 0, 16},
        {"16 GB, the memory blocks say it", 15.5, 16, 16},
        {"exactly 16 GiB counts as 16, not 18", 16.0, 16, 16},
        {"8 GB", 7.7, 0, 8},
        {"24 GB (this build machine)", 23.54, 24, 24},
        {"12 GB", 11.6, 0, 12},
        {"20 GB", 19.4, 0, 20},
        {"32 GB", 31.2, 0, 32},
        {"36 GB", 35.4, 0, 36},
        {"64 GB", 62.7, 0, 64},
        {"4 GB", 3.8, 0, 4},
        {"2 GB", 1.9, 0, 2},
        {"1 GB", 0.96, 0, 1},
        {"3 GB", 2.8, 0, 3},
        {"nothing measured", 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemCapabilities::installedGiB(c.kernelGiB, c.blocksGiB), c.installed) << c.what;
    }

    // What that means for the largest model on a 16 GB machine: slow, but offered for download.
    const QList<TranscriptionModel> catalogue = PredefinedModels::predefinedModels();
    EXPECT_EQ(machineWith(SystemCapabilities::installedGiB(15.5)).rankings(catalogue).value("ggml-large-v3").recommendation,
              ModelRecommendation::maySlow);
    EXPECT_EQ(machineWith(15.5).rankings(catalogue).value("ggml-large-v3").recommendation,
              ModelRecommendation::requiresMoreRAM)
        << "the kernel's own figure called it too large";
}

TEST(SystemCapabilities, MemoryBlocksAreCountedOnlineOnly) {
    QTemporaryDir sys;
    ASSERT_TRUE(sys.isValid());
    const auto write = [&](const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(sys.filePath(relative)).absolutePath());
        QFile file(sys.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("block_size_bytes"), "8000000\n");  // 128 MiB, in hexadecimal as the kernel writes it
    for (int i = 0; i < 130; ++i) {
        write(QStringLiteral("memory%1/state").arg(i), i < 128 ? "online\n" : "offline\n");
    }
    EXPECT_DOUBLE_EQ(SystemCapabilities::onlineMemoryBlocksGiB(sys.path()), 16.0);
    EXPECT_EQ(SystemCapabilities::onlineMemoryBlocksGiB(sys.filePath(QStringLiteral("nowhere"))), 0.0);
    EXPECT_GE(SystemCapabilities::measure(QStringLiteral("/nonexistent/cpuinfo"), QStringLiteral("/nonexistent/meminfo"),
                                          sys.path())
                  .totalRAMGB,
              16.0)
        << "the blocks are measured with the machine";
}

TEST(SystemCapabilities, MeasuresThisMachine) {
    const SystemCapabilities& machine = SystemCapabilities::current();
    EXPECT_GT(machine.totalRAMGB, 0.1);
    EXPECT_GE(machine.cpuCoreCount, 1);
    EXPECT_FALSE(machine.chipName.isEmpty());
    EXPECT_EQ(&SystemCapabilities::current(), &machine) << "measured once per process";

    const SystemCapabilities unreadable =
        SystemCapabilities::measure(QStringLiteral("/nonexistent/cpuinfo"), QStringLiteral("/nonexistent/meminfo"));
    EXPECT_EQ(unreadable.chipName, QStringLiteral("Unknown"));
    EXPECT_NEAR(unreadable.totalRAMGB, machine.totalRAMGB, 1e-9) << "memory comes from sysconf";
}

}  // namespace
