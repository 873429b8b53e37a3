#pragma once

#include <QString>

// The program that starts Quelvox, for the entries that start it again (launcher, login, relaunch): the
// small `quelvox` front next to this program, which commands also go through, else this program itself.
// In a self-updating copy (<root>/versions/<build>/bin) it is the front reached through <root>/current,
// so that an entry written today starts tomorrow's version after an update.
namespace QuelvoxProgram {

inline const QString kFrontName = QStringLiteral("quelvox");

QString path();

// The same for the program at `self`.
QString pathFor(const QString& self);

}  // namespace QuelvoxProgram
