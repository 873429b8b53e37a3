/*
 * Tests how LocalPolishService finds the `lms` tool, runs it and turns its JSON listing into a
 * table of model sizes. The fixture points HOME at a temporary folder, and installTool() writes a
 * shell script there that notes its arguments and then plays the behaviour under test. The process
 * is real and is polled for, while its time limit runs on the fake clock. HOME has to be set
 * before a service looks for the tool, and each new service looks afresh, since a found path is
 * remembered per object.
 */
#include "platform/base/UserDefaults.h"
#include "polish/LocalPolishService.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/ProcessWaits.h"
#include "support/TaskResult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

// Model sizes from LM Studio's `lms ls --json`, here a script in a temporary home folder, with Ollama not
// answering.

namespace {

using Sizes = LocalPolishService::ModelSizes;

class ModelSizesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        m_tool = m_home.filePath(QStringLiteral(".lmstudio/bin/lms"));
        m_marker = m_home.filePath(QStringLiteral("ran"));
        // Ollama's port: nothing listens there, so its table stays empty.
        QTcpServer probe;
        // Listening without a port number lets the system choose a free one. The probe closes when
        // SetUp returns, so the URL names a port that was just given up.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        m_ollamaTags = QUrl(QStringLiteral("http://127.0.0.1:%1/api/tags").arg(probe.serverPort()));
    }

    // Calling this again for the same path replaces the script, which is how a test swaps the
    // tool's behaviour.
    void installTool(const QByteArray& body, const QString& path = {}) {
        const QString target = path.isEmpty() ? m_tool : path;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
        QFile script(target);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The arguments go into the marker file before the body runs, so the marker's existence
        // shows that the tool was started, even if the body hangs or fails.
        script.write("#!/bin/sh\necho \"$@\" > '" + m_marker.toUtf8() + "'\n" + body);
        script.close();
        // Without the owner's execute permission the service would pass the file over.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    std::unique_ptr<LocalPolishService> makeService() {
        LocalPolishService::Options options;  // the default tool paths, in the temporary home
        options.ollamaTagsUrl = m_ollamaTags;
        return std::make_unique<LocalPolishService>(m_clock, m_defaults, options);
    }

    Sizes lmStudioSizes(LocalPolishService& service) {
        auto sizes = startTask(service.fetchLMStudioSizes());
        EXPECT_TRUE(eventually([&] { return sizes->has_value(); }));
        // A task that never finished gives a table no test expects, so it cannot be mistaken for
        // the valid empty result.
        return sizes->value_or(Sizes{{QStringLiteral("<unfinished>"), -1}});
    }

    QTemporaryDir m_home;
    // Declared before m_defaults, whose initializer asks this folder for its path.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    FakeClock m_clock;
    QString m_tool;
    QString m_marker;
    QUrl m_ollamaTags;
};

}  // namespace

TEST_F(ModelSizesTest, TheToolsListingKeepsChatModelsWithASize) {
    // The quoted heredoc marker stops the shell from expanding anything in the listing. The entry
    // without a size is dropped, an entry without a type is kept, and `untyped` appears twice,
    // with 7 and then 8.
    installTool(R"(cat <<'JSON'
[
  {"type": "llm", "modelKey": "llama-3.2-3b-instruct", "format": "gguf", "displayName": "Llama 3.2 3B Instruct",
   "path": "lmstudio-community/Llama-3.2-3B-Instruct-GGUF/Llama-3.2-3B-Instruct-Q4_K_M.gguf",
   "sizeBytes": 2019377696, "paramsString": "3B", "architecture": "llama", "maxContextLength": 131072},
  {"type": "embedding", "modelKey": "text-embedding-nomic-embed-text-v1.5", "sizeBytes": 84106624},
  {"type": "Embedding", "modelKey": "odd-case-embedding", "sizeBytes": 1000},
  {"modelKey": "untyped", "sizeBytes": 7},
  {"type": "llm", "modelKey": "no-size"},
  {"type": "llm", "modelKey": "untyped", "sizeBytes": 8, "vision": false}
]
JSON
)");
    auto service = makeService();
    const Sizes sizes = lmStudioSizes(*service);
    const Sizes expected = {
        {QStringLiteral("llama-3.2-3b-instruct"), 2019377696},
        {QStringLiteral("odd-case-embedding"), 1000},  // only "embedding" exactly is left out
        {QStringLiteral("untyped"), 8},                // a later entry replaces an earlier one
    };
    EXPECT_EQ(sizes, expected);
    QFile marker(m_marker);
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    // `echo "$@"` joins the arguments with spaces and adds a newline, so this is the complete
    // argument list.
    EXPECT_EQ(marker.readAll(), "ls --json\n");
}

TEST_F(ModelSizesTest, AFailingToolGivesAnEmptyTable) {
    // The table is all or nothing. The first tool prints a valid listing but exits with 1, and in
    // the fifth-integer style of failure a single bad `sizeBytes` in b also discards the good
    // entry a.
    const std::vector<std::pair<const char*, QByteArray>> tools = {
        {"exit 1", "echo '[{\"modelKey\": \"a\", \"sizeBytes\": 1}]'\nexit 1\n"},
        {"not JSON", "echo 'LM Studio is not running'\n"},
        {"not an array", "echo '{\"modelKey\": \"a\", \"sizeBytes\": 1}'\n"},
        {"a size that is not an integer",
         "echo '[{\"modelKey\": \"a\", \"sizeBytes\": 1}, {\"modelKey\": \"b\", \"sizeBytes\": \"2GB\"}]'\n"},
        {"a key that is not text", "echo '[{\"modelKey\": 5, \"sizeBytes\": 1}]'\n"},
        {"killed by a signal", "kill -9 $$\n"},
        {"more than 4 MiB", "head -c 5000000 /dev/zero | tr '\\0' ' '\necho '[]'\n"},
    };
    for (const auto& [name, body] : tools) {
        installTool(body);
        auto service = makeService();
        EXPECT_EQ(lmStudioSizes(*service), Sizes{}) << name;
    }
}

TEST_F(ModelSizesTest, MuchErrorOutputNeitherStallsNorCounts) {
    // 3,000,000 bytes are far more than a pipe holds, so if nobody drained the error output the
    // script would block before printing its listing. The text must not be mixed into the JSON
    // either.
    installTool("head -c 3000000 /dev/zero >&2\necho '[{\"modelKey\": \"a\", \"sizeBytes\": 1}]'\n");
    auto service = makeService();
    EXPECT_EQ(lmStudioSizes(*service), (Sizes{{QStringLiteral("a"), 1}}));
}

TEST_F(ModelSizesTest, AHungToolIsKilledAfterFiveSeconds) {
    // `exec` puts sleep in the shell's place under the same process id, so killing the started
    // process ends the sleep itself.
    installTool("exec sleep 313\n");
    auto service = makeService();
    auto sizes = startTask(service->fetchLMStudioSizes());
    // The script has to be running before the fake clock moves, so that the limit ends a live
    // process.
    ASSERT_TRUE(eventually([&] { return QFile::exists(m_marker); }));
    m_clock.advanceSeconds(4.9);
    // Gives a result that came too early the chance to be delivered before the check that there is
    // none at 4.9 seconds.
    QCoreApplication::processEvents();
    EXPECT_FALSE(sizes->has_value());
    m_clock.advanceSeconds(0.1);
    ASSERT_TRUE(eventually([&] { return sizes->has_value(); }));
    EXPECT_EQ(**sizes, Sizes{});
    // Killed, not left behind: the shell's `sleep` is gone.
    EXPECT_TRUE(eventually([&] {
        // pgrep matches the entire command line of this user's processes and exits with 1 when
        // there is no match. A killed process may take a moment to vanish, hence the polling
        // around it.
        QProcess again;
        again.start(QStringLiteral("pgrep"), {QStringLiteral("-u"), QString::number(::getuid()), QStringLiteral("-xf"),
                                              QStringLiteral("sleep 313")});
        return expectFinished(again) && again.exitCode() == 1;
    }));
}

TEST_F(ModelSizesTest, TheToolIsLookedForInOrderAndRememberedOnceFound) {
    auto service = makeService();
    EXPECT_FALSE(service->resolveLMSPath());
    EXPECT_EQ(lmStudioSizes(*service), Sizes{});  // no tool: no process
    EXPECT_FALSE(QFile::exists(m_marker));

    const QString cached = m_home.filePath(QStringLiteral(".cache/lm-studio/bin/lms"));
    installTool("echo '[]'\n", cached);
    // The earlier failed search was not remembered: the same service looks again and finds the
    // tool in the later place.
    EXPECT_EQ(service->resolveLMSPath(), cached);
    installTool("echo '[]'\n");  // the first place, found later: the remembered path stays
    EXPECT_EQ(service->resolveLMSPath(), cached);
    // A new service has nothing remembered and takes the first place, which now holds a tool.
    EXPECT_EQ(makeService()->resolveLMSPath(), m_tool);

    // A file that cannot run does not count.
    QFile::setPermissions(m_tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // With the first place no longer executable, a fresh search falls through to the second.
    EXPECT_EQ(makeService()->resolveLMSPath(), cached);
}

TEST_F(ModelSizesTest, WithOllamaDownTheMergedTableIsLMStudiosAlone) {
    installTool("echo '[{\"modelKey\": \"a\", \"sizeBytes\": 1}]'\n");
    auto service = makeService();
    // This goes through the merged refresh, not the LM Studio fetch alone: the Ollama side
    // contributes nothing and must not spoil the other half.
    auto sizes = startTask(service->refreshModelSizes());
    ASSERT_TRUE(eventually([&] { return sizes->has_value(); }));
    EXPECT_EQ(**sizes, (Sizes{{QStringLiteral("a"), 1}}));
}
