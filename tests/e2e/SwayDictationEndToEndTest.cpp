// A dictation on a Wayland desktop that shows no program every key: sway, whose own key bindings run
// "quelvox --dictate press" and "... release" for Right Control, as the README tells its users to set
// up. The key comes from a virtual keyboard on sway's seat, the speech from the session's microphone at
// the pace of speaking, and Quelvox runs as the desktop's user, as it must to take the desktop's commands.
#include "HeldKeyDictation.h"
#include "support/FliteSpeech.h"
#include "support/PacedMicrophone.h"
#include "support/WaylandSession.h"
#include "support/WordErrorRate.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");

// Whether others may run `path`: it and every folder above it let them in.
bool othersMayRun(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (;;) {
        struct stat status {};
        if (::stat(QFile::encodeName(current).constData(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
            return false;
        }
        if (current == QLatin1String("/")) {
            return true;
        }
        current = QFileInfo(current).absolutePath();
    }
}

// The program where the desktop's user may run it: the build's own, unless we are root and the build
// lies in a folder closed to others (a home folder); then a link (or copy) in `folder`, beside the
// application it starts.
QString runnableByTheDesktopsUser(const QString& folder) {
    const QString program = QStringLiteral(QUELVOX_EXECUTABLE);
    if (::getuid() != 0 || othersMayRun(program)) {
        return program;
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    const QFileInfo front(program);
    for (const QString& name : {front.fileName(), QStringLiteral("quelvox-app")}) {
        const QByteArray from = QFile::encodeName(front.absolutePath() + QLatin1Char('/') + name);
        const QString to = folder + QLatin1Char('/') + name;
        if (::link(from.constData(), QFile::encodeName(to).constData()) != 0) {
            QFile::copy(QFile::decodeName(from), to);
        }
    }
    return folder + QLatin1Char('/') + front.fileName();
}

QStringList bindings(const QString& quelvox) {
    return {QStringLiteral("bindsym --no-repeat Control_R exec %1 --dictate press").arg(quelvox),
            QStringLiteral("bindsym --release Control_R exec %1 --dictate release").arg(quelvox)};
}

class SwayDictationEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.isReady()) << session.problem().toStdString();
        spoken = fliteSpeech(kSentence, home.path());
        ASSERT_GT(spoken.size(), 16000U * 2);
        microphone = std::make_unique<PacedMicrophone>(session.micFifo().toStdString());
        ASSERT_TRUE(microphone->isOpen());
    }

    QuelvoxProcess::Options asTheDesktopsUser() {
        return {.environment = session.environment(),
                .wrapper = session.asUser(),
                .beforeStart = [this] { session.giveToUser(home.path()); },
                .program = program};
    }

    QTemporaryDir programs;
    const QString program = runnableByTheDesktopsUser(programs.path());
    WaylandSession session{{.swayConfig = bindings(program), .sound = true}};
    QTemporaryDir home;
    std::vector<std::int16_t> spoken;
    std::unique_ptr<PacedMicrophone> microphone;
};

TEST_F(SwayDictationEndToEndTest, RightControlHeldOnTheSeatDictatesThroughTheDesktopsBindings) {
    QuelvoxProcess quelvox(home, asTheDesktopsUser());
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Recording key: Quelvox command"))) << quelvox.output().toStdString();

    // A keyboard of its own holds the key until it goes, which lets go of the key.
    QProcess held;
    held.setProcessEnvironment(session.environment());
    ASSERT_NO_FATAL_FAILURE(HeldKeyDictation::speak(
        quelvox, *microphone, spoken,
        [&] {
            held.start(QStringLiteral("wtype"), {QStringLiteral("-P"), QStringLiteral("Control_R"), QStringLiteral("-s"),
                                                 QStringLiteral("600000")});
            ASSERT_TRUE(held.waitForStarted());
        },
        [&] {
            held.terminate();
            held.waitForFinished();
        }));

    const auto entry = HeldKeyDictation::awaitEntry(quelvox, QuelvoxProcess::storeOf(home));
    ASSERT_EQ(entry.entries, 1U) << quelvox.output().toStdString();
    ASSERT_EQ(entry.status, QStringLiteral("complete")) << quelvox.output().toStdString();
    EXPECT_LT(WordErrorRate::of(kSentence, entry.text), 0.15) << entry.text.toStdString();
    EXPECT_TRUE(quelvox.logged(QStringLiteral("Typing at the cursor: keys (virtual keyboard)")));
}

}  // namespace
