#pragma once

#include <QString>

// The program that starts Quelvox, for the entries that start it again (launcher, login, relaunch): the
// small `quelvox` front next to this program, which commands also go through, else this program itself.
namespace QuelvoxProgram {

inline const QString kFrontName = QStringLiteral("quelvox");

QString path();

}  // namespace QuelvoxProgram
