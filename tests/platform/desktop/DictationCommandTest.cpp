#include "platform/desktop/DictationCommand.h"

#include <gtest/gtest.h>

#include <vector>

// The commands a key binding of the desktop hands the running copy: what the program's arguments ask
// for, and the one line that carries each.

namespace {

std::string joined(const std::vector<const char*>& arguments) {
    std::string text;
    for (const char* each : arguments) {
        text += std::string(each) + ' ';
    }
    return text;
}

TEST(DictationCommandTest, ArgumentsNameOneCommandOrSayWhatIsWrong) {
    struct Case {
        std::vector<const char*> arguments;
        bool asked;
        std::optional<DictationCommand> command;
    };
    const Case cases[] = {
        {{"quelvox"}, false, std::nullopt},
        {{"quelvox", "--add-selection-to-dictionary"}, false, std::nullopt},
        {{"quelvox", "--dictate", "press"}, true, DictationCommand::press},
        {{"quelvox", "--dictate=release"}, true, DictationCommand::release},
        {{"quelvox", "--dictate", "toggle"}, true, DictationCommand::toggle},
        {{"quelvox", "--dictate", "cancel"}, true, DictationCommand::cancel},
        {{"quelvox", "--paste-last"}, true, DictationCommand::pasteLast},
        {{"quelvox", "--retry-last"}, true, DictationCommand::retryLast},
        {{"quelvox", "--dictate"}, true, std::nullopt},
        {{"quelvox", "--dictate", "paste-last"}, true, std::nullopt},
        {{"quelvox", "--dictate", "PRESS"}, true, std::nullopt},
        {{"quelvox", "--dictate", "press", "--paste-last"}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const DictationCommands::Request request =
            DictationCommands::fromArguments(static_cast<int>(c.arguments.size()), c.arguments.data());
        EXPECT_EQ(request.asked, c.asked) << joined(c.arguments);
        EXPECT_EQ(request.command, c.command) << joined(c.arguments);
        EXPECT_EQ(request.error.empty(), !c.asked || c.command.has_value()) << joined(c.arguments);
    }
}

TEST(DictationCommandTest, EachCommandTravelsAsALineThatReadsBackAsItself) {
    for (const DictationCommand command :
         {DictationCommand::press, DictationCommand::release, DictationCommand::toggle, DictationCommand::cancel,
          DictationCommand::pasteLast, DictationCommand::retryLast}) {
        const std::string_view line = DictationCommands::line(command);
        EXPECT_EQ(line.find('\n'), std::string_view::npos);
        EXPECT_LT(line.size(), 64U);
        EXPECT_EQ(DictationCommands::fromLine(line), command) << line;
    }
    for (const char* stranger : {"", "activate", "dictate", "dictate press ", "dictate  press", "rm -rf /"}) {
        EXPECT_FALSE(DictationCommands::fromLine(stranger)) << stranger;
    }
}

}  // namespace
