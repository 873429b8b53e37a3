#pragma once

#include "platform/base/Result.h"

#include <QString>

#include <functional>

// Starts a fresh copy of this program and ends this one: after the factory reset, for a fresh look at
// the permissions and into an installed update. The new copy starts detached (no shell, no arguments),
// with kRelaunchedAfterVariable set to this process's id, so that its single-instance check waits for
// this copy to be gone instead of finding it still running and stepping aside. This copy quits only once
// the new one has started: a program that cannot be started leaves this one running, and the caller
// tells the user.
class AppRelauncher {
public:
    // Read by the new copy at start (the shell's wait, the crash guard) and removed from its environment.
    static constexpr const char* kRelaunchedAfterVariable = "QUELVOX_RELAUNCHED_AFTER_PID";

    // Why no copy was started, with the system's words for it.
    struct Error {
        QString description;
    };

    // `program` defaults to the program that starts Quelvox (QuelvoxProgram), `quit` to ending the application's event loop.
    explicit AppRelauncher(QString program = {}, std::function<void()> quit = {});
    virtual ~AppRelauncher() = default;

    // The process's relauncher, of the program that starts Quelvox.
    static AppRelauncher& shared();

    // Starts the new copy and, when it started, asks this one to quit. The failure instead, with nothing
    // quit.
    virtual Result<void, Error> relaunch();

    // Starts `program` as the copy that follows this one, as relaunch() does, and quits nothing: for a
    // caller that ends this copy its own way (the updater).
    static Result<void, Error> startSuccessor(const QString& program);

    QString program() const;

private:
    QString m_program;
    std::function<void()> m_quit;
};
