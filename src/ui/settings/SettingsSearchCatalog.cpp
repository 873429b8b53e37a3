#include "ui/settings/SettingsSearchCatalog.h"

#include "platform/desktop/DesktopRoutes.h"
#include "ui/settings/KeyboardDevicesRow.h"

namespace SettingsSearchCatalog {

namespace {

SettingsSearchEntry entry(const char* title, const char* keywords, SettingsTab tab, const char* anchor = nullptr) {
    return SettingsSearchEntry{QString::fromUtf8(title), QString::fromUtf8(keywords), tab,
                               anchor ? std::optional<QString>(QString::fromLatin1(anchor)) : std::nullopt};
}

// A row drawn with its own symbol, and where its title names no label on the tab, its place there.
SettingsSearchEntry drawn(SettingsSearchEntry entry, const char* symbol, const char* place = "") {
    entry.symbol = QString::fromLatin1(symbol);
    entry.place = QString::fromUtf8(place);
    return entry;
}

SettingsSearchEntry offeredWhen(SettingsSearchEntry entry, std::function<bool()> isOffered) {
    entry.isOffered = std::move(isOffered);
    return entry;
}

}  // namespace

const QList<SettingsSearchEntry>& entries() {
    using Tab = SettingsTab;
    static const QList<SettingsSearchEntry> catalogue = {
        drawn(entry("Microphone", "input device mic select headset airpods", Tab::soundAndMic), "mic"),
        drawn(entry("Low Input Warning", "input level volume gain quiet warn when below", Tab::soundAndMic), "mic",
              "Input Level \u203A Warn when below"),
        entry("Mute System Audio While Recording", "sound mute music volume", Tab::soundAndMic),
        entry("Pause Media Playback While Recording", "music spotify podcast pause", Tab::soundAndMic),
        entry("Sound Feedback", "start stop sound click beep effects custom", Tab::soundAndMic),
        // The words of this desktop too: the recorders live in the tray and a strip at the top.
        entry("Recorder Style", "floating window notch menu bar icon pill indicator tray strip", Tab::recording,
              "recorderStyle"),
        entry("Recording Trigger", "hotkey shortcut key fn option second shortcut alt control", Tab::recording,
              "recordingTrigger"),
        entry("Quick Tap Starts Hands-Free", "hands free handsfree tap toggle hold accidental", Tab::recording,
              "recordingTrigger"),
        entry("Keep Microphone Ready", "mic warm instant start lag orange dot standby", Tab::recording,
              "recordingTrigger"),
        entry("Middle-Click Toggle", "mouse middle button click", Tab::recording, "recordingTrigger"),
        offeredWhen(entry("Use Keyboard Devices", "wayland input group evdev keyboards lone modifier", Tab::recording,
                          "recordingTrigger"),
                    [] { return KeyboardDevicesRow::isOffered(DesktopRoutes::shared().keyRoute()); }),
        entry("Transcription Prompt", "prompt vocabulary punctuation capitalization whisper", Tab::recording,
              "transcriptionPrompt"),
        entry("Remove Filler Words", "um uh filler cleanup", Tab::recording, "textCleanup"),
        entry("Auto-Formatting", "format text cleanup lists", Tab::recording, "textCleanup"),
        entry("Add Space After Paste", "space paste insert", Tab::recording, "textCleanup"),
        entry("Auto-Learn Corrections", "learn corrections dictionary autolearn", Tab::recording, "textCleanup"),
        entry("Polish", "ai polish llm rewrite lm studio apple intelligence", Tab::recording, "localPolish"),
        entry("App Profiles", "per app profile slack mail settings per application", Tab::recording, "appProfiles"),
        // Our own signed feed does the updating: no outside update library to name.
        entry("Software Updates", "update feed version check", Tab::advanced, "softwareUpdates"),
        entry("Open at Login", "startup launch login boot", Tab::advanced, "launchAtLogin"),
        entry("App Theme", "appearance dark light mode color", Tab::advanced, "appearance"),
        entry("Hide Taskbar Icon", "dock icon menu bar only tray taskbar", Tab::advanced, "dockIcon"),
        entry("Extra Shortcuts", "keyboard shortcuts paste last transcription add to dictionary", Tab::advanced,
              "keyboardShortcuts"),
        entry("History Cleanup", "history retention delete recordings storage days", Tab::advanced, "historyCleanup"),
        entry("Factory Reset", "reset erase everything start over", Tab::advanced, "reset"),
        entry("Permissions", "accessibility microphone permission privacy reset", Tab::permissions),
        entry("About", "version build website privacy", Tab::about),
    };
    return catalogue;
}

QList<SettingsSearchEntry> matching(const QString& query) {
    QList<SettingsSearchEntry> found;
    for (const SettingsSearchEntry& candidate : entries()) {
        if (candidate.matches(query) && (!candidate.isOffered || candidate.isOffered())) {
            found << candidate;
        }
    }
    return found;
}

}  // namespace SettingsSearchCatalog
