// Spoken enumerations as numbered lines.
#include "cleanup/TranscriptionOutputFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ListCase {
    const char16_t* input;
    const char16_t* expected;
};

// Texts are compared as UTF-8 strings so that a failure prints them readably, and a failing case
// does not stop those after it.
void expectFormatted(const std::vector<ListCase>& cases) {
    for (const ListCase& c : cases) {
        const QString input = QString::fromUtf16(c.input);
        EXPECT_EQ(TranscriptionOutputFilter::formatNumberedList(input).toStdString(),
                  QString::fromUtf16(c.expected).toStdString())
            << "input: " << input.toStdString();
    }
}

}  // namespace

TEST(NumberedList, SpokenMarkersBecomeNumberedLines) {
    // The text before the first marker becomes a line of its own. A comma or colon after a marker
    // is dropped, the item gets a capital, and a full stop is added unless it already ends in a
    // mark, as "bake!" does. Counting need not begin at one: nine followed by ten is a list.
    expectFormatted({
        {u"Shopping list number one eggs number two milk number three bread",
         u"Shopping list\n1. Eggs.\n2. Milk.\n3. Bread."},
        {u"First, wake up. Second, brush teeth.", u"1. Wake up.\n2. Brush teeth."},
        {u"Number 1 apples number 2 pears", u"1. Apples.\n2. Pears."},
        {u"NUMBER ONE eggs Number Two milk", u"1. Eggs.\n2. Milk."},
        {u"Steps: firstly: mix. secondly, bake!", u"Steps:\n1. Mix.\n2. Bake!"},
        {u"Plan. Number nine, sleep number ten: eat?", u"Plan.\n9. Sleep.\n10. Eat?"},
        {u"number one eggs, milk and so on number two bread", u"1. Eggs, milk and so on.\n2. Bread."},
        {u"  Intro  \n number one a \t number two b", u"Intro\n1. A.\n2. B."},
        {u"number 9 x number 10 y", u"9. X.\n10. Y."},
    });
}

TEST(NumberedList, TextsWithoutAListComeBackUnchanged) {
    // A list needs a number followed by the next one, so one and three do not make one, nor does
    // ten said twice. Markers must be whole words, which rules out "renumber one" and "number
    // onex".
    expectFormatted({
        {u"I came first and second", u"I came first and second"},
        {u"number one apples and number three pears", u"number one apples and number three pears"},
        {u"number ten is plenty, number 10", u"number ten is plenty, number 10"},
        {u"Only number one here", u"Only number one here"},
        {u"first, eggs and second", u"first, eggs and second"},            // an ordinal at the end never counts
        {u"first, eggs and second milk", u"first, eggs and second milk"},  // nor one followed by a space
        {u"renumber one x renumber two y", u"renumber one x renumber two y"},
        {u"number onex number two y", u"number onex number two y"},
        {u"number 1 x number 20 y", u"number 1 x number 20 y"},
        {u"", u""},
    });
}

TEST(NumberedList, NumbersAreTheSpokenOnesAndOneAscendingPairIsEnough) {
    // One step up by one is enough to accept all the markers: in 2, 1, 2 it is the last pair, in
    // 3, 4, 8 the first. Lines keep the spoken order and numbers; nothing is sorted or renumbered.
    expectFormatted({
        {u"number two x number one y number two z", u"2. X.\n1. Y.\n2. Z."},
        {u"number three a number four b number eight c", u"3. A.\n4. B.\n8. C."},
    });
}

TEST(NumberedList, EmptyItems) {
    // A marker with no text still counts towards the pair, but its line is dropped, also when only
    // a comma follows it. A line break after the marker is the exception: "1. " then stays as an
    // empty item.
    expectFormatted({
        {u"number one number two milk", u"2. Milk."},
        {u"number one\nnumber two milk", u"1. \n2. Milk."},
        {u"Intro number one eggs number two", u"Intro\n1. Eggs."},
        {u"number one, number two, milk", u"2. Milk."},
    });
}

TEST(NumberedList, UnicodeItemsAndPositions) {
    expectFormatted({
        {u"Liste number one \u00E4pfel number two Br\u00F6tchen", u"Liste\n1. \u00C4pfel.\n2. Br\u00F6tchen."},
        {u"number one e\u0301clairs number two \u00DFahne", u"1. E\u0301clairs.\n2. SSahne."},
        {u"\u6E05\u5355 number one \u82F9\u679C number two \u725B\u5976\u3002",
         u"\u6E05\u5355\n1. \u82F9\u679C.\n2. \u725B\u5976\u3002."},
        {u"number one \U0001F34E number two \U0001F95B!", u"1. \U0001F34E.\n2. \U0001F95B!"},
        // Lower-casing "\u0130" gives two code points; the items are still cut at the right places.
        {u"\u0130stanbul \u0130zmir number one eggs number two milk", u"\u0130stanbul \u0130zmir\n1. Eggs.\n2. Milk."},
        // A marker glued to a combining accent is a different word.
        {u"number one\u0301 x number two y", u"number one\u0301 x number two y"},
        {u"caf\u00E9\u00A0number one a\u00A0number two b", u"caf\u00E9\n1. A.\n2. B."},
    });
}
