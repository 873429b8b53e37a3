#pragma once

#include <optional>
#include <string>
#include <string_view>

// What another program (a key binding of the desktop) may ask of the running Quelvox: the recording
// key's press and release, both at once, the cancel key, and two of the extra shortcuts. No Qt here:
// the small `quelvox` front program passes commands on with it before the application is loaded.
enum class DictationCommand { press, release, toggle, cancel, pasteLast, retryLast };

namespace DictationCommands {

// The line that carries a command to the running copy ("dictate press", "paste-last").
std::string_view line(DictationCommand command);
// Nothing for a line that names no command.
std::optional<DictationCommand> fromLine(std::string_view line);

// The command a program's arguments ask for ("--dictate press", "--paste-last").
struct Request {
    bool asked = false;  // the arguments name a command option at all
    std::optional<DictationCommand> command;
    std::string error;  // set when `asked` and the command is unclear
};
Request fromArguments(int argc, const char* const argv[]);

// The named shortcut a command stands for ("pasteLastTranscription"); empty for the dictation commands.
std::string_view shortcutName(DictationCommand command);

// Hands the command the arguments ask for to the running copy and says on stderr what went wrong.
// Nothing when the arguments ask for no command; otherwise the exit status: 0 taken, 1 no copy took it,
// 2 the arguments are unclear.
std::optional<int> runFromArguments(int argc, const char* const argv[]);

}  // namespace DictationCommands
