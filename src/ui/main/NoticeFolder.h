#pragma once

#include <QChar>
#include <QString>

// A folder a notice names: on a line of its own at the end, after the words that lead to it ("… kept as
// “x” in"). A path that fits the line is then never broken inside ("in /" over "home/…"), and no full
// stop sticks to it to be copied along. The lead's last two words are held together, so that wrapping
// never leaves one word alone on the line above the folder.
namespace NoticeFolder {

// `lead` and `folder` under it.
inline QString after(QString lead, const QString& folder) {
    if (const qsizetype space = lead.lastIndexOf(QLatin1Char(' ')); space > 0) {
        lead[space] = QChar(0x00A0);
    }
    return lead + QLatin1Char('\n') + folder;
}

}  // namespace NoticeFolder
