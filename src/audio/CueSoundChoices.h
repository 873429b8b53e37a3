#pragma once

#include <QStringList>

// What each cue's menu offers besides the user's own imports: the sounds shipped with the program, by
// key, and the desktop sounds, by name (stored and shown as they are). Every one of them is in the
// program's resources, so that whatever the user picks is heard.
namespace CueSoundChoices {

const QStringList& bundledKeys();
const QStringList& systemNames();

}  // namespace CueSoundChoices
