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
    // The character right before the cursor ends a word or a sentence (a letter, a digit, a closing
    // mark): a dictation starting with a word needs a space there, or it glues to what stands before.
    bool wordBefore = false;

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
// Whether the text goes in after a space of its own: the cursor stands right after a word or a mark that
// ends one (no space before it), and the text begins with a word, not with a mark that belongs to what
// stands before (",", ".", ")" and their like). Never without a context, in an empty field or after
// white space. ".5", ".env" and ".NET" begin with a word.
bool needsLeadingSpace(const QString& text, const std::optional<Cached>& context);

// Web browsers (their desktop ids and window classes): their fields are read up to the large limit only.
bool isBrowser(const std::optional<QString>& bundleID);

const char* name(Before before);
const char* name(After after);

}  // namespace CursorContext
