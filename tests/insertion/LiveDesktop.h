#pragma once

#include "cleanup/CorrectionTracker.h"
#include "core/NotificationManager.h"
#include "insertion/AppProfileManager.h"
#include "insertion/CursorPaster.h"
#include "platform/base/Clock.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/InputTrust.h"
#include "platform/desktop/x11/X11ApplicationWorkspace.h"
#include "platform/desktop/x11/X11Pasteboard.h"
#include "platform/desktop/x11/XTestKeySynthesizer.h"
#include "support/Eventually.h"
#include "support/FakeCorrectionPresenter.h"
#include "support/XTestInput.h"

#include <QTemporaryDir>

// The paste and the tracker on the test session's real desktop (or on the X display `display`): XTest,
// the X clipboard, the active window and the accessibility bus, with settings of their own and a
// presenter the test answers.
struct LiveDesktop {
    explicit LiveDesktop(const QByteArray& display = {})
        : defaults(folder.filePath(QStringLiteral("defaults.json"))),
          keys(display),
          pasteboard(display),
          workspace(display),
          profiles(defaults, workspace, Clock::system()),
          notes(Clock::system()),
          tracker({Accessibility::shared(), workspace, Clock::system(),
                   [this] { return InputTrust::isTrusted(keys, workspace); }, &presenter}) {
        // A key left down by a test killed half-way would hold every paste back.
        XTestInput(display.isEmpty() ? nullptr : display.constData()).resetKeyboard();
        defaults.registerDefaults({{QStringLiteral("AppendTrailingSpace"), true},
                                   {QStringLiteral("AutoLearnCorrections"), true},
                                   {QStringLiteral("RemoveFillerWords"), true}});
        tracker.setCaptureHandler([](const std::optional<QString>& id) { CursorPaster::precomputeCursorContext(id); });
        CursorPaster::install({&keys, &pasteboard, &Accessibility::shared(), &workspace, &profiles, &defaults,
                               &Clock::system(), &notes, &tracker});
    }

    // A paste still on its way would finish with these services gone, and what it scheduled (a restore of
    // the clipboard, the tracking of the text) would run on them.
    ~LiveDesktop() {
        EXPECT_TRUE(eventually([] { return !CursorPaster::isBusy(); })) << "a paste did not end";
        CursorPaster::uninstall();
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    XTestKeySynthesizer keys;
    X11Pasteboard pasteboard;
    X11ApplicationWorkspace workspace;
    FakeCorrectionPresenter presenter;
    AppProfileManager profiles;
    NotificationManager notes;
    CorrectionTracker tracker;
};
