#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

// Code under test that reads the standard settings gets a private, empty set of them: the first call,
// before anything opens the settings, points XDG_CONFIG_HOME at a folder of the test process's own.
inline void isolateStandardDefaults() {
    static QTemporaryDir configHome;
    static const bool once = [] {
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
        return true;
    }();
    (void)once;
}
