#pragma once

#include <QString>

#include <optional>

// The first cleanup of recognized text. filter() removes what the recognizer adds on its own (tag
// blocks, bracketed sound tags, speaker dashes, ellipses, a repeated or stray last word, filler words
// when they are to be removed), writes out what was spoken as punctuation, layout, e-mail addresses,
// spelled letters and emoji, and drops outputs the recognizer invents on silence or copies from its
// prompt. formatNumberedList() turns a spoken enumeration into numbered lines; the dictation chain calls
// it later, on its own.
//
// Only static rules: the fixed patterns and tables are built once, on first use, and kept for the life of
// the process (their first use is safe from any thread). The filler list, the filler setting and the
// "TranscriptionPrompt" setting are read afresh on every call. Nothing here fails: every step returns
// text, and a rule whose pattern does not compile is left out. Dictated text never reaches the log, only
// its length. filter() is for the main thread (it reads the main-thread filler manager); the steps and
// formatNumberedList() are safe anywhere.
class TranscriptionOutputFilter {
public:
    TranscriptionOutputFilter() = delete;

    // The whole pass; the empty text when the output was dropped. `appBundleID` is the application that
    // was frontmost when the recording started (none, or an empty identifier, for a retry), and only
    // decides whether filler words are removed.
    static QString filter(const QString& text, const std::optional<QString>& appBundleID = std::nullopt);

    // Spoken enumerations ("number one … number two …", "first, … second, …") as one numbered line per
    // item; a text without such a list comes back unchanged.
    static QString formatNumberedList(const QString& text);

    // The steps of filter(), in the order it runs them. They are the filter's own; they are public so
    // that each can be checked on its own.

    // Drops a last word or group of up to three words that repeats the group before it.
    static QString removeTrailingRepeat(const QString& text);
    // Drops an interjection ("hmm", "uh", …) standing after the final sentence mark.
    static QString removeTrailingPhantom(const QString& text);
    // Upper-cases the first character after ".", "!" or "?" and white space.
    static QString capitalizeAfterSentenceEnd(const QString& text);
    // Writes out spoken addresses ("info at example dot com") where a cue or the local part says that
    // an address was meant.
    static QString formatDictatedEmails(const QString& text);
    // One side of a spoken address in written form: lower case, spelled runs joined, spoken separators
    // as characters.
    static QString normalizeEmailPart(const QString& part);
    // "A-B-C" as "ABC".
    static QString joinSpelledLetters(const QString& text);
    // Marks the idiom "quote unquote" with a placeholder and makes a bare "quote" that has a closing
    // phrase after it an "open quote".
    static QString pairBareQuotes(const QString& text);
    // Spoken punctuation and layout ("new line", "semicolon", "open paren", …) as characters.
    static QString applyVoiceCommands(const QString& text);
    // "<name> emoji" as the emoji.
    static QString applyEmojiCommands(const QString& text);

    // What pairBareQuotes() leaves where the idiom "quote unquote" was spoken; filter() writes it back
    // as "quote-unquote" once the voice commands cannot take it for quotation marks any more.
    static QString idiomPlaceholder();
};
