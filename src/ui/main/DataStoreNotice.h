#pragma once

#include "platform/store/DataStoreOpening.h"

#include <QString>

#include <optional>

// What the user is told when the history did not open as usual: why, that nothing was deleted, what
// this run does instead, and where a damaged file was kept.
struct DataStoreNotice {
    static inline const QString kShowInFileManager = QStringLiteral("Show in file manager");
    // Beside OK when the notice asks for a new start: the first half of it, at hand.
    static inline const QString kQuitQuelvox = QStringLiteral("Quit Quelvox");

    DataStoreOpening::Cause cause = DataStoreOpening::Cause::none;
    QString title;
    QString text;
    // The short form for a toast, when the app starts in the tray.
    QString toastText;
    // The damaged file kept aside, for "Show in file manager"; empty when there is none.
    QString keptAsidePath;
    // Whether the notice asks the user to quit and start Quelvox again once the cause is gone (a lock let
    // go, room made); not for a file only another version, or the user's own hands, can mend.
    bool offersQuit = false;

    // Nothing when the store opened as usual (or did not open at all: the app then stops with its alert).
    static std::optional<DataStoreNotice> about(const DataStoreOpening& opening);
};
