#pragma once

#include <QString>

#include <string>
#include <vector>

// A text as the characters a user sees, each with its code points (a base letter and its combining
// marks, an emoji with its modifiers), in order: what the key back-ends type one at a time.
namespace Graphemes {

std::vector<std::u32string> of(const QString& text);

}  // namespace Graphemes
