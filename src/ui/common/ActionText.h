#pragma once

#include <QString>

// Menu entries, tool buttons, check boxes and push buttons read "&" as the mark of a keyboard shortcut:
// "Sound & Mic" would show as "Sound _Mic". Texts that are not ours (device and model names) and ours
// with an ampersand go through here first, so they show as written.
namespace ActionText {

QString literal(const QString& text);

}  // namespace ActionText
