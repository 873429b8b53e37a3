#include "platform/desktop/DictationCommand.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

// `quelvox`, the program users and key bindings start. A command ("--dictate press") goes to the running
// copy from here, in a few milliseconds: this program loads no library of the application's, which takes
// far longer than a key binding may. Anything else starts the application itself, quelvox-app next to
// this program, in this same process.
int main(int argc, char* argv[]) {
    if (const std::optional<int> status = DictationCommands::runFromArguments(argc, argv)) {
        return *status;
    }
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) {
        std::fprintf(stderr, "quelvox: cannot find where it was started from: %s\n", std::strerror(errno));
        return 127;
    }
    std::string program(self, static_cast<std::size_t>(length));
    program = program.substr(0, program.rfind('/') + 1) + "quelvox-app";
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "quelvox: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 127;
}
