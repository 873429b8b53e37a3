#pragma once

#include <QProcess>

#include <gtest/gtest.h>

// Waits on a program a test started, with their result checked: a program that does not start, or does
// not end in time, fails the case with its name. Unchecked, a program still running reads as one that
// ended normally with exit status 0 and said nothing.

inline bool expectStarted(QProcess& process, int milliseconds = 30000) {
    if (process.waitForStarted(milliseconds)) {
        return true;
    }
    ADD_FAILURE() << process.program().toStdString() << " did not start: " << process.errorString().toStdString();
    return false;
}

// True once the program has ended, however it ended.
inline bool expectFinished(QProcess& process, int milliseconds = 30000) {
    if (process.error() == QProcess::FailedToStart) {
        ADD_FAILURE() << process.program().toStdString() << " did not start: " << process.errorString().toStdString();
        return false;
    }
    if (process.state() == QProcess::NotRunning || process.waitForFinished(milliseconds)) {
        return true;
    }
    ADD_FAILURE() << process.program().toStdString() << " did not finish within " << milliseconds << " ms";
    return false;
}

// Kills a program that is still running and waits until it is gone.
inline void killAndWait(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        expectFinished(process);
    }
}

// Asks a program that is still running to end (with `quitLine` on its standard input where it reads one,
// otherwise SIGTERM), and kills it when it has not ended within `milliseconds`; returns once it is gone.
inline void stopOrKill(QProcess& process, int milliseconds = 5000, const QByteArray& quitLine = {}) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    if (quitLine.isEmpty()) {
        process.terminate();
    } else {
        process.write(quitLine);
    }
    if (!process.waitForFinished(milliseconds)) {
        killAndWait(process);
    }
}
