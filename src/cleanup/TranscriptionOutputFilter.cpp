/*
 * Turns a raw speech transcript into clean text by passing one string through a fixed sequence of
 * rules. filter() first drops output that is only noise, a known silence phrase or an echo of the
 * prompt, then removes fillers and trailing leftovers, and finally converts spoken addresses,
 * spelled letters, quotes, commands and emoji names. The order matters, because several steps
 * leave text that a later step relies on. The tables and patterns are built once, on first use; a
 * pattern that is null makes its rule a no-op. formatNumberedList() is a separate conversion that
 * filter() does not run.
 */
#include "cleanup/TranscriptionOutputFilter.h"

#include "cleanup/FillerRemovalPolicy.h"
#include "cleanup/FillerWordManager.h"
#include "cleanup/TextCharacters.h"
#include "core/SettingsKeys.h"
#include "platform/base/Logging.h"
#include "platform/base/Regex.h"
#include "platform/base/UserDefaults.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

QUELVOX_LOGGING_CATEGORY(lcOutputFilter, "TranscriptionOutputFilter")

namespace {

using RegexPtr = std::shared_ptr<const Regex>;

const QString kPromptKey = QStringLiteral("TranscriptionPrompt");
// A recognizer that echoes its prompt on silence echoes a sentence or less; a longer output that
// happens to appear in a long prompt is real speech.
constexpr qsizetype kMaxPromptEchoCharacters = 39;
// The phantom rule needs a finished sentence before the interjection; shorter texts are left alone.
constexpr qsizetype kMinPhantomTextCharacters = 6;
// The interjection itself is counted, so at least two words must stand before it: "Yes. Hmm." has
// only two words and stays as it is.
constexpr qsizetype kMinPhantomWords = 3;
// The longest repeated group the trailing-repeat rule removes, in words.
constexpr qsizetype kMaxRepeatGroup = 3;
// How far before a spoken address a cue ("email", "address") may stand, in characters.
constexpr qsizetype kEmailCueWindowCharacters = 40;

// ---------------------------------------------------------------------------------------------------
// Tables of the filter pass.

// What the recognizer writes for non-speech, as it appears between brackets.
const QStringList& soundTagWords() {
    // The order of the entries does not matter: the pattern demands a closing bracket right after
    // the word, so for "(music playing)" the shorter "music" fails and the longer entry is tried.
    // Only exact contents match, and "[loud music]" stays.
    static const QStringList words = {
        QStringLiteral("blank_audio"),
        QStringLiteral("blank audio"),
        QStringLiteral("silence"),
        QStringLiteral("no audio"),
        QStringLiteral("no speech"),
        QStringLiteral("music"),
        QStringLiteral("music playing"),
        QStringLiteral("playing music"),
        QStringLiteral("upbeat music"),
        QStringLiteral("soft music"),
        QStringLiteral("gentle music"),
        QStringLiteral("dramatic music"),
        QStringLiteral("tense music"),
        QStringLiteral("somber music"),
        QStringLiteral("sad music"),
        QStringLiteral("applause"),
        QStringLiteral("laughter"),
        QStringLiteral("laughs"),
        QStringLiteral("laughing"),
        QStringLiteral("laugh"),
        QStringLiteral("chuckles"),
        QStringLiteral("chuckle"),
        QStringLiteral("inaudible"),
        QStringLiteral("indistinct"),
        QStringLiteral("indistinct chatter"),
        QStringLiteral("unintelligible"),
        QStringLiteral("crosstalk"),
        QStringLiteral("noise"),
        QStringLiteral("background noise"),
        QStringLiteral("static"),
        QStringLiteral("beep"),
        QStringLiteral("beeping"),
        QStringLiteral("buzzing"),
        QStringLiteral("humming"),
        QStringLiteral("typing"),
        QStringLiteral("keyboard clicking"),
        QStringLiteral("clicking"),
        QStringLiteral("coughing"),
        QStringLiteral("cough"),
        QStringLiteral("coughs"),
        QStringLiteral("sneezes"),
        QStringLiteral("sneeze"),
        QStringLiteral("breathing"),
        QStringLiteral("breath"),
        QStringLiteral("exhales"),
        QStringLiteral("inhales"),
        QStringLiteral("sigh"),
        QStringLiteral("sighs"),
        QStringLiteral("groans"),
        QStringLiteral("clears throat"),
        QStringLiteral("throat clearing"),
        QStringLiteral("sniffs"),
        QStringLiteral("sniffles"),
        QStringLiteral("footsteps"),
        QStringLiteral("wind"),
        QStringLiteral("wind blowing"),
        QStringLiteral("rustling"),
        QStringLiteral("door closes"),
        QStringLiteral("door opens"),
        QStringLiteral("phone ringing"),
        QStringLiteral("ringing"),
        QStringLiteral("bell rings"),
        QStringLiteral("thud"),
        QStringLiteral("clatter"),
    };
    return words;
}

// Whole outputs the recognizer produces on silence (compared with the lower-cased core).
const QSet<QString>& silenceHallucinations() {
    // Entries must be lower case and carry no punctuation at either end, since that is the form of
    // the core they are looked up with. The whole core has to equal an entry: "Um." is dropped,
    // "Um, okay" goes on to the later steps.
    static const QSet<QString> phrases = {
        QStringLiteral("no filler"),
        QStringLiteral("waiting for input"),
        QStringLiteral("waiting for transcription"),
        QStringLiteral("thank you for watching"),
        QStringLiteral("thanks for watching"),
        QStringLiteral("like and subscribe"),
        QStringLiteral("please subscribe"),
        QStringLiteral("don't forget to like and subscribe"),
        QStringLiteral("don't forget to subscribe"),
        QStringLiteral("subtitles by the amara.org community"),
        QStringLiteral("subtitles"),
        QStringLiteral("hmm"),
        QStringLiteral("hm"),
        QStringLiteral("ah"),
        QStringLiteral("oh"),
        QStringLiteral("uh"),
        QStringLiteral("um"),
        QStringLiteral("huh"),
        QStringLiteral("silence"),
        QStringLiteral("you"),
        QStringLiteral("i"),
        QStringLiteral("it"),
        QStringLiteral("the"),
        QStringLiteral("a"),
        QStringLiteral("and"),
        QStringLiteral("but"),
        QStringLiteral("or"),
    };
    return phrases;
}

// Interjections that removeTrailingPhantom() drops after a finished sentence. They are looked up
// in lower case with the outer punctuation removed, so an entry written any other way could not
// match.
const QSet<QString>& trailingPhantomWords() {
    static const QSet<QString> words = {
        QStringLiteral("hmm"), QStringLiteral("hm"), QStringLiteral("uh"),  QStringLiteral("um"),
        QStringLiteral("ah"),  QStringLiteral("oh"), QStringLiteral("huh"),
    };
    return words;
}

// Compared with the start of the lower-cased core, so whatever follows is discarded as well:
// "Subtitles by the community" gives an empty result. A prefix added here must be one that real
// dictation does not begin with.
const QStringList& hallucinationPrefixes() {
    static const QStringList prefixes = {QStringLiteral("subtitles by"), QStringLiteral("please like and")};
    return prefixes;
}

// The back-reference asks for a closing tag of the same name in the same case, and the lazy body
// ends at the first one. The body may span line breaks. "<note>x</note> hi" leaves " hi", while a
// tag that is not closed stays in the text.
const RegexPtr& tagBlockRegex() {
    static const RegexPtr regex = Regex::cached(QStringLiteral("<([A-Za-z][A-Za-z0-9:_-]*)[^>]*>[\\s\\S]*?</\\1>"));
    return regex;
}

// Matches a listed sound word directly between brackets, ignoring case. The opening and closing
// brackets need not be of the same kind, so "[music)" matches too, but white space inside the
// brackets, as in "[ music ]", prevents a match.
const RegexPtr& bracketArtifactRegex() {
    static const RegexPtr regex = [] {
        QStringList escaped;
        // The words are escaped so that a table entry holding a pattern character would still be
        // matched literally.
        for (const QString& word : soundTagWords())
            escaped.append(Regex::escapedPattern(word));
        return Regex::cached(QStringLiteral("(?i)[\\[({](?:") + escaped.join(QLatin1Char('|')) +
                             QStringLiteral(")[\\])}]"));
    }();
    return regex;
}

// The class means white space other than a line feed, so the "\n\n" of a new paragraph survives
// the collapsing. Two characters are the minimum: a lone tab or no-break space is left as it is.
const RegexPtr& horizontalSpaceRunRegex() {
    static const RegexPtr regex = Regex::cached(QStringLiteral("[^\\S\\n]{2,}"));
    return regex;
}

// ---------------------------------------------------------------------------------------------------
// Tables of the conversions.

const RegexPtr& emailRegex() {
    // Group 1 is the local part and group 2 the domain with its ending: "jane dot doe at example
    // dot com" gives "jane dot doe" and "example dot com". The look-behind keeps a match from
    // starting inside a word, and the look-ahead keeps "com" from matching in "company". The final
    // dot may be spoken or written, so "example.com" after the "at" is accepted as well.
    static const RegexPtr regex = Regex::cached(QStringLiteral(
        "(?i)(?<![\\w'\u2019@.-])([A-Za-z0-9][A-Za-z0-9_.+-]*(?:\\s+(?:hyphen|dash|dot|underscore)\\s+"
        "[A-Za-z0-9][A-Za-z0-9_.+-]*)*)\\s+at\\s+([A-Za-z0-9][A-Za-z0-9_.+-]*(?:\\s+(?:hyphen|dash|dot|underscore)"
        "\\s+[A-Za-z0-9][A-Za-z0-9_.+-]*)*(?:\\.|\\s+dot\\s+)(?:com|org|net|io|edu|gov|co|us|uk|ca|app|ai|dev|me|"
        "info|biz))(?![\\w-])"));
    return regex;
}

// One of three kinds of evidence that an address was meant. It needs a whole word, so "email",
// "e-mail" and "address" count but "addressed" does not.
const RegexPtr& emailCueRegex() {
    static const RegexPtr regex = Regex::cached(QStringLiteral("(?i)\\b(?:e-?mail|address)\\b"));
    return regex;
}

// Two single letters each followed by a hyphen, as in "j-a-n-e", show that the local part was
// spelled out. "mary-ann" does not qualify, because no single letter stands between two hyphens.
const RegexPtr& spelledStartRegex() {
    static const RegexPtr regex = Regex::cached(QStringLiteral("[A-Za-z]-[A-Za-z]-"));
    return regex;
}

// A digit, dot or underscore in the local part means the recognizer already wrote it as an address
// rather than as an ordinary word.
const RegexPtr& writtenLocalPartRegex() {
    static const RegexPtr regex = Regex::cached(QStringLiteral("[0-9._]"));
    return regex;
}

// This pattern and the two after it are case-sensitive, which is enough because
// normalizeEmailPart() lower-cases the part before using them.
const RegexPtr& spokenHyphenRegex() {
    static const RegexPtr regex = Regex::cached(QStringLiteral("\\s+(?:hyphen|dash)\\s+"));
    return regex;
}

const RegexPtr& spokenDotRegex() {
    static const RegexPtr regex = Regex::cached(QStringLiteral("\\s+dot\\s+"));
    return regex;
}

const RegexPtr& spokenUnderscoreRegex() {
    static const RegexPtr regex = Regex::cached(QStringLiteral("\\s+underscore\\s+"));
    return regex;
}

// At least three single letters joined by hyphens, standing alone. "A-B-C" matches; "x-ray" and
// "A-B" do not, and neither does "a-b-cd", because the look-ahead refuses to stop in front of "d".
const RegexPtr& spelledRunRegex() {
    static const RegexPtr regex = Regex::cached(QStringLiteral("(?<![\\w-])[A-Za-z](?:-[A-Za-z]){2,}(?![\\w-])"));
    return regex;
}

// Matches "quote unquote", "quote, unquote" and "quote-unquote", and takes in a comma that
// follows.
const RegexPtr& quoteIdiomRegex() {
    static const RegexPtr regex = Regex::cached(QStringLiteral("(?i)\\bquote[,\\s-]+unquote\\b,?"));
    return regex;
}

// Also matches the second word of "open quote" and "end quote"; pairBareQuotes() sorts those out
// with markedQuoteRegex().
const RegexPtr& bareQuoteRegex() {
    static const RegexPtr regex = Regex::cached(QStringLiteral("(?i)\\bquote\\b"));
    return regex;
}

// The phrases that can end a quotation. A bare "quote" becomes an opening one only if one of these
// comes somewhere after it.
const RegexPtr& closingQuoteRegex() {
    static const RegexPtr regex =
        Regex::cached(QStringLiteral("(?i)\\b(?:unquote|end[,\\s]+quot(?:e|ation)|close[,\\s]+quot(?:e|ation))\\b"));
    return regex;
}

// Applied to the lower-cased text that ends right before a "quote", which is why it is anchored at
// the end and needs no case option. "end" and "close" are listed so that the "quote" of a closing
// command is not mistaken for an opening one.
const RegexPtr& markedQuoteRegex() {
    static const RegexPtr regex = Regex::cached(QStringLiteral("\\b(?:open|begin|end|close)[,\\s]+$"));
    return regex;
}

// A closing mark followed by a period or comma, with any white space between them;
// applyVoiceCommands() swaps the two so that the punctuation ends up inside the quotation.
const RegexPtr& quotePunctuationRegex() {
    static const RegexPtr regex = Regex::cached(QStringLiteral("\"\\s*([.,])"));
    return regex;
}

// The pattern of a command swallows the white space around the phrase, so the replacement has to
// bring the spacing it wants: " (" keeps a space before the bracket, while "*" turns "two asterisk
// three" into "two*three".
struct VoiceCommand {
    // Alternatives with the same result, in lower case and with single spaces; they are tried in
    // order.
    QStringList phrases;
    QString replacement;
};

// Commands run in this order, each on the result of those before it. A bare "period", "comma",
// "colon" or "dash" converts nothing: those marks need "insert" in front, so the words remain
// usable in ordinary speech.
const QList<VoiceCommand>& voiceCommands() {
    static const QList<VoiceCommand> commands = {
        {{QStringLiteral("new line"), QStringLiteral("newline"), QStringLiteral("line break")}, QStringLiteral("\n")},
        {{QStringLiteral("new paragraph"), QStringLiteral("next paragraph")}, QStringLiteral("\n\n")},
        {{QStringLiteral("bullet point"), QStringLiteral("bullet item")}, QStringLiteral("\n- ")},
        {{QStringLiteral("em dash"), QStringLiteral("long dash")}, QStringLiteral(" - ")},
        {{QStringLiteral("open quote"), QStringLiteral("open quotation"), QStringLiteral("begin quote")},
         QStringLiteral(" \"")},
        {{QStringLiteral("close quote"), QStringLiteral("end quote"), QStringLiteral("close quotation"),
          QStringLiteral("unquote"), QStringLiteral("end quotation")},
         QStringLiteral("\" ")},
        {{QStringLiteral("open parenthesis"), QStringLiteral("open parentheses"), QStringLiteral("open paren")},
         QStringLiteral(" (")},
        {{QStringLiteral("close parenthesis"), QStringLiteral("close parentheses"), QStringLiteral("close paren")},
         QStringLiteral(") ")},
        {{QStringLiteral("semicolon"), QStringLiteral("semi colon")}, QStringLiteral("; ")},
        {{QStringLiteral("exclamation point"), QStringLiteral("exclamation mark")}, QStringLiteral("! ")},
        {{QStringLiteral("question mark")}, QStringLiteral("? ")},
        {{QStringLiteral("ellipsis"), QStringLiteral("dot dot dot")}, QStringLiteral("... ")},
        {{QStringLiteral("asterisk")}, QStringLiteral("*")},
        {{QStringLiteral("forward slash")}, QStringLiteral("/")},
        {{QStringLiteral("backslash"), QStringLiteral("back slash")}, QStringLiteral("\\")},
        {{QStringLiteral("ampersand")}, QStringLiteral("&")},
        {{QStringLiteral("at sign")}, QStringLiteral("@")},
        {{QStringLiteral("hash sign"), QStringLiteral("pound sign")}, QStringLiteral("#")},
        {{QStringLiteral("percent sign")}, QStringLiteral("%")},
        {{QStringLiteral("insert period"), QStringLiteral("insert full stop")}, QStringLiteral(". ")},
        {{QStringLiteral("insert comma")}, QStringLiteral(", ")},
        {{QStringLiteral("insert colon")}, QStringLiteral(": ")},
        {{QStringLiteral("insert dash"), QStringLiteral("insert hyphen")}, QStringLiteral("-")},
    };
    return commands;
}

// A name that is converted only when the word "emoji" follows it, so "fire" in a normal sentence
// stays a word.
struct EmojiCommand {
    QString phrase;
    QString emoji;
};

// Applied in this order, so a longer name listed earlier wins over a shorter one listed later.
const QList<EmojiCommand>& emojiCommands() {
    // With "heart" ahead of "broken heart", the words "broken heart emoji" would become "broken"
    // and a plain heart. A new name that ends in an existing one therefore has to go above it.
    static const QList<EmojiCommand> commands = {
        {QStringLiteral("crying laughing"), QStringLiteral("\U0001F602")},
        {QStringLiteral("tears of joy"), QStringLiteral("\U0001F602")},
        {QStringLiteral("heart eyes"), QStringLiteral("\U0001F60D")},
        {QStringLiteral("broken heart"), QStringLiteral("\U0001F494")},
        {QStringLiteral("thumbs up"), QStringLiteral("\U0001F44D")},
        {QStringLiteral("thumbs down"), QStringLiteral("\U0001F44E")},
        {QStringLiteral("ok hand"), QStringLiteral("\U0001F44C")},
        {QStringLiteral("folded hands"), QStringLiteral("\U0001F64F")},
        {QStringLiteral("raised hands"), QStringLiteral("\U0001F64C")},
        {QStringLiteral("straight face"), QStringLiteral("\U0001F610")},
        {QStringLiteral("rolling eyes"), QStringLiteral("\U0001F644")},
        {QStringLiteral("check mark"), QStringLiteral("\u2705")},
        {QStringLiteral("cross mark"), QStringLiteral("\u274C")},
        {QStringLiteral("one hundred"), QStringLiteral("\U0001F4AF")},
        {QStringLiteral("blowing a kiss"), QStringLiteral("\U0001F618")},
        {QStringLiteral("flexed biceps"), QStringLiteral("\U0001F4AA")},
        {QStringLiteral("rolling on the floor"), QStringLiteral("\U0001F923")},
        {QStringLiteral("loudly crying"), QStringLiteral("\U0001F62D")},
        {QStringLiteral("in love"), QStringLiteral("\U0001F970")},
        {QStringLiteral("pleading face"), QStringLiteral("\U0001F97A")},
        {QStringLiteral("puppy eyes"), QStringLiteral("\U0001F97A")},
        {QStringLiteral("partying face"), QStringLiteral("\U0001F973")},
        {QStringLiteral("fingers crossed"), QStringLiteral("\U0001F91E")},
        {QStringLiteral("mind blown"), QStringLiteral("\U0001F92F")},
        {QStringLiteral("see no evil"), QStringLiteral("\U0001F648")},
        {QStringLiteral("star struck"), QStringLiteral("\U0001F929")},
        {QStringLiteral("two hearts"), QStringLiteral("\U0001F495")},
        {QStringLiteral("eye roll"), QStringLiteral("\U0001F644")},
        {QStringLiteral("fire"), QStringLiteral("\U0001F525")},
        {QStringLiteral("heart"), QStringLiteral("\u2764\uFE0F")},
        {QStringLiteral("laughing"), QStringLiteral("\U0001F602")},
        {QStringLiteral("crying"), QStringLiteral("\U0001F622")},
        {QStringLiteral("smiling"), QStringLiteral("\U0001F60A")},
        {QStringLiteral("smile"), QStringLiteral("\U0001F60A")},
        {QStringLiteral("grinning"), QStringLiteral("\U0001F600")},
        {QStringLiteral("neutral"), QStringLiteral("\U0001F610")},
        {QStringLiteral("thinking"), QStringLiteral("\U0001F914")},
        {QStringLiteral("eyes"), QStringLiteral("\U0001F440")},
        {QStringLiteral("skull"), QStringLiteral("\U0001F480")},
        {QStringLiteral("hundred"), QStringLiteral("\U0001F4AF")},
        {QStringLiteral("sparkles"), QStringLiteral("\u2728")},
        {QStringLiteral("rocket"), QStringLiteral("\U0001F680")},
        {QStringLiteral("party"), QStringLiteral("\U0001F389")},
        {QStringLiteral("tada"), QStringLiteral("\U0001F389")},
        {QStringLiteral("clapping"), QStringLiteral("\U0001F44F")},
        {QStringLiteral("clap"), QStringLiteral("\U0001F44F")},
        {QStringLiteral("waving"), QStringLiteral("\U0001F44B")},
        {QStringLiteral("wave"), QStringLiteral("\U0001F44B")},
        {QStringLiteral("praying"), QStringLiteral("\U0001F64F")},
        {QStringLiteral("pray"), QStringLiteral("\U0001F64F")},
        {QStringLiteral("winking"), QStringLiteral("\U0001F609")},
        {QStringLiteral("wink"), QStringLiteral("\U0001F609")},
        {QStringLiteral("sad"), QStringLiteral("\U0001F622")},
        {QStringLiteral("angry"), QStringLiteral("\U0001F620")},
        {QStringLiteral("cool"), QStringLiteral("\U0001F60E")},
        {QStringLiteral("sunglasses"), QStringLiteral("\U0001F60E")},
        {QStringLiteral("shrug"), QStringLiteral("\U0001F937")},
        {QStringLiteral("facepalm"), QStringLiteral("\U0001F926")},
        {QStringLiteral("warning"), QStringLiteral("\u26A0\uFE0F")},
        {QStringLiteral("star"), QStringLiteral("\u2B50")},
        {QStringLiteral("poop"), QStringLiteral("\U0001F4A9")},
        {QStringLiteral("kiss"), QStringLiteral("\U0001F618")},
        {QStringLiteral("love"), QStringLiteral("\u2764\uFE0F")},
        {QStringLiteral("sleeping"), QStringLiteral("\U0001F634")},
        {QStringLiteral("sweat"), QStringLiteral("\U0001F605")},
        {QStringLiteral("muscle"), QStringLiteral("\U0001F4AA")},
        {QStringLiteral("checkmark"), QStringLiteral("\u2705")},
        {QStringLiteral("check"), QStringLiteral("\u2705")},
        {QStringLiteral("100"), QStringLiteral("\U0001F4AF")},
        {QStringLiteral("rofl"), QStringLiteral("\U0001F923")},
        {QStringLiteral("sob"), QStringLiteral("\U0001F62D")},
        {QStringLiteral("sobbing"), QStringLiteral("\U0001F62D")},
        {QStringLiteral("pleading"), QStringLiteral("\U0001F97A")},
        {QStringLiteral("celebrate"), QStringLiteral("\U0001F973")},
        {QStringLiteral("celebrating"), QStringLiteral("\U0001F973")},
        {QStringLiteral("pouting"), QStringLiteral("\U0001F621")},
        {QStringLiteral("mad"), QStringLiteral("\U0001F621")},
        {QStringLiteral("hug"), QStringLiteral("\U0001F917")},
        {QStringLiteral("hugging"), QStringLiteral("\U0001F917")},
        {QStringLiteral("yum"), QStringLiteral("\U0001F60B")},
        {QStringLiteral("yummy"), QStringLiteral("\U0001F60B")},
        {QStringLiteral("smirk"), QStringLiteral("\U0001F60F")},
        {QStringLiteral("grimace"), QStringLiteral("\U0001F62C")},
        {QStringLiteral("yikes"), QStringLiteral("\U0001F62C")},
        {QStringLiteral("peace"), QStringLiteral("\u270C\uFE0F")},
        {QStringLiteral("shocked"), QStringLiteral("\U0001F631")},
        {QStringLiteral("screaming"), QStringLiteral("\U0001F631")},
        {QStringLiteral("wow"), QStringLiteral("\U0001F62E")},
        {QStringLiteral("starstruck"), QStringLiteral("\U0001F929")},
        {QStringLiteral("clown"), QStringLiteral("\U0001F921")},
        {QStringLiteral("x"), QStringLiteral("\u274C")},
        {QStringLiteral("cross"), QStringLiteral("\u274C")},
    };
    return commands;
}

// ---------------------------------------------------------------------------------------------------
// Tables of the numbered lists.

struct ListMarker {
    // matchesPhraseAt() lower-cases only the text, so a capital letter in a phrase would keep it
    // from matching.
    QString phrase;  // lower-case ASCII
    // Serves both for the test that the numbers rise and as the number printed in front of the
    // item.
    int number;
};

// "number 1" is also the beginning of "number 10"; followsExplicitMarker() rejects the shorter one
// there because a "0" comes next.
const QList<ListMarker>& explicitMarkers() {
    static const QList<ListMarker> markers = {
        {QStringLiteral("number one"), 1},   {QStringLiteral("number two"), 2},   {QStringLiteral("number three"), 3},
        {QStringLiteral("number four"), 4},  {QStringLiteral("number five"), 5},  {QStringLiteral("number six"), 6},
        {QStringLiteral("number seven"), 7}, {QStringLiteral("number eight"), 8}, {QStringLiteral("number nine"), 9},
        {QStringLiteral("number ten"), 10},  {QStringLiteral("number 1"), 1},     {QStringLiteral("number 2"), 2},
        {QStringLiteral("number 3"), 3},     {QStringLiteral("number 4"), 4},     {QStringLiteral("number 5"), 5},
        {QStringLiteral("number 6"), 6},     {QStringLiteral("number 7"), 7},     {QStringLiteral("number 8"), 8},
        {QStringLiteral("number 9"), 9},     {QStringLiteral("number 10"), 10},
    };
    return markers;
}

// These are common words in prose, so they count only with a comma or colon right after them,
// which followsOrdinalMarker() checks. This also keeps "first" from matching inside "firstly,".
const QList<ListMarker>& ordinalMarkers() {
    static const QList<ListMarker> markers = {
        {QStringLiteral("first"), 1},   {QStringLiteral("second"), 2},   {QStringLiteral("third"), 3},
        {QStringLiteral("fourth"), 4},  {QStringLiteral("fifth"), 5},    {QStringLiteral("sixth"), 6},
        {QStringLiteral("seventh"), 7}, {QStringLiteral("eighth"), 8},   {QStringLiteral("ninth"), 9},
        {QStringLiteral("tenth"), 10},  {QStringLiteral("firstly"), 1},  {QStringLiteral("secondly"), 2},
        {QStringLiteral("thirdly"), 3}, {QStringLiteral("fourthly"), 4}, {QStringLiteral("fifthly"), 5},
    };
    return markers;
}

// ---------------------------------------------------------------------------------------------------
// Helpers.

// White space, then punctuation, then white space again trimmed from both ends.
QString coreOf(const QString& text) {
    // The last trim is needed because removing punctuation can expose white space: "- Um." becomes
    // " Um" and then "Um". It is a single round, so punctuation behind that white space stays.
    return TextCharacters::trimmedWhiteSpace(
        TextCharacters::trimmedPunctuation(TextCharacters::trimmedWhiteSpace(text)));
}

// Looks at whole characters and stops at the first letter or number. An empty text has one
// boundary and so no character to test, which gives false.
bool hasLetterOrNumber(const QString& text) {
    const QList<qsizetype> bounds = TextCharacters::characterBoundaries(text);
    for (qsizetype k = 0; k + 1 < bounds.size(); ++k) {
        if (TextCharacters::isLetterOrNumberCharacter(QStringView(text).mid(bounds[k], bounds[k + 1] - bounds[k])))
            return true;
    }
    return false;
}

// A word as the trailing rules compare it: lower case, no punctuation at either end, composed form.
QString comparableWord(const QString& word) {
    // A word made only of punctuation becomes empty, so two such words compare equal whatever
    // their marks are.
    return TextCharacters::canonical(TextCharacters::trimmedPunctuation(TextCharacters::lowercased(word)));
}

// Only the very last position counts: a word such as "done.)" does not end a sentence for this
// test.
bool endsWithSentenceMark(const QString& word) {
    return word.endsWith(QLatin1Char('.')) || word.endsWith(QLatin1Char('!')) || word.endsWith(QLatin1Char('?'));
}

// The text with the characters at the given indexes (into `bounds`, ascending) upper-cased.
QString upperCasedAt(const QString& text, const QList<qsizetype>& bounds, const QList<qsizetype>& characters) {
    if (characters.isEmpty())
        return text;
    // The result is built aside because upper-casing can lengthen a character ("ß" becomes "SS");
    // editing in place would shift the positions that the remaining boundaries refer to.
    QString out;
    out.reserve(text.size() + characters.size());
    qsizetype cursor = 0;
    // The indexes must ascend without duplicates, since each step copies the untouched stretch
    // from the end of the previous character to the start of this one. Each index also needs a
    // boundary after it, so the last boundary itself is not a valid index.
    for (const qsizetype k : characters) {
        const qsizetype start = bounds[k];
        const qsizetype end = bounds[k + 1];
        out.append(QStringView(text).mid(cursor, start - cursor));
        out.append(TextCharacters::uppercased(QStringView(text).mid(start, end - start)));
        cursor = end;
    }
    out.append(QStringView(text).mid(cursor));
    return out;
}

// The view points into `text` and must not be used after that string changes or goes away. `k`
// must be less than bounds.size() - 1.
QStringView characterAt(const QString& text, const QList<qsizetype>& bounds, qsizetype k) {
    return QStringView(text).mid(bounds[k], bounds[k + 1] - bounds[k]);
}

// The pattern of a spoken command: its words with commas or white space between them.
QString spokenWordsPattern(const QString& phrase) {
    // "new line" becomes "new[,\s]+line", which also finds "new, line", where the recognizer heard
    // a pause. A phrase of one word has no separator.
    QStringList escaped;
    for (const QString& word : phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        escaped.append(Regex::escapedPattern(word));
    return escaped.join(QStringLiteral("[,\\s]+"));
}

// A case-insensitive match of a spoken phrase holds each of the phrase's words, so their case-folded forms
// are part of the case-folded text. Testing that first lets the command steps skip the regular-expression
// pass of every phrase that cannot occur, which is most of them; the result is the same.
class CaselessWordCheck {
public:
    explicit CaselessWordCheck(const QString& text) : m_folded(TextCharacters::caseFolded(text)) {}

    // True means only that the pattern is worth running: "newt lines" passes for "new line"
    // because the words are looked up as substrings, without regard to order. The pattern itself
    // then decides.
    bool mayMatch(const QString& phrase) const {
        for (const QStringView word : QStringView(phrase).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!m_folded.contains(TextCharacters::caseFolded(word)))
                return false;
        }
        return true;
    }
    // Has to follow every replacement, because m_folded is a copy made from the text as it was
    // before.
    void update(const QString& text) { m_folded = TextCharacters::caseFolded(text); }

private:
    QString m_folded;
};

// What a command pattern may take in before its first word: white space (QChar's notion of it includes
// every character `\s` matches), commas and semicolons.
bool isCommandLeadIn(QChar c) {
    return c.isSpace() || c == u',' || c == u';';
}

// Every match of a command pattern ("lead-in, then the phrase's first word, ...") in `text`, found by
// trying only where that first word stands.
QList<Regex::Match> commandMatches(const Regex& regex, const QString& text, const QString& phrase) {
    // `phrase` must be the one `regex` was built from, as its first word selects the places to
    // try. Extra places from caselessMatchStarts() do no harm, since the pattern is still matched
    // at each of them.
    const qsizetype space = phrase.indexOf(QLatin1Char(' '));
    const QStringView firstWord = space < 0 ? QStringView(phrase) : QStringView(phrase).first(space);
    return regex.allMatchesAnchored(text, TextCharacters::caselessMatchStarts(text, firstWord), isCommandLeadIn);
}

// Whether `text` may hold a case-insensitive match of `asciiWord` (a lower-case ASCII word).
bool mayContainCaseless(const QString& text, QStringView asciiWord) {
    return !TextCharacters::caselessMatchStarts(text, asciiWord).empty();
}

// Where "at" stands between white space in `text`, as in every spoken address ("jane at example dot com"):
// the positions of its "a". Only ASCII letters fold to "a" and "t", and QChar's white space includes all of
// `\s`, so no address is missed.
std::vector<qsizetype> spacedAts(const QString& text) {
    std::vector<qsizetype> found;
    // The limits guarantee a neighbour on each side, so an "at" that opens or closes the text is
    // not reported. For "jane at x" the result is position 5.
    for (qsizetype i = 1; i + 2 < text.size(); ++i) {
        const char16_t a = text.at(i).unicode();
        const char16_t t = text.at(i + 1).unicode();
        if ((a == u'a' || a == u'A') && (t == u't' || t == u'T') && text.at(i - 1).isSpace() &&
            text.at(i + 2).isSpace())
            found.push_back(i);
    }
    return found;
}

// What the local part of a spoken address and the spaces before its "at" are made of.
bool isAddressLeadIn(QChar c) {
    // Spoken separators such as "dot" and "hyphen" are covered by the letters and white space. A
    // comma or other foreign character ends the stretch, so the search does not reach back past
    // it.
    const char16_t u = c.unicode();
    const bool asciiAlnum = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
    return c.isSpace() || asciiAlnum || u == u'_' || u == u'.' || u == u'+' || u == u'-';
}

// Whether two white-space characters other than line feeds stand side by side somewhere in `text`.
bool hasHorizontalSpaceRun(const QString& text) {
    const auto horizontal = [](QChar c) { return c.isSpace() && c != u'\n'; };
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (horizontal(text.at(i)) && horizontal(text.at(i + 1)))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Numbered lists.

struct FoundMarker {
    // A half-open range in UTF-16 positions of the text that is searched; `end` is the first
    // position after the phrase.
    qsizetype start;
    qsizetype end;
    int number;

    qsizetype length() const { return end - start; }
};

// Case-insensitive for the ASCII phrases of the marker tables: no other character lower-cases to one of
// their letters, so this finds exactly what a search in a lower-cased copy would, at the input's positions.
bool matchesPhraseAt(QStringView text, qsizetype at, QStringView phrase) {
    if (at + phrase.size() > text.size())
        return false;
    for (qsizetype i = 0; i < phrase.size(); ++i) {
        char16_t c = text.at(at + i).unicode();
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != phrase.at(i).unicode())
            return false;
    }
    return true;
}

// A marker must open the text or follow white space or one of the listed marks. The hyphen is not
// among them, so "twenty-first," does not start an item.
bool precedesMarker(QStringView text, qsizetype start) {
    if (start == 0)
        return true;
    const QChar before = text.at(start - 1);
    // A character outside the basic plane takes two units, so both halves are joined before the
    // white-space test; the low half alone would not be a real code point.
    if (before.isLowSurrogate() && start >= 2 && text.at(start - 2).isHighSurrogate())
        return TextCharacters::isWhiteSpace(QChar::surrogateToUcs4(text.at(start - 2), before));
    return TextCharacters::isWhiteSpace(before.unicode()) || QStringView(u".!?,;:").contains(before);
}

// The end of the text is accepted here, unlike for ordinals. A letter or digit is refused, which
// is what separates "number 1" from "number 10".
bool followsExplicitMarker(QStringView text, qsizetype end) {
    if (end == text.size())
        return true;
    const QChar after = text.at(end);
    return TextCharacters::isWhiteSpace(after.unicode()) || QStringView(u",.:;").contains(after);
}

// White space is not enough, so "the second time" remains prose while "second, the eggs" starts an
// item.
bool followsOrdinalMarker(QStringView text, qsizetype end) {
    return end < text.size() && (text.at(end) == u',' || text.at(end) == u':');
}

// Scans the whole text once for each table entry and appends to `found`. The hits therefore come
// out in table order rather than text order, and the caller has to sort them.
template <typename Follows>
void findMarkers(QStringView text, const QList<ListMarker>& table, Follows follows, QList<FoundMarker>& found) {
    for (const ListMarker& marker : table) {
        const QStringView phrase(marker.phrase);
        qsizetype at = 0;
        while (at + phrase.size() <= text.size()) {
            if (!matchesPhraseAt(text, at, phrase)) {
                ++at;
                continue;
            }
            const qsizetype end = at + phrase.size();
            if (precedesMarker(text, at) && follows(text, end))
                found.append({at, end, marker.number});
            // The scan resumes after the phrase even when its surroundings ruled it out as a
            // marker.
            at = end;
        }
    }
}

}  // namespace

// Stands in for the idiom from pairBareQuotes() until applyVoiceCommands() is done; without it the
// "unquote" inside the idiom would be turned into a closing mark. The private-use characters at
// both ends keep it apart from dictated words.
QString TranscriptionOutputFilter::idiomPlaceholder() {
    return QStringLiteral("\uE000QUQ\uE000");
}

// ---------------------------------------------------------------------------------------------------
// The filter pass.

QString TranscriptionOutputFilter::filter(const QString& input, const std::optional<QString>& appBundleID) {
    // Output of nothing but punctuation, symbols or white space carries no speech and gives an
    // empty string.
    if (!hasLetterOrNumber(input))
        return {};

    QString text = input;
    // Tag blocks and sound tags go before the silence tests so that these see only what remains:
    // "[music] Um." is reduced to the core "um" and dropped.
    if (const RegexPtr& regex = tagBlockRegex())
        text = regex->replaceAllLiteral(text, QString());
    if (const RegexPtr& regex = bracketArtifactRegex())
        text = regex->replaceAllLiteral(text, QString());

    // The core serves only the tests below; `text` keeps its punctuation. When nothing is left
    // after the removals the core is empty, no test matches, and the later steps return an empty
    // string.
    const QString core = coreOf(text);
    const QString lowerCore = TextCharacters::lowercased(core);
    if (silenceHallucinations().contains(lowerCore)) {
        qCInfo(lcOutputFilter).nospace() << "Silence hallucination detected: '" << privateText(core) << "'";
        return {};
    }
    for (const QString& prefix : hallucinationPrefixes()) {
        if (lowerCore.startsWith(prefix)) {
            qCInfo(lcOutputFilter).nospace() << "Hallucination prefix detected: '" << privateText(core) << "'";
            return {};
        }
    }
    // An echo repeats whole words of the prompt: a short answer such as "On." or "Capital." that merely
    // occurs inside a word of it ("punctuation", "capitalization") is speech and is kept.
    const QString prompt = UserDefaults::standard().string(kPromptKey, SettingsKeys::stringDefault(kPromptKey));
    // The UTF-16 length bounds the character count from above, so only long cores need counting.
    if (!prompt.isEmpty() && !core.isEmpty() &&
        (core.size() <= kMaxPromptEchoCharacters || TextCharacters::characterCount(core) <= kMaxPromptEchoCharacters) &&
        TextCharacters::caseInsensitiveContains(prompt, core, /*wholeWords=*/true)) {
        qCInfo(lcOutputFilter).nospace() << "Prompt echo-back detected: '" << privateText(core) << "'";
        return {};
    }

    // An empty identifier is treated the same as none at all. Filler removal is the only step here
    // that depends on the application.
    const std::optional<QString> application =
        appBundleID && !appBundleID->isEmpty() ? appBundleID : std::optional<QString>();
    if (FillerRemovalPolicy::removesFillers(application))
        text = FillerWordManager::shared().removeFillers(text);

    // Speaker dashes the recognizer puts before a turn, with or without the quote that opens it.
    while (text.startsWith(QStringLiteral("- '")) || text.startsWith(QStringLiteral("- \"")))
        text.remove(0, 3);
    // Dash and space are removed as a pair so that "- - Hi" becomes "Hi"; the loop below would
    // stop at the space after the first dash.
    while (text.startsWith(QStringLiteral("- ")))
        text.remove(0, 2);
    // Takes the remaining dashes and quotes off one at a time. White space left in front is
    // trimmed at the end of the pass.
    while (!text.isEmpty() && QStringView(u"\u2013-'\"").contains(text.at(0)))
        text.remove(0, 1);

    // Must come before the voice commands, or the "... " that a spoken "ellipsis" produces would
    // be removed again.
    text.remove(QStringLiteral("..."));
    // The repeat goes before the phantom. "Done now. Hmm. Hmm." first loses one "Hmm." and then
    // the other, leaving "Done now." In the opposite order three words would remain for the repeat
    // rule, which is too few for it, and one "Hmm." would stay.
    text = removeTrailingRepeat(text);
    text = removeTrailingPhantom(text);

    // Runs ahead of the voice commands, so only marks already in the transcript cause a capital:
    // "stop exclamation point now" becomes "stop! now".
    text = capitalizeAfterSentenceEnd(text);
    // Has to precede joinSpelledLetters(): the hyphens of "j-a-n-e" are the evidence that an
    // address was spelled, and joining the letters first would destroy it.
    text = formatDictatedEmails(text);
    text = joinSpelledLetters(text);
    // Writes the words "open quote", which only the next step turns into a mark.
    text = pairBareQuotes(text);
    text = applyVoiceCommands(text);
    // Only now, with the quote commands applied, can the idiom return as words without being
    // converted.
    text.replace(idiomPlaceholder(), QStringLiteral("quote-unquote"));
    text = applyEmojiCommands(text);

    // Removals can leave two spaces side by side, as "so [music] yes" does. The plain scan avoids
    // running the pattern on text that has no such run.
    if (const RegexPtr& regex = horizontalSpaceRunRegex(); regex && hasHorizontalSpaceRun(text))
        text = regex->replaceAllLiteral(text, QStringLiteral(" "));
    // Also takes off line breaks, so a "new line" spoken as the last words has no effect on the
    // result. The space that an emoji replacement puts in front disappears here when the emoji
    // opens the text.
    text = TextCharacters::trimmedWhiteSpace(text);

    if (text != input)
        qCInfo(lcOutputFilter).nospace() << "Output filter result: " << privateText(text);
    return text;
}

QString TranscriptionOutputFilter::removeTrailingRepeat(const QString& text) {
    const QStringList words = TextCharacters::splitAtWhiteSpace(text);
    const qsizetype n = words.size();
    // Texts of up to three words are kept, so a deliberate "no, no, no" survives.
    if (n <= 3)
        return text;
    // Both copies must fit into the text, so four or five words allow groups of up to two, and six
    // or more allow three.
    const qsizetype longestGroup = std::min(n / 2, kMaxRepeatGroup);
    for (qsizetype group = 1; group <= longestGroup; ++group) {
        bool repeated = true;
        // Compares the last group with the one before it, word by word. With six words and a group
        // of two, words[4] is compared with words[2] and words[5] with words[3].
        for (qsizetype i = 0; i < group && repeated; ++i)
            repeated = comparableWord(words[n - group + i]) == comparableWord(words[n - 2 * group + i]);
        // The first copy stays, with its own punctuation and capitals. Joining by single spaces
        // flattens line breaks and space runs, but only when a repeat was found; otherwise the
        // text is returned unchanged.
        if (repeated)
            return words.first(n - group).join(QLatin1Char(' '));
    }
    return text;
}

QString TranscriptionOutputFilter::removeTrailingPhantom(const QString& text) {
    const QString trimmed = TextCharacters::trimmedWhiteSpace(text);
    if (!TextCharacters::hasAtLeastCharacters(trimmed, kMinPhantomTextCharacters))
        return text;
    const QStringList words = TextCharacters::splitAtWhiteSpace(trimmed);
    if (words.size() < kMinPhantomWords)
        return text;
    const QString last = TextCharacters::trimmedPunctuation(TextCharacters::lowercased(words.last()));
    if (!trailingPhantomWords().contains(last) || !endsWithSentenceMark(words.at(words.size() - 2)))
        return text;
    qCInfo(lcOutputFilter).nospace() << "Stripped trailing phantom: '" << privateText(words.last())
                                     << "' from end of transcription";
    return words.first(words.size() - 1).join(QLatin1Char(' '));
}

// ---------------------------------------------------------------------------------------------------
// Conversions.

QString TranscriptionOutputFilter::capitalizeAfterSentenceEnd(const QString& text) {
    // Without one of the three marks nothing can change, so the text need not be split into
    // characters.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('!')) && !text.contains(QLatin1Char('?')))
        return text;
    const QList<qsizetype> bounds = TextCharacters::characterBoundaries(text);
    const qsizetype count = bounds.size() - 1;
    QList<qsizetype> toUpper;
    for (qsizetype k = 0; k < count; ++k) {
        const QStringView c = characterAt(text, bounds, k);
        if (c != u"." && c != u"!" && c != u"?")
            continue;
        qsizetype next = k + 1;
        while (next < count && TextCharacters::isWhiteSpaceCharacter(characterAt(text, bounds, next)))
            ++next;
        // At least one white-space character must follow the mark, which leaves "example.com" and
        // "3.5" alone. In "ok. so" the mark is character 2 and `next` is 4, giving "ok. So". In a
        // run such as "?!" only the last mark is followed by white space.
        if (next > k + 1 && next < count && TextCharacters::isLowercaseCharacter(characterAt(text, bounds, next)))
            toUpper.append(next);
        // The white space skipped here cannot hold another mark.
        k = next - 1;
    }
    return upperCasedAt(text, bounds, toUpper);
}

QString TranscriptionOutputFilter::formatDictatedEmails(const QString& text) {
    const RegexPtr& regex = emailRegex();
    const std::vector<qsizetype> ats = spacedAts(text);
    if (!regex || ats.empty())
        return text;
    // An address runs from its local part through "at" on: only the stretch of address characters before
    // each spaced "at" can hold the start of one.
    const QList<Regex::Match> matches = regex->allMatchesAnchored(text, ats, isAddressLeadIn);
    QString result = text;
    // The matches hold positions in the original text. Going from the last to the first keeps them
    // valid in `result`, since a replacement moves only what comes after it.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const QString local = match->captured(result, 1);
        const QString domain = match->captured(result, 2);

        // Counted in characters rather than UTF-16 units, and stopping at the start of the text
        // when fewer than 40 come before the match.
        const qsizetype windowStart =
            TextCharacters::previousCharacterStart(result, match->start, kEmailCueWindowCharacters);
        const QString window = result.mid(windowStart, match->start - windowStart);

        const bool cued = emailCueRegex() && emailCueRegex()->contains(window);
        const bool spelled = spelledStartRegex() && spelledStartRegex()->contains(local);
        const bool written = writtenLocalPartRegex() && writtenLocalPartRegex()->contains(local);
        // Without evidence the words may name a place, as in "meet jane at example dot com", so
        // they stay as spoken. One kind of evidence is enough.
        if (!cued && !spelled && !written)
            continue;
        result.replace(match->start, match->length,
                       normalizeEmailPart(local) + QLatin1Char('@') + normalizeEmailPart(domain));
    }
    return result;
}

QString TranscriptionOutputFilter::normalizeEmailPart(const QString& part) {
    // Each piece between written dots is handled by itself, so a spelled name in one piece does
    // not cost another piece its hyphens: "j-a-n-e.doe-smith" becomes "jane.doe-smith".
    QStringList segments = TextCharacters::lowercased(part).split(QLatin1Char('.'));
    for (QString& segment : segments) {
        const QStringList pieces = segment.split(QLatin1Char('-'));
        const bool spelled = std::any_of(pieces.cbegin(), pieces.cend(), [](const QString& piece) {
            return TextCharacters::characterCount(piece) == 1;
        });
        // One single-character piece is enough to treat the hyphens as spelling: "j-a-n-e" becomes
        // "jane", while "mary-ann" has no such piece and keeps its hyphen.
        if (pieces.size() >= 2 && spelled)
            segment = pieces.join(QString());
    }
    QString result = segments.join(QLatin1Char('.'));
    // Spoken separators are converted after the spelling is joined. A hyphen that was said aloud,
    // as in "a hyphen b", would otherwise be taken for spelling and lost.
    if (const RegexPtr& regex = spokenHyphenRegex())
        result = regex->replaceAllLiteral(result, QStringLiteral("-"));
    if (const RegexPtr& regex = spokenDotRegex())
        result = regex->replaceAllLiteral(result, QStringLiteral("."));
    if (const RegexPtr& regex = spokenUnderscoreRegex())
        result = regex->replaceAllLiteral(result, QStringLiteral("_"));
    return result;
}

QString TranscriptionOutputFilter::joinSpelledLetters(const QString& text) {
    // Drops the hyphens and keeps the case of the letters, so "A-B-C" becomes "ABC". Text without
    // a hyphen cannot match and is returned at once.
    const RegexPtr& regex = spelledRunRegex();
    if (!regex || !text.contains(QLatin1Char('-')))
        return text;
    return regex->replaceAll(
        text, [&text](const Regex::Match& match) { return match.captured(text).remove(QLatin1Char('-')); });
}

QString TranscriptionOutputFilter::pairBareQuotes(const QString& text) {
    // Both patterns hold the word "quote".
    if (!mayContainCaseless(text, u"quote"))
        return text;
    // The idiom is replaced first; otherwise its "quote" would look like an opening one with an
    // "unquote" after it.
    QString result = text;
    if (const RegexPtr& regex = quoteIdiomRegex())
        result = regex->replaceAllLiteral(result, idiomPlaceholder());
    const RegexPtr& bare = bareQuoteRegex();
    const RegexPtr& closing = closingQuoteRegex();
    const RegexPtr& marked = markedQuoteRegex();
    if (!bare || !closing || !marked)
        return result;

    // The positions belong to `result` as it is now, and "open quote" is longer than "quote".
    // Working from the last match back keeps the earlier positions valid.
    const QList<Regex::Match> matches = bare->allMatches(result);
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        // Only the end of the text before the word can complete "open quote" and its like: the run of
        // commas and white space right before it, the longest marker word and one character of context
        // for the word boundary (two units when that character is outside the basic plane).
        qsizetype runStart = match->start;
        // In "please open quote" the match starts at 12 and the run at 11, so the window begins at
        // 4 and holds "se open ", enough to recognize "open" as a whole word.
        while (runStart > 0 && (result.at(runStart - 1) == u',' || result.at(runStart - 1).isSpace()))
            --runStart;
        constexpr qsizetype kLongestMarkerWord = 5;
        const qsizetype windowStart = std::max<qsizetype>(0, runStart - kLongestMarkerWord - 2);
        const QString before =
            TextCharacters::lowercased(QStringView(result).mid(windowStart, match->start - windowStart));
        // This "quote" is already part of a spoken command and is left to applyVoiceCommands().
        if (marked->contains(before))
            continue;
        // A closing phrase must come later in the text. "he said quote hello unquote" gains an
        // "open quote", while the noun in "send me a quote" stays.
        if (closing->contains(result.mid(match->end())))
            result.replace(match->start, match->length, QStringLiteral("open quote"));
    }
    return result;
}

QString TranscriptionOutputFilter::applyVoiceCommands(const QString& text) {
    QString result = text;
    CaselessWordCheck check(result);
    // Each phrase is replaced throughout the text before the next one is tried, and the matches
    // are searched anew in the changed text, so positions are not carried over from one phrase to
    // the next.
    for (const VoiceCommand& command : voiceCommands()) {
        for (const QString& phrase : command.phrases) {
            if (!check.mayMatch(phrase))
                continue;
            // Takes in one comma or semicolon and the white space on either side, since a
            // recognizer often puts pauses around a command: "milk, new line, eggs" becomes "milk"
            // and "eggs" with just a line feed between them. The word boundaries keep "newlines"
            // from matching.
            const RegexPtr regex = Regex::cached(QStringLiteral("(?i)[,;]?\\s*\\b") + spokenWordsPattern(phrase) +
                                                 QStringLiteral("\\b[,;]?\\s*"));
            if (!regex)
                continue;
            if (const QList<Regex::Match> matches = commandMatches(*regex, result, phrase); !matches.isEmpty()) {
                result =
                    Regex::replaced(result, matches, [&command](const Regex::Match&) { return command.replacement; });
                check.update(result);
            }
        }
    }

    // Capitalizes the first letter of every line after the first, including lines that were
    // already broken in the input.
    if (result.contains(QLatin1Char('\n'))) {
        const QList<qsizetype> bounds = TextCharacters::characterBoundaries(result);
        const qsizetype count = bounds.size() - 1;
        QList<qsizetype> toUpper;
        for (qsizetype k = 0; k < count; ++k) {
            if (characterAt(result, bounds, k) != u"\n")
                continue;
            // Skips spaces, tabs and the hyphen of a bullet, so "- milk" becomes "- Milk". Of two
            // line feeds in a row the first finds no letter behind it and the second does the
            // work.
            qsizetype next = k + 1;
            while (next < count) {
                const QStringView c = characterAt(result, bounds, next);
                if (c != u" " && c != u"-" && c != u"\t")
                    break;
                ++next;
            }
            if (next < count && TextCharacters::isLowercaseCharacter(characterAt(result, bounds, next)))
                toUpper.append(next);
        }
        result = upperCasedAt(result, bounds, toUpper);
    }

    // The closing command does not take in a period, so "quote hello unquote." arrives here with
    // the mark, a space and the period at its end. The swap drops the space and leaves the period
    // inside the quotation.
    if (const RegexPtr& regex = quotePunctuationRegex(); regex && result.contains(QLatin1Char('"'))) {
        const QString subject = result;
        result = regex->replaceAll(
            subject, [&subject](const Regex::Match& match) { return match.captured(subject, 1) + QLatin1Char('"'); });
    }
    return result;
}

QString TranscriptionOutputFilter::applyEmojiCommands(const QString& text) {
    // Each pattern requires the word "emoji", so text without it is returned before the long table
    // is walked.
    if (!text.contains(QStringLiteral("emoji"), Qt::CaseInsensitive))
        return text;
    QString result = text;
    CaselessWordCheck check(result);
    for (const EmojiCommand& command : emojiCommands()) {
        if (!check.mayMatch(command.phrase))
            continue;
        // A comma may stand between the name and "emoji", as in "fire, emoji". Unlike a voice
        // command, the pattern takes in nothing after the last word, so following punctuation and
        // spacing stay.
        const RegexPtr regex = Regex::cached(QStringLiteral("(?i)\\s*\\b") + spokenWordsPattern(command.phrase) +
                                             QStringLiteral("[,\\s]+emoji\\b"));
        if (!regex)
            continue;
        if (const QList<Regex::Match> matches = commandMatches(*regex, result, command.phrase); !matches.isEmpty()) {
            // The pattern swallows the white space in front of the name, so the replacement
            // supplies one space to separate the emoji from the word before it.
            const QString emoji = QLatin1Char(' ') + command.emoji;
            result = Regex::replaced(result, matches, [&emoji](const Regex::Match&) { return emoji; });
            check.update(result);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Numbered lists.

QString TranscriptionOutputFilter::formatNumberedList(const QString& text) {
    // Rewrites the text as a list: "Buy number one milk number two eggs" becomes the lines "Buy",
    // "1. Milk." and "2. Eggs." A text that does not qualify is returned unchanged.
    QList<FoundMarker> markers;
    findMarkers(text, explicitMarkers(), followsExplicitMarker, markers);
    findMarkers(text, ordinalMarkers(), followsOrdinalMarker, markers);
    if (markers.size() < 2)
        return text;

    // The hits are in table order, explicit ones ahead of ordinals, but both the comparison of
    // neighbours and the slicing below need them in text order.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const FoundMarker& a, const FoundMarker& b) { return a.start < b.start; });
    // One neighbouring pair that rises by exactly one is enough to accept the text as a list.
    // "first, ... third, ..." has no such pair and stays prose.
    bool ascending = false;
    for (qsizetype i = 0; i + 1 < markers.size() && !ascending; ++i)
        ascending = markers[i + 1].number == markers[i].number + 1;
    if (!ascending)
        return text;

    // Holds ranges in text order that do not overlap. A marker that begins inside the last kept
    // one replaces it only if it is longer; one that begins exactly at its end is kept as well.
    QList<FoundMarker> kept;
    for (const FoundMarker& marker : std::as_const(markers)) {
        if (kept.isEmpty() || marker.start >= kept.last().end)
            kept.append(marker);
        else if (marker.length() > kept.last().length())
            kept.last() = marker;
    }

    QString result;
    // Whatever comes before the first marker stays as a line of its own above the list.
    const QString preamble = TextCharacters::trimmedWhiteSpace(QStringView(text).first(kept.first().start));
    if (!preamble.isEmpty())
        result = preamble + QLatin1Char('\n');

    for (qsizetype i = 0; i < kept.size(); ++i) {
        // An item runs from its marker to the next one or to the end of the text. The separators
        // after the marker are skipped, so "number one: milk" does not begin with a colon.
        qsizetype start = kept[i].end;
        while (start < text.size() && QStringView(u",.:; ").contains(text.at(start)))
            ++start;
        qsizetype end = text.size();
        if (i + 1 < kept.size()) {
            end = kept[i + 1].start;
            while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
                --end;
        }
        // A marker with nothing behind it gives no line. The others keep the number that was
        // spoken, so the list is not renumbered to close the gap.
        if (start >= end)
            continue;

        QString item = TextCharacters::trimmedWhiteSpace(QStringView(text).mid(start, end - start));
        if (!item.isEmpty()) {
            // Takes the whole first character, accents included, because upper-casing part of it
            // could separate a letter from its mark.
            const qsizetype firstEnd = TextCharacters::nextCharacterEnd(item, 0);
            if (TextCharacters::isLowercaseCharacter(QStringView(item).first(firstEnd)))
                item.replace(0, firstEnd, TextCharacters::uppercased(QStringView(item).first(firstEnd)));
            const qsizetype lastStart = TextCharacters::previousCharacterStart(item, item.size());
            // An item that already ends in a sentence mark keeps it; any other gets a period.
            const QStringView last = QStringView(item).mid(lastStart);
            if (last != u"." && last != u"!" && last != u"?")
                item.append(QLatin1Char('.'));
        }
        // A preamble already brings its line feed, and the first item without a preamble needs
        // none, so one is added only between items.
        if (!result.isEmpty() && !result.endsWith(QLatin1Char('\n')))
            result.append(QLatin1Char('\n'));
        result.append(QString::number(kept[i].number) + QStringLiteral(". ") + item);
    }
    return result;
}
