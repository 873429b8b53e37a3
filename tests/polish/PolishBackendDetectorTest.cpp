/*
 * Runs a detector against a temporary home folder and two loopback servers and checks the state it
 * reports for LM Studio and for Ollama. A state comes from two facts: whether the model list
 * request is answered properly, and whether one of the install paths exists; a good answer wins
 * over a missing installation. The probing tests build a detector from locations(), drive it
 * through update() and then read the states. Time comes from a fake clock, so the two-second
 * give-up and the five-second reuse of a probe are tested without waiting.
 */
#include "polish/PolishBackendDetector.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpServer.h"
#include "support/TaskResult.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Whether LM Studio and Ollama are installed (folders in a temporary home) and serving (loopback servers
// this test starts).

namespace {

using Answer = LoopbackHttpServer::Answer;
using State = BackendState;

class PolishBackendDetectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_lmStudio.answer(QStringLiteral("/v1/models"), Answer::json(R"({"data":[]})"));
        m_ollama.answer(QStringLiteral("/v1/models"), Answer::json(R"({"data":[]})"));
    }

    PolishBackendDetector::Locations locations(bool lmStudioServes, bool ollamaServes) const {
        // A port that refuses connections makes the probe of a server that is not serving fail at
        // once, so update() finishes without the clock being moved.
        const QUrl refused(QStringLiteral("http://127.0.0.1:%1/v1/models").arg(LoopbackHttpServer::refusedPort()));
        return {
            {m_home.filePath(QStringLiteral(".lmstudio")), m_home.filePath(QStringLiteral(".cache/lm-studio"))},
            {m_home.filePath(QStringLiteral(".ollama")), m_home.filePath(QStringLiteral("bin/ollama"))},
            lmStudioServes ? m_lmStudio.url(QStringLiteral("/v1/models")) : refused,
            ollamaServes ? m_ollama.url(QStringLiteral("/v1/models")) : refused,
        };
    }

    void install(const QString& relativePath) {
        const QString path = m_home.filePath(relativePath);
        // Opening a file for writing does not create its folders, so they are made first. This is
        // also how a folder gets installed: .ollama/models/x leaves .ollama behind, and that is
        // the path the detector looks for.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    void update(PolishBackendDetector& detector, bool force) {
        auto done = startTask(detector.update(force));
        ASSERT_TRUE(eventually([&] { return *done; }));
    }

    QTemporaryDir m_home;
    FakeClock m_clock;
    LoopbackHttpServer m_lmStudio;
    LoopbackHttpServer m_ollama;
};

}  // namespace

TEST_F(PolishBackendDetectorTest, EachApplicationIsRunningInstalledOrAbsent) {
    struct Case {
        const char* name;
        const char* installed;  // a path under the home folder, or empty
        bool lmStudioServes;
        bool ollamaServes;
        int lmStudioStatus;
        State lmStudio;
        State ollama;
    };
    const Case cases[] = {
        {"nothing at all", "", false, false, 200, State::absent, State::absent},
        {"Ollama's binary only", "bin/ollama", false, false, 200, State::absent, State::installedNotRunning},
        {"Ollama's data folder only", ".ollama/models/x", false, false, 200, State::absent, State::installedNotRunning},
        {"LM Studio's cache folder", ".cache/lm-studio/bin/lms", false, false, 200, State::installedNotRunning,
         State::absent},
        {"a server without an installation", "", false, true, 200, State::absent, State::running},
        {"LM Studio answering 404, installed", ".lmstudio/x", true, false, 404, State::installedNotRunning,
         State::absent},
        {"LM Studio answering 404, not installed", "", true, false, 404, State::absent, State::absent},
        {"both serving", "", true, true, 200, State::running, State::running},
    };
    for (const Case& c : cases) {
        // The home folder is emptied for each case, or a path installed by an earlier one would
        // still turn absent into installedNotRunning.
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
        if (*c.installed != '\0') {
            install(QString::fromUtf8(c.installed));
        }
        m_lmStudio.answer(QStringLiteral("/v1/models"), Answer::json(R"({"data":[]})", c.lmStudioStatus));
        // A new detector holds no earlier state or probe, which the check before the update relies
        // on.
        PolishBackendDetector detector(m_clock, locations(c.lmStudioServes, c.ollamaServes));
        EXPECT_EQ(detector.lmStudio(), State::absent) << "nothing is probed before an update";
        update(detector, true);
        EXPECT_EQ(detector.lmStudio(), c.lmStudio) << c.name;
        EXPECT_EQ(detector.ollama(), c.ollama) << c.name;
    }
}

TEST_F(PolishBackendDetectorTest, AServerThatNeverAnswersIsNotRunningAfterTwoSeconds) {
    install(QStringLiteral(".lmstudio/settings.json"));
    m_lmStudio.answer(QStringLiteral("/v1/models"), Answer::json(R"({"data":[]})").hold());
    m_ollama.answer(QStringLiteral("/v1/models"), Answer::json(R"({"data":[]})").hold());
    PolishBackendDetector detector(m_clock, locations(true, true));
    QSignalSpy lmStudioChanged(&detector, &PolishBackendDetector::lmStudioChanged);
    auto done = startTask(detector.update(true));
    // Both requests must have reached their servers before the clock moves; time that passes
    // before a probe starts would not count towards its two seconds.
    ASSERT_TRUE(eventually([&] { return m_lmStudio.pausedCount() == 1 && m_ollama.pausedCount() == 1; }));
    m_clock.advanceSeconds(1.9);
    QCoreApplication::processEvents();
    EXPECT_FALSE(*done);
    EXPECT_EQ(lmStudioChanged.count(), 0);
    m_clock.advanceSeconds(0.1);
    ASSERT_TRUE(eventually([&] { return *done; }));
    EXPECT_EQ(detector.lmStudio(), State::installedNotRunning);
    EXPECT_EQ(detector.ollama(), State::absent);
    // One signal for one change, absent to installedNotRunning. Ollama has no install path here,
    // so the same silence leaves it absent.
    EXPECT_EQ(lmStudioChanged.count(), 1);
}

TEST_F(PolishBackendDetectorTest, AnUnforcedUpdateWithinFiveSecondsReusesTheLastProbe) {
    PolishBackendDetector detector(m_clock, locations(true, false));
    update(detector, true);
    EXPECT_EQ(detector.lmStudio(), State::running);
    EXPECT_EQ(m_lmStudio.requests().size(), 1);

    // From here a real probe would give absent, since nothing is installed and a 500 does not
    // count as running. The state staying at running therefore shows that the old result was
    // reused, as does the request count of 1.
    m_lmStudio.answer(QStringLiteral("/v1/models"), Answer::json("{}", 500));
    m_clock.advanceSeconds(4.9);
    update(detector, false);
    EXPECT_EQ(m_lmStudio.requests().size(), 1);
    EXPECT_EQ(detector.lmStudio(), State::running);

    update(detector, true);  // forced: always probes
    EXPECT_EQ(m_lmStudio.requests().size(), 2);
    EXPECT_EQ(detector.lmStudio(), State::absent);

    // The forced probe at 4.9 s started a new five-second window, so the next one is due at 9.9 s;
    // a result exactly 5 s old is already too old to reuse.
    m_clock.advanceSeconds(5);
    update(detector, false);  // 5 s after the last probe: probes again
    EXPECT_EQ(m_lmStudio.requests().size(), 3);
}

TEST_F(PolishBackendDetectorTest, TheDefaultPlacesAreInTheHomeFolderAndTheSystem) {
    // The home folder is taken from the environment, so the variable has to be set before the
    // locations are asked for.
    qputenv("HOME", m_home.path().toUtf8());
    const auto places = PolishBackendDetector::defaultLocations();
    EXPECT_EQ(places.lmStudioInstallPaths, (QStringList{m_home.filePath(QStringLiteral(".lmstudio")),
                                                        m_home.filePath(QStringLiteral(".cache/lm-studio"))}));
    EXPECT_EQ(places.ollamaInstallPaths,
              (QStringList{m_home.filePath(QStringLiteral(".ollama")), QStringLiteral("/usr/local/bin/ollama"),
                           QStringLiteral("/usr/bin/ollama"), QStringLiteral("/usr/share/ollama")}));
    EXPECT_EQ(places.lmStudioModels, QUrl(QStringLiteral("http://127.0.0.1:1234/v1/models")));
    EXPECT_EQ(places.ollamaModels, QUrl(QStringLiteral("http://127.0.0.1:11434/v1/models")));
}
