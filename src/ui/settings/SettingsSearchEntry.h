#pragma once

#include "ui/settings/SettingsTab.h"

#include <QString>

#include <functional>

#include <optional>

// One setting, or group of settings, the settings search can find: the title of its result row, the
// lower-case words it is also found by, its tab and, on the Recording and Advanced tabs, the id of the
// section to scroll to.
struct SettingsSearchEntry {
    QString title;
    QString keywords;
    SettingsTab tab = SettingsTab::soundAndMic;
    std::optional<QString> anchor;
    // Whether this desktop shows the setting now, for a row that hides itself on some desktops; none
    // means always. The search offers no row that choosing could not show.
    std::function<bool()> isOffered = {};
    // The symbol of its row where the tab's would mislead (a microphone on the speaker tab); empty: the tab's.
    QString symbol = {};
    // Where the setting sits on its tab, for a title that names no label there ("Input Level › Warn when
    // below"); empty where the title is the label.
    QString place = {};

    // Whether every word of the query (split at spaces only, empty pieces dropped, case ignored) occurs
    // in the title, the keywords or the tab's title, inside longer words and in any order. A query
    // without words matches nothing.
    bool matches(const QString& query) const;
    // Why a matching row is there, for the line under its title: its place, and the keywords or the tab's
    // title holding the query's words the title does not ("Matches “Sound & Mic”"); empty where the
    // title says it all.
    QString reason(const QString& query) const;
};
