#pragma once

#include <QString>
#include <QStringList>

// What a word-replacement rule's two texts must be, whoever brings them: the add sheet, or a dictionary
// file. A rule needs at least one trigger and a replacement that is not blank, and no replacement longer
// than kMaximumReplacementCharacters: every dictation that says the trigger is that long.
namespace RuleFields {

// A page of text: more than any expansion a voice shortcut needs, far less than what would bury a
// dictation (a 7 MB replacement once made every matching dictation 7 million characters long).
inline constexpr qsizetype kMaximumReplacementCharacters = 4000;

enum class Problem { none, noTrigger, noReplacement, replacementTooLong };

// The triggers of a trigger text (WordReplacement::triggersOf): split at commas, each trimmed of spaces and
// tabs (not of line breaks), blank ones (white space only) dropped; order and repeats kept.
QStringList triggers(const QString& originalText);

// Whether `replacementText` passes kMaximumReplacementCharacters.
bool isReplacementTooLong(const QString& replacementText);

// The first thing wrong with the two texts, as typed (they are trimmed for the test only).
Problem check(const QString& originalText, const QString& replacementText);

// "no original", "no replacement", "a replacement longer than 4,000 characters".
QString describe(Problem problem);

// What a sheet says of a replacement over the limit: "The replacement is longer than 4,000 characters."
QString replacementTooLongMessage();

}  // namespace RuleFields
