#pragma once

#include "platform/base/AppRelauncher.h"
#include "platform/base/Result.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class TranscriptionState;
class UserDefaults;

// Erase Everything: the app's settings and its data folder (models, recordings, history store, logs) go,
// then a fresh copy starts and this one quits, so the next run begins with the setup wizard. The running
// copy is stopped first, so that nothing it still does brings back what was erased: the dictation under
// way is cancelled, the microphone released, the audio work drained and the store closed; after the
// settings are removed they are never written again in this process. Only our own folder is removed:
// files of the same names elsewhere in the shared data folder may be another program's. The custom cue
// sounds, exported files and the autostart entry stay.
class FactoryReset {
public:
    struct Services {
        TranscriptionState& transcriptionState;
        UserDefaults& defaults;
        AppRelauncher& relauncher;
        // Zeroes the lifetime statistics.
        std::function<void()> resetStatistics;
        // $XDG_DATA_HOME/com.quelvox.app
        QString dataFolder;
    };

    // Returns when this copy is about to quit, or with why no fresh copy could be started (everything is
    // erased by then; the caller tells the user and quits).
    static QCoro::Task<Result<void, AppRelauncher::Error>> perform(Services services);

    // Whether `folder` may be removed whole: an absolute path to a folder named after the app, never a
    // root or home folder.
    static bool isOwnDataFolder(const QString& folder);
};
