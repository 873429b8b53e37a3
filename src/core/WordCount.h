#pragma once

#include <QString>

// The words of a text as every count of the app takes them (the lifetime statistics, the dashboard, the
// history): the non-empty pieces between white space and line breaks. Unicode's white space, so a
// no-break space, an em space or an ideographic space parts two words as a plain space does.
namespace WordCount {

qint64 of(const QString& text);

// Whole words per minute of audio, truncated toward zero; 0 without audio (no length, a negative one, not a
// number). A rate beyond the 64-bit range (a handful of words over a few nanoseconds) stays at its limit.
qint64 perMinute(qint64 words, double seconds);

}  // namespace WordCount
