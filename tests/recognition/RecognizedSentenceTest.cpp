/*
 * Runs a table of raw word strings through the sentence shaper and compares each result exactly.
 * The rows cover raising the first letter and a lone "i", trimming spaces, and adding a full stop
 * only where no end mark is present.
 */
#include "recognition/RecognizedSentence.h"

#include "RecognitionTestSupport.h"

#include <gtest/gtest.h>

// System Speech's words shaped as the system recogniser returns them: a cased sentence with its full stop.

namespace {

TEST(RecognizedSentenceTest, WordsBecomeASentence) {
    // Contractions such as "i'll" are raised, yet "i's" and "ii" stay as they are. A closing quote
    // is no end mark, so the stop follows it.
    const struct {
        const char* words;
        const char* sentence;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"hello", "Hello."},
        {"i", "I."},
        {"i'm here", "I'm here."},
        {"thanks i will call you tomorrow", "Thanks I will call you tomorrow."},
        {"on friday morning", "On friday morning."},
        {"yes i'll i've i'd and i", "Yes I'll I've I'd and I."},
        {"i\u2019m sure", "I\u2019m sure."},
        {"is it here?", "Is it here?"},
        {"wait!", "Wait!"},
        {"so\u2026", "So\u2026"},
        {"done.", "Done."},
        {"hi the wifi is down in italy", "Hi the wifi is down in italy."},
        {"it's mine is it", "It's mine is it."},
        {"two i's and ii", "Two i's and ii."},
        {"3 apples", "3 apples."},
        {"call me at 5", "Call me at 5."},
        {"  padded words  ", "Padded words."},
        {"\u00e9t\u00e9 arrive", "\u00c9t\u00e9 arrive."},
        {"he said \"stop\"", "He said \"stop\"."},
        {"Already Cased.", "Already Cased."},
    };
    for (const auto& c : cases) {
        // Both sides are decoded as UTF-8 because some rows hold accented letters and curly
        // apostrophes.
        EXPECT_EQ(RecognizedSentence::fromWords(QString::fromUtf8(c.words)), QString::fromUtf8(c.sentence))
            << "words: \"" << c.words << "\"";
    }
}

}  // namespace
