// What counts as one character for the cleanup, the correction tracker, smart insert and the history's
// counts: a user-perceived character, however many code points or UTF-16 units it takes.
#include "cleanup/TextCharacters.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCharacters, CharactersAreWhatAReaderSeesAsOne) {
    struct Case {
        const char* name;
        QString text;
        QStringList characters;
    };
    const Case cases[] = {
        {"empty", QString(), {}},
        {"ascii", QStringLiteral("ab c"), {"a", "b", " ", "c"}},
        {"combining accent", QStringLiteral("e\u0301x"), {QStringLiteral("e\u0301"), "x"}},
        {"surrogate pair", QStringLiteral("a😀b"), {"a", QStringLiteral("😀"), "b"}},
        {"skin tone", QStringLiteral("👍🏽!"), {QStringLiteral("👍🏽"), "!"}},
        {"family", QStringLiteral("👩‍👩‍👧"), {QStringLiteral("👩‍👩‍👧")}},
        {"flags", QStringLiteral("🇩🇪🇫🇷"), {QStringLiteral("🇩🇪"), QStringLiteral("🇫🇷")}},
        {"line break", QStringLiteral("a\r\nb"), {"a", QStringLiteral("\r\n"), "b"}},
        {"hangul jamo", QStringLiteral("\u1100\u1161\u11A8"), {QStringLiteral("\u1100\u1161\u11A8")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextCharacters::characters(c.text), c.characters);
        EXPECT_EQ(TextCharacters::characterCount(c.text), c.characters.size());
        EXPECT_EQ(TextCharacters::characters(c.text).join(QString()), c.text);
    }
}

}  // namespace
