#pragma once

#include "cleanup/CorrectionTracker.h"
#include "core/NotificationManager.h"
#include "insertion/AppProfileManager.h"
#include "insertion/CursorPaster.h"
#include "platform/base/UserDefaults.h"
#include "support/FakeAccessibility.h"
#include "support/FakeApplicationWorkspace.h"
#include "support/FakeClock.h"
#include "support/FakeCorrectionPresenter.h"
#include "support/FakePasteboard.h"

#include <QTemporaryDir>

// What a paste works with besides the keys, with the desktop replaced by fakes and time by a fake clock:
// settings in a folder of their own, the focused program, a clipboard in memory, the accessibility bus,
// the profiles, the notes and the correction tracker.
class PasterServices {
protected:
    PasterServices()
        : defaults(folder.filePath(QStringLiteral("defaults.json"))),
          profiles(defaults, workspace, clock),
          notes(clock),
          tracker({accessibility, workspace, clock, [] { return true; }, &presenter}) {}

    // The paste uses these services and `keys` from now on, and `clipboard` in place of the one in memory.
    void installPaster(KeySynthesizer& keys, Pasteboard* clipboard = nullptr) {
        CursorPaster::install({&keys, clipboard != nullptr ? clipboard : &pasteboard, &accessibility, &workspace,
                               &profiles, &defaults, &clock, &notes, &tracker});
    }

    QTemporaryDir folder;
    FakeClock clock;
    UserDefaults defaults;
    FakeApplicationWorkspace workspace;
    FakePasteboard pasteboard;
    FakeAccessibility accessibility;
    FakeCorrectionPresenter presenter;
    AppProfileManager profiles;
    NotificationManager notes;
    CorrectionTracker tracker;
};
