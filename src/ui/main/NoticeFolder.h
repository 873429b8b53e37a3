#pragma once

#include <QString>

// A folder a notice names: on a line of its own at the end, after the sentence that leads to it. A path
// that fits the line is then never broken inside ("in /" over "home/…"), and no full stop sticks to it
// to be copied along.
namespace NoticeFolder {

// `lead` (ending in a colon) and `folder` under it.
inline QString after(const QString& lead, const QString& folder) {
    return lead + QLatin1Char('\n') + folder;
}

}  // namespace NoticeFolder
