// A run of the app as far as the output mute goes: it mutes the output for a dictation, says so on its
// standard output and waits, so that a test can kill it with SIGKILL in the middle of that dictation.
// Arguments: the file that writes down the muted outputs, and a settings file.
#include "audio/MediaController.h"
#include "platform/audio/OutputMute.h"
#include "platform/base/Clock.h"
#include "platform/base/UserDefaults.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

#include <cstdio>

namespace {

// Gone by itself long after any test that would have killed it.
constexpr int kLifetimeMs = 60000;

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        return 2;
    }
    OutputMute output;
    UserDefaults defaults(arguments.at(2));
    MediaController controller(output, defaults, Clock::system(), arguments.at(1));
    const bool muted = QCoro::waitFor(controller.muteSystemAudio());
    std::printf(muted ? "muted\n" : "not muted\n");
    std::fflush(stdout);
    QTimer::singleShot(kLifetimeMs, &app, &QCoreApplication::quit);
    return QCoreApplication::exec();
}
