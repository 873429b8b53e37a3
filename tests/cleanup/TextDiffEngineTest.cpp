/*
 * Checks how an edited text is compared word by word with its original and sorted into one of
 * three outcomes: identical, complex, or a list of word substitutions with their positions. Each
 * test hands a table of cases to expectDiffs, which converts the UTF-8 literals, runs
 * TextDiffEngine::diff and compares the result with the expected one. The tables approach the
 * limits from both sides, with cases that just pass and cases that just fail, so a shifted
 * threshold shows up as a failing row.
 */
#include "cleanup/TextDiffEngine.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of DiffResult; inside the unnamed namespace below it would not be found and a failure would
// print less readable output.
void PrintTo(const DiffResult& result, std::ostream* out) {
    switch (result.kind) {
    case DiffResult::Kind::identical:
        *out << "identical";
        return;
    case DiffResult::Kind::complex:
        *out << "complex";
        return;
    case DiffResult::Kind::substitutions:
        *out << "substitutions";
        for (const WordDiff& diff : result.substitutions) {
            *out << " (" << diff.originalWord.toStdString() << " -> " << diff.replacementWord.toStdString() << " @"
                 << diff.position << ")";
        }
        return;
    }
}

namespace {

struct DiffCase {
    const char* why;
    const char* original;
    const char* edited;
    DiffResult expected;
};

// The position is the zero-based index of the word, so "cubernetes" in "deploy to cubernetes" is
// at 2. The call u8(original) is a plain function call; u8 acts as a literal prefix only directly
// before a quote.
WordDiff sub(const char* original, const char* replacement, qsizetype position) {
    return WordDiff{u8(original), u8(replacement), position};
}

const DiffResult identical = DiffResult::identical();
const DiffResult complex = DiffResult::complex();

void expectDiffs(const std::vector<DiffCase>& cases) {
    for (const DiffCase& c : cases) {
        EXPECT_EQ(TextDiffEngine::diff(u8(c.original), u8(c.edited)), c.expected)
            << c.why << ": \"" << c.original << "\" -> \"" << c.edited << "\"";
    }
}

// An identical result does not mean equal texts, just that no word pair is worth reporting. "teh"
// and "the" differ in two of three characters, which is more than the 0.4 accepted further down,
// so the pair is dropped.
TEST(TextDiffEngine, NothingToLearn) {
    expectDiffs({
        {"two empty texts", "", "", identical},
        {"the same words", "hello world", "hello world", identical},
        {"only the whitespace between words differs", " hello  world ", "hello\nworld\t", identical},
        {"no-break space and line separator split words too", "hello\u00a0world\u2028again", "hello world again",
         identical},
        {"only letter case differs", "hello world", "Hello World", identical},
        {"a correction that resembles too little", "send teh file", "send the file", identical},
        {"an unrelated word", "the cat sat", "the dog sat", identical},
        {"canonically equivalent spellings", "un caf\u00e9", "un cafe\u0301", identical},
        {"canonically equivalent after lower-casing", "un CAF\u00c9", "un cafe\u0301", identical},
    });
}

// One substitution may pass even in a two-word text, but several are limited by the word count.
// Two in six words (0.33) and four in ten (0.4) are too many, while the next test accepts two in
// seven (0.29) and three in ten (0.3).
TEST(TextDiffEngine, EditsThatAreNotInPlaceWordSubstitutionsAreComplex) {
    expectDiffs({
        {"a one-word text that changed", "teh", "the", complex},
        {"a word inserted", "deploy to kubernetes", "deploy it to kubernetes", complex},
        {"a word deleted", "deploy it to kubernetes", "deploy to kubernetes", complex},
        {"everything deleted", "hello there", "", complex},
        {"text where there was none", "", "hello", complex},
        {"fewer than half of the words kept", "one two three four", "uno dos tres four", complex},
        {"two resembling substitutions in six words", "please deploy the cubernetes clustr now",
         "please deploy the kubernetes cluster now", complex},
        {"four substitutions in ten words", "a1 a2 a3 a4 a5 a6 color recieve Jon cubernetes",
         "a1 a2 a3 a4 a5 a6 colour receive John kubernetes", complex},
    });
}

// Several kinds of likeness are enough here: a small edit distance, a shared prefix, or one word
// containing the other. For "abcde" and "xbcdy" two of five characters differ, which is exactly
// 0.4 and still accepted.
TEST(TextDiffEngine, ResemblingReplacementsAreSubstitutions) {
    expectDiffs({
        {"edit distance 1 of 10", "deploy to cubernetes", "deploy to kubernetes",
         DiffResult::withSubstitutions({sub("cubernetes", "kubernetes", 2)})},
        {"punctuation stays attached", "call me.", "call me!", DiffResult::withSubstitutions({sub("me.", "me!", 1)})},
        {"words are reported as written", "Hello Wrold", "hello World",
         DiffResult::withSubstitutions({sub("Wrold", "World", 1)})},
        {"half the words kept is enough; containment", "alpha beta", "alpha Betas",
         DiffResult::withSubstitutions({sub("beta", "Betas", 1)})},
        {"a shared prefix of three characters", "my color", "my colour",
         DiffResult::withSubstitutions({sub("color", "colour", 1)})},
        {"edit distance of exactly 0.4", "say abcde", "say xbcdy",
         DiffResult::withSubstitutions({sub("abcde", "xbcdy", 1)})},
        {"two substitutions in seven words, in position order", "please deploy the cubernetes clustr right now",
         "please deploy the kubernetes cluster right now",
         DiffResult::withSubstitutions({sub("cubernetes", "kubernetes", 3), sub("clustr", "cluster", 4)})},
        {"three substitutions in ten words", "a1 a2 a3 a4 a5 a6 a7 color recieve Jon",
         "a1 a2 a3 a4 a5 a6 a7 colour receive John",
         DiffResult::withSubstitutions(
             {sub("color", "colour", 7), sub("recieve", "receive", 8), sub("Jon", "John", 9)})},
        {"dropped positions do not count against the limit", "the cat sat on cubernetes", "the dog sat on kubernetes",
         DiffResult::withSubstitutions({sub("cubernetes", "kubernetes", 4)})},
    });
}

// Lengths, prefixes and distances count user-perceived characters, not UTF-16 units or code points.
TEST(TextDiffEngine, CharactersAreGraphemeClusters) {
    // With combining marks, "résumé" is six characters of which two differ from "resume", a
    // distance of one third and so below 0.4.
    expectDiffs({
        // 👍🏽 is one character of four UTF-16 units: the shared prefix is one character, and two of the
        // three characters differ, so nothing resembles.
        {"emoji with a skin tone", "ok \U0001F44D\U0001F3FDab", "ok \U0001F44D\U0001F3FDcd", identical},
        // One flag replaced by another is one character out of three (a third), not two code points
        // out of four.
        {"flags", "go ab\U0001F1E9\U0001F1EA", "go ab\U0001F1EB\U0001F1F7",
         DiffResult::withSubstitutions({sub("ab\U0001F1E9\U0001F1EA", "ab\U0001F1EB\U0001F1F7", 1)})},
        {"accents typed with combining marks", "mon re\u0301sume\u0301", "mon resume",
         DiffResult::withSubstitutions({sub("re\u0301sume\u0301", "resume", 1)})},
    });
}

}  // namespace
