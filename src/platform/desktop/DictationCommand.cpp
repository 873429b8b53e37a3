#include "platform/desktop/DictationCommand.h"

#include "platform/base/InstanceSocket.h"
#include "platform/base/PrivateRuntimeFolder.h"

#include <cstdio>
#include <utility>

namespace {

constexpr std::pair<DictationCommand, std::string_view> kLines[] = {
    {DictationCommand::press, "dictate press"},   {DictationCommand::release, "dictate release"},
    {DictationCommand::toggle, "dictate toggle"}, {DictationCommand::cancel, "dictate cancel"},
    {DictationCommand::pasteLast, "paste-last"},  {DictationCommand::retryLast, "retry-last"},
};

constexpr std::string_view kDictateOption = "--dictate";
constexpr std::string_view kDictatePrefix = "dictate ";

}  // namespace

namespace DictationCommands {

std::string_view line(DictationCommand command) {
    for (const auto& [each, text] : kLines) {
        if (each == command) {
            return text;
        }
    }
    return {};
}

std::optional<DictationCommand> fromLine(std::string_view line) {
    for (const auto& [command, text] : kLines) {
        if (line == text) {
            return command;
        }
    }
    return std::nullopt;
}

Request fromArguments(int argc, const char* const argv[]) {
    Request request;
    // The program's own name comes first.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::optional<DictationCommand> command;
        if (argument == "--paste-last") {
            command = DictationCommand::pasteLast;
        } else if (argument == "--retry-last") {
            command = DictationCommand::retryLast;
        } else if (argument == kDictateOption || argument.substr(0, kDictateOption.size() + 1) == "--dictate=") {
            std::string_view action;
            if (argument == kDictateOption) {
                action = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
            } else {
                action = argument.substr(kDictateOption.size() + 1);
            }
            command = fromLine(std::string(kDictatePrefix) + std::string(action));
            if (!command) {
                request.asked = true;
                request.error = "--dictate takes press, release, toggle or cancel";
                return request;
            }
        } else {
            continue;
        }
        if (request.asked) {
            request.command.reset();
            request.error = "give one command at a time";
            return request;
        }
        request.asked = true;
        request.command = command;
    }
    return request;
}

std::string_view shortcutName(DictationCommand command) {
    switch (command) {
    case DictationCommand::pasteLast:
        return "pasteLastTranscription";
    case DictationCommand::retryLast:
        return "retryLastTranscription";
    case DictationCommand::press:
    case DictationCommand::release:
    case DictationCommand::toggle:
    case DictationCommand::cancel:
        break;
    }
    return {};
}

std::optional<int> runFromArguments(int argc, const char* const argv[]) {
    const Request request = fromArguments(argc, argv);
    if (!request.asked) {
        return std::nullopt;
    }
    if (!request.command) {
        std::fprintf(stderr, "quelvox: %s\n", request.error.c_str());
        return 2;
    }
    const PrivateRuntimeFolder::Location folder = PrivateRuntimeFolder::locate();
    if (!folder.isUsable()) {
        std::fprintf(stderr, "quelvox: %s\n", folder.problem.c_str());
        return 1;
    }
    switch (InstanceSocket::send(folder.path + '/' + InstanceSocket::kSocketName, line(*request.command))) {
    case InstanceSocket::Delivery::delivered:
        return 0;
    case InstanceSocket::Delivery::notRunning:
        std::fputs("Quelvox is not running\n", stderr);
        return 1;
    case InstanceSocket::Delivery::refused:
        break;
    case InstanceSocket::Delivery::untrusted:
        std::fputs("The program listening where Quelvox listens is another user's: the command was not sent\n", stderr);
        return 1;
    }
    std::fputs("The running Quelvox did not take the command\n", stderr);
    return 1;
}

}  // namespace DictationCommands
