#pragma once

#include "platform/desktop/Accessibility.h"

#include <QString>

#include <optional>

// The sentence around the text cursor of the field the user dictates into, read once at the start of
// a recording, and the rules that fit dictated text to it: capital letter at the start of a sentence or
// of an empty field, small letter in the middle of one, no closing full stop when the sentence goes on.
// Positions and lengths count user-perceived characters.
namespace CursorContext {

enum class Before { sentenceBoundary, midSentence, emptyField, unknown };
enum class After { lowercaseContinues, capitalContinues, uppercaseOrEmpty, unknown };

struct Raw {
    Before before = Before::unknown;
    After after = After::unknown;
    std::optional<QString> text;
    std::optional<qsizetype> position;
};

struct Cached {
    Before before = Before::unknown;
    After after = After::unknown;
    bool punctBefore = false;  // the text left of the cursor ends in ".", "!" or "?" (mid-sentence only)
    bool nextIsSpace = false;  // the character at the cursor is a space or a tab

    friend bool operator==(const Cached&, const Cached&) = default;
};

// Size limits of a field whose context is read: any field, and fields outside the web browsers.
constexpr qsizetype kMaxCharacters = 200000;
constexpr qsizetype kMaxCharactersOutsideBrowsers = 2000;
constexpr qsizetype kMaxLineFeedsOutsideBrowsers = 10;

Raw raw(const AccessibleField& field, bool isBrowser);
Cached cached(const AccessibleField& field, bool isBrowser);
bool sentencePunctBeforeCursor(const AccessibleField& field);
// The dictated text fitted to the context; unchanged without one.
QString adjust(const QString& text, const std::optional<Cached>& context);

// Web browsers (their desktop ids and window classes): their fields are read up to the large limit only.
bool isBrowser(const std::optional<QString>& bundleID);

const char* name(Before before);
const char* name(After after);

}  // namespace CursorContext
