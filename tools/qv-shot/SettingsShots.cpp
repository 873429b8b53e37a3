#include "SettingsShots.h"

#include "ShotEnvironment.h"
#include "audio/SoundManager.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/base/AppRelauncher.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/settings/AudioInputView.h"
#include "ui/settings/AudioPaneServices.h"
#include "ui/settings/PermissionPaneServices.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SoundEffectsSection.h"

#include <QPushButton>

#include <functional>

namespace SettingsShots {

namespace {

// The alert `open` makes the page show, taken out of the page to stand alone in the picture.
QWidget* alertOf(ShotEnvironment& env, const std::function<void(SettingsView&)>& open) {
    auto* view = new SettingsView(env.view(), SettingsTab::advanced);
    open(*view);
    auto* alert = view->findChild<ConfirmationSheet*>();
    if (alert != nullptr) {
        alert->hide();
        alert->setAttribute(Qt::WA_DeleteOnClose, false);
        alert->setParent(nullptr, alert->windowFlags());
    }
    delete view;
    return alert;
}

}  // namespace

QWidget* page(ShotEnvironment& env, SettingsTab tab, const QString& query) {
    auto* view = new SettingsView(env.view(), tab);
    if (!query.isEmpty()) {
        view->setSearchText(query);
    }
    return view;
}

// A second hotkey in use: the block shows the key it holds, with the way to remove it.
QWidget* secondHotkey(ShotEnvironment& env) {
    env.hotkeyManager().setSelectedHotkey2(HotkeyOption::rightOption);
    return new SettingsView(env.view(), SettingsTab::recording);
}

QWidget* customKey(ShotEnvironment& env) {
    env.hotkeyManager().setSelectedHotkey1(HotkeyOption::custom);
    return new SettingsView(env.view(), SettingsTab::recording);
}

QWidget* soundAndMic(ShotEnvironment& env, SoundAndMic state) {
    AudioPaneServices& audio = env.audio(state != SoundAndMic::noMicrophones);
    audio.sounds.setSoundEnabled(state != SoundAndMic::cuesOff);
    SettingsServices services = SettingsServices::standard(env.view());
    services.audio = [&audio]() -> AudioPaneServices& { return audio; };
    auto* view = new SettingsView(env.view(), SettingsTab::soundAndMic, std::move(services));
    if (state == SoundAndMic::customizeOpen) {
        if (auto* pane = view->findChild<AudioInputView*>()) {
            pane->soundEffects()->customizeToggle()->click();
        }
    }
    return view;
}

QWidget* permissions(ShotEnvironment& env, Permissions state) {
    using Reason = PermissionChecks::Reason;
    PermissionChecks::Check microphone;
    PermissionChecks::Check accessibility;
    switch (state) {
    case Permissions::allGranted:
        break;
    case Permissions::accessibilityMissing:
        accessibility.missing = {Reason::accessibilityOff};
        break;
    case Permissions::microphoneMissing:
        microphone.missing = {Reason::noSoundServer};
        break;
    case Permissions::noSoundSettings:
        microphone.missing = {Reason::noMicrophone};
        break;
    case Permissions::bothMissing:
        microphone.missing = {Reason::noMicrophone};
        accessibility.missing = {Reason::waylandSession, Reason::noXTest};
        break;
    case Permissions::typingRefused:
        accessibility.missing = {Reason::typingRefused};
        break;
    }
    SettingsServices services = SettingsServices::standard(env.view());
    const bool soundSettings = state != Permissions::noSoundSettings;
    services.permissions = [microphone, accessibility, soundSettings] {
        return PermissionPaneServices{
            .checkMicrophone = [microphone] { return QtFuture::makeReadyFuture(microphone); },
            .checkAccessibility = [accessibility] { return QtFuture::makeReadyFuture(accessibility); },
            .turnOnAccessibility = [] {},
            .openSoundSettings = [soundSettings] { return soundSettings; },
            .canOpenSoundSettings = [soundSettings] { return soundSettings; },
            .relauncher = AppRelauncher::shared(),
            // Where this build sends the user, as its About tab shows it.
            .support = PermissionPaneServices::standard().support,
        };
    };
    return new SettingsView(env.view(), SettingsTab::permissions, std::move(services));
}

QWidget* resetAppAlert(ShotEnvironment& env) {
    return alertOf(env, [](SettingsView& view) { view.confirmFullReset(); });
}

QWidget* resetStatisticsAlert(ShotEnvironment& env) {
    return alertOf(env, [](SettingsView& view) {
        if (auto* reset = view.findChild<QPushButton*>(QStringLiteral("resetStatistics"))) {
            reset->click();
        }
    });
}

}  // namespace SettingsShots
