// The low-microphone warning of the device manager the app shares, on the test session's sound server:
// a recording that starts with the microphone set too quietly puts the warning on screen through the
// app's toast presenter, not only in the log.
#include "../audio/PulseSession.h"
#include "../indicators/ShownToast.h"
#include "audio/AudioDeviceManager.h"
#include "audio/ToastPresenter.h"
#include "core/NotificationManager.h"
#include "indicators/AppToast.h"
#include "indicators/AppToastPresenter.h"
#include "support/IsolatedSettings.h"
#include "ui/UiTestHelpers.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace PulseSession;

TEST(LowInputWarningSession, AQuietMicrophoneIsToldOnScreenThroughTheAppsPresenter) {
    ASSERT_TRUE(available()) << "run inside scripts/test-session";
    isolateStandardDefaults();
    const QString mic = QStringLiteral("mic");
    const int before = mixerPercent(mic);
    DefaultSourceRestorer restoreDefault;
    pactl({QStringLiteral("set-default-source"), mic});
    setMixerPercent(mic, 30);

    // As the app wires it: its presenter installed once the shell exists, whenever the shared device
    // manager was made.
    AudioDeviceManager& devices = AudioDeviceManager::shared();
    AppToastPresenter toasts(NotificationManager::shared());
    ToastPresenter::install(toasts);
    ASSERT_TRUE(eventually([&] { return devices.getCurrentDevice() != 0; }));

    devices.warnIfInputLevelLow();
    EXPECT_EQ(ShownToast::now(),
              (ShownToast{QStringLiteral("Mic input level is 30% \u2014 quiet speech may be missed. Raise it in "
                                         "Settings \u203A Sound & Mic."),
                          NotificationType::warning}));

    // Loud enough again: no warning at the next start.
    AppToast::dismiss();
    setMixerPercent(mic, 80);
    ASSERT_TRUE(eventually([&] {
        devices.warnIfInputLevelLow();
        return devices.inputVolume() > 0.75F;
    }));
    EXPECT_EQ(AppToast::panel(), nullptr);

    ToastPresenter::install(ToastPresenter::none());
    if (before >= 0) {
        setMixerPercent(mic, before);
    }
    runEventLoop(300);
}
