// The qv-clean tool as a user runs it: a separate process, text on standard input.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    // Kept apart from the exit code, which QProcess defines only for a normal exit.
    bool crashed = false;
    QString out;
    QString err;
};

class QvCleanToolTest : public ::testing::Test {
protected:
    // Creates no directories, so the parent of a nested name must exist beforehand. The file is
    // closed when the function returns, which puts its contents on disk before a tool is started
    // on it.
    QString writeFile(const QString& name, const QByteArray& contents) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    // Runs the tool once and collects what it left behind. The environment has to be set before
    // start(), and the output is read after the process has ended, so it is complete.
    ToolRun run(const QStringList& arguments, const QByteArray& input) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Where the user's settings would be: the tool must neither read nor change them.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QV_CLEAN_PATH), arguments);
        EXPECT_TRUE(process.waitForStarted());
        process.write(input);
        // Marks the end of the input; a process reading to the end would otherwise wait until the
        // time limit below.
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        ToolRun result;
        result.crashed = process.exitStatus() != QProcess::NormalExit;
        result.exitCode = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    QTemporaryDir m_dir;
};

// Built so that a wrong order or an ignored flag shows in the result: the first rule matches the
// spoken number, the second its digits, and the third is disabled.
const QByteArray kDictionary = R"([
  {"originalText": "twenty five, XXV", "replacementText": "a quarter hundred", "isEnabled": true,
   "dateAdded": "2024-05-01T10:00:00Z", "source": "manual"},
  {"originalText": "25", "replacementText": "twenty-five", "isEnabled": true, "dateAdded": "2024-05-01T10:00:00+02:00"},
  {"originalText": "apples", "replacementText": "pears", "isEnabled": false, "dateAdded": "2024-05-01T10:00:00Z"}
])";

}  // namespace

TEST_F(QvCleanToolTest, CleansStandardInputToStandardOutput) {
    // Covers two steps at once: the filler goes without leaving a space before the full stop, and
    // "twenty five" becomes 25. The tool ends its output with a line break.
    const ToolRun cleaned = run({QStringLiteral("--no-format")}, "I think, um. I have twenty five apples");
    EXPECT_EQ(cleaned.exitCode, 0) << cleaned.err.toStdString();
    EXPECT_EQ(cleaned.out, QStringLiteral("I think. I have 25 apples\n"));

    const ToolRun kept = run({QStringLiteral("--no-fillers")}, "So, um, yes");
    EXPECT_EQ(kept.out, QStringLiteral("So, um, yes\n"));

    // Output the filter drops as noise leaves standard output empty; that is not an error.
    const ToolRun dropped = run({}, "(music)");
    EXPECT_EQ(dropped.exitCode, 0);
    // Not even the closing line break is written.
    EXPECT_EQ(dropped.out, QString());
}

TEST_F(QvCleanToolTest, AppliesTheEnabledRulesOfTheDictionaryAfterNumbers) {
    const QString dictionary = writeFile(QStringLiteral("rules.json"), kDictionary);
    // "twenty five" becomes 25, which the second rule turns into "twenty-five". Rules applied
    // before numbers would give "a quarter hundred", and a disabled rule that still ran would turn
    // "apples" into "pears".
    const ToolRun cleaned =
        run({QStringLiteral("--dictionary"), dictionary, QStringLiteral("--no-format")}, "I have twenty five apples");
    EXPECT_EQ(cleaned.exitCode, 0) << cleaned.err.toStdString();
    // The spoken form never reaches the rules: numbers are digits by then.
    EXPECT_EQ(cleaned.out, QStringLiteral("I have twenty-five apples\n"));
}

TEST_F(QvCleanToolTest, UnreadableDictionaryIsAnErrorWithStatusTwo) {
    // One file for each way a dictionary can be refused, from broken JSON to a bad date. The
    // binary one gives its length of 5 because it contains a zero byte, where a plain C string
    // would end.
    const struct {
        const char* name;
        QByteArray contents;
    } files[] = {
        {"not-json.json", "[{\"originalText\": "},
        {"not-array.json", "{\"originalText\": \"a\"}"},
        {"not-object.json", "[1, 2]"},
        {"missing-date.json", R"([{"originalText": "a", "replacementText": "b", "isEnabled": true}])"},
        {"wrong-type.json",
         R"([{"originalText": "a", "replacementText": "b", "isEnabled": "yes", "dateAdded": "2024-05-01T10:00:00Z"}])"},
        {"bad-date.json",
         R"([{"originalText": "a", "replacementText": "b", "isEnabled": true, "dateAdded": "yesterday"}])"},
        {"binary.json", QByteArray("\xFF\xFE\x00[\x01", 5)},
    };
    for (const auto& file : files) {
        const ToolRun failed = run(
            {QStringLiteral("--dictionary"), writeFile(QString::fromLatin1(file.name), file.contents)}, "hello there");
        // A crash is checked first, so that status 2 is known to be the tool's own answer.
        EXPECT_FALSE(failed.crashed) << file.name;
        EXPECT_EQ(failed.exitCode, 2) << file.name;
        EXPECT_TRUE(failed.err.startsWith(QStringLiteral("qv-clean: "))) << file.name << failed.err.toStdString();
        // The input must not come through uncleaned when the dictionary is refused; the message
        // goes to standard error alone.
        EXPECT_EQ(failed.out, QString()) << file.name;
    }

    // This file is never written, so opening it fails. Options that contradict each other end with
    // the same status.
    const ToolRun missing = run({QStringLiteral("--dictionary"), m_dir.filePath(QStringLiteral("absent.json"))}, "hi");
    EXPECT_EQ(missing.exitCode, 2);
    const ToolRun conflicting = run({QStringLiteral("--fillers"), QStringLiteral("--no-fillers")}, "hi");
    EXPECT_EQ(conflicting.exitCode, 2);
}

TEST_F(QvCleanToolTest, LeavesTheUsersSettingsAlone) {
    // Needed because writeFile creates no directories. The path lies under the configuration
    // directory that run() hands to the tool.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("config/com.quelvox.app"))));
    // Both values would change the result if they were read: removal is switched off, and "banana"
    // is the only filler word.
    const QByteArray settings = R"({"RemoveFillerWords": false, "FillerWords": ["banana"]})";
    const QString path = writeFile(QStringLiteral("config/com.quelvox.app/defaults.json"), settings);

    // With the stored list, "banana" would go and "um" would stay. The run without options would
    // leave the text untouched if it obeyed the stored switch.
    const ToolRun cleaned = run({QStringLiteral("--fillers")}, "So, um, a banana");
    EXPECT_EQ(cleaned.out, QStringLiteral("So a banana\n"));
    const ToolRun plain = run({}, "So, um, a banana");
    EXPECT_EQ(plain.out, QStringLiteral("So a banana\n"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, so even rewriting the same settings in another layout would show.
    EXPECT_EQ(file.readAll(), settings);
}
