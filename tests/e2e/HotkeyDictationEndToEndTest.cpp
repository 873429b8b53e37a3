// A dictation as a user makes one: the real Quelvox process on the session's X display with its own
// settings and data, Right Control held down through the test's own XTest connection while speech goes
// into the microphone at the pace of speaking, then let go.
#include "support/FliteSpeech.h"
#include "support/PacedMicrophone.h"
#include "support/SqliteProbe.h"
#include "support/WordErrorRate.h"
#include "support/XTestInput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");

class QuelvoxProcess {
public:
    explicit QuelvoxProcess(const QTemporaryDir& home) {
        QDir(home.path()).mkpath(QStringLiteral("config/com.quelvox.app"));
        QDir(home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The system speech engine, no standby, nothing that touches the session's other sound.
        QFile settings(home.filePath(QStringLiteral("config/com.quelvox.app/defaults.json")));
        settings.open(QIODevice::WriteOnly);
        settings.write(R"({"SelectedTranscriptionModel": "apple-speech", "KeepMicReady": false,
                           "isPauseMediaEnabled": false, "isSystemMuteEnabled": false, "isSoundEnabled": false})");
        settings.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.quelvox.app.*=true"));
        env.remove(QStringLiteral("QUELVOX_RELAUNCHED_AFTER_PID"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(QUELVOX_EXECUTABLE), {});
    }
    ~QuelvoxProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }

    bool logged(const QString& text, std::chrono::milliseconds limit = 20s) {
        const QDeadlineTimer deadline(limit);
        while (!m_output.contains(text.toUtf8())) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
                return false;
            }
            m_process.waitForReadyRead(20);
            m_output += m_process.readAll();
        }
        return true;
    }
    // Reads what it logs meanwhile, so that its output never fills the pipe.
    void pump(std::chrono::milliseconds span) {
        m_process.waitForReadyRead(static_cast<int>(span.count()));
        m_output += m_process.readAll();
    }
    const QByteArray& output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

TEST(HotkeyDictationEndToEndTest, HoldingRightControlWhileSpeakingStoresWhatWasSaid) {
    const QByteArray fifo = qgetenv("QUELVOX_TEST_MIC_FIFO");
    ASSERT_FALSE(fifo.isEmpty()) << "runs inside scripts/test-session";
    QTemporaryDir home;
    const auto spoken = fliteSpeech(kSentence, home.path());
    ASSERT_GT(spoken.size(), 16000U * 2);

    PacedMicrophone microphone(fifo.toStdString());
    ASSERT_TRUE(microphone.isOpen());
    XTestInput keyboard;
    ASSERT_TRUE(keyboard.isOpen());

    QuelvoxProcess quelvox(home);
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"))) << quelvox.output().toStdString();

    keyboard.press(XK_Control_R);
    // The capture is running once the recorder names its device.
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Device info"))) << quelvox.output().toStdString();
    microphone.say(spoken);
    const QDeadlineTimer speaking(60s);
    while (!microphone.isSilent() && !speaking.hasExpired()) {
        quelvox.pump(50ms);
    }
    // Speech still waiting means the recording never read the microphone: say so, rather than let a
    // recording of nothing fail as a transcript with no word right.
    ASSERT_TRUE(microphone.isSilent()) << "the microphone was not read while recording\n"
                                       << quelvox.output().toStdString();
    quelvox.pump(300ms);  // the last blocks reach the recording
    keyboard.release(XK_Control_R);

    const QString store = home.filePath(QStringLiteral("data/com.quelvox.app/default.store"));
    QString text;
    QString status;
    std::size_t entries = 0;
    const QDeadlineTimer recognising(90s);
    while (status != QLatin1String("complete") && !recognising.hasExpired()) {
        quelvox.pump(200ms);
        SqliteProbe probe(store);
        const auto rows = probe.rows(QStringLiteral("SELECT text, transcriptionStatus FROM Transcription"));
        entries = rows.size();
        if (rows.size() == 1) {
            text = rows[0].value(0).toString();
            status = rows[0].value(1).toString();
        }
    }
    ASSERT_EQ(entries, 1U) << quelvox.output().toStdString();
    ASSERT_EQ(status, QStringLiteral("complete")) << quelvox.output().toStdString();
    EXPECT_LT(WordErrorRate::of(kSentence, text), 0.15) << text.toStdString() << "\n" << quelvox.output().toStdString();
}

}  // namespace
