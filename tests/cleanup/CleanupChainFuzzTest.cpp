#include "cleanup/CleanupChain.h"
#include "support/IsolatedSettings.h"

#include "cleanup/FillerRemovalPolicy.h"
#include "cleanup/WordReplacement.h"
#include "cleanup/WordReplacementService.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "recognition/WhisperTextFormatter.h"
#include "support/MemoryStore.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

// Seeded random dictations built from the pieces that are hardest on the cleanup rules, run through the
// whole chain with a dictionary of a few hundred rules: nothing may crash, hang or blow the text up.
//
// The length bound. Before the dictionary, no step grows the text by more than a few characters per
// sentence: the filter removes or shortens what it rewrites (tags, fillers, spoken punctuation, emoji
// names, addresses), except that upper-casing after a sentence end can turn one character into two or
// three ("ß" → "SS"); spoken numbers are never longer as digits; the formatter and the list formatter
// add a line break or "N. " per paragraph or item, each of which needs several words of input. So the
// text reaching the dictionary is well within 2 × input + 32. The fuzz dictionary is built so its rules
// cannot feed each other: triggers use only the letters a–m (plus CJK and pattern characters), while
// replacements use only n–z, "-" and "!" and never start or end with a space, so no replacement can be
// (part of) a later match, every character of the text is replaced at most once, and no replacement is
// longer than twice its shortest trigger. Hence output ≤ 2 × (2 × input + 32) = 4 × input + 64.

using namespace Qt::StringLiterals;

namespace {

using Random = std::mt19937;

qsizetype uniform(Random& random, qsizetype low, qsizetype high) {
    return static_cast<qsizetype>(std::uniform_int_distribution<long long>(low, high)(random));
}

QString randomWord(Random& random, char16_t first, char16_t last, qsizetype minLength, qsizetype maxLength) {
    QString word;
    const qsizetype length = uniform(random, minLength, maxLength);
    for (qsizetype i = 0; i < length; ++i)
        word.append(QChar(static_cast<char16_t>(uniform(random, first, last))));
    return word;
}

// The shortest trigger of a rule is `minVariant` long; its replacement is at most twice that.
QString randomReplacement(Random& random, qsizetype minVariant) {
    const qsizetype budget = std::max<qsizetype>(1, 2 * minVariant);
    QString text = randomWord(random, u'n', u'z', 1, std::min<qsizetype>(budget, 6));
    while (text.size() + 2 <= budget && uniform(random, 0, 2) == 0) {
        const QChar separator = QStringView(u" -!").at(uniform(random, 0, 2));
        text += separator + randomWord(random, u'n', u'z', 1, std::min<qsizetype>(budget - text.size() - 1, 6));
    }
    return text;
}

struct FuzzRule {
    QString original;
    QString replacement;
};

QList<FuzzRule> fuzzDictionary(Random& random) {
    QList<FuzzRule> rules;
    // Triggers that also stand in the vocabulary below, or that are awkward as patterns.
    const QStringList fixed = {u"hm"_s,  u"i"_s,     u"a"_s,       u"big deal"_s,     u"c++"_s,
                               u"a.b"_s, u"(?i)"_s,  u"\\E"_s,     u"[a-m]*"_s,       u"$5"_s,
                               u"21"_s,  u"l'egg"_s, u"e\u0301"_s, u"\u6771\u4EAC"_s, u"\u65E5\u672C"_s};
    for (const QString& trigger : fixed)
        rules.append({trigger, randomReplacement(random, trigger.size())});
    while (rules.size() < 300) {
        QStringList variants;
        const qsizetype count = uniform(random, 1, 3);
        qsizetype shortest = 1000;
        for (qsizetype v = 0; v < count; ++v) {
            QString variant = randomWord(random, u'a', u'm', 1, 8);
            if (uniform(random, 0, 3) == 0)
                variant += u' ' + randomWord(random, u'a', u'm', 1, 6);
            shortest = std::min(shortest, variant.size());
            variants.append(variant);
        }
        rules.append({variants.join(QStringLiteral(", ")), randomReplacement(random, shortest)});
    }
    return rules;
}

const QStringList& vocabulary() {
    static const QStringList pieces = [] {
        QStringList list = {
            // fillers
            u"um"_s,
            u"Uh,"_s,
            u", um,"_s,
            u"hmm."_s,
            u"mm"_s,
            u"uhhh"_s,
            // spoken numbers, huge ones included
            u"twenty five"_s,
            u"one million two hundred thousand"_s,
            u"nine hundred hundred hundred trillion"_s,
            u"ninety hundred hundred hundred hundred trillion"_s,
            u"two thousand and five"_s,
            u"and"_s,
            u"march twenty first"_s,
            u"the fifth"_s,
            u"five dollars"_s,
            u"twenty percent"_s,
            u"zero"_s,
            u"hundred"_s,
            u"trillion trillion trillion"_s,
            u"second"_s,
            // voice commands, lists, addresses, emoji names
            u"new line"_s,
            u"new paragraph"_s,
            u"comma"_s,
            u"period"_s,
            u"question mark"_s,
            u"open paren"_s,
            u"close paren"_s,
            u"open quote"_s,
            u"close quote"_s,
            u"quote unquote"_s,
            u"quote"_s,
            u"bullet point"_s,
            u"semicolon"_s,
            u"number one"_s,
            u"number two"_s,
            u"first,"_s,
            u"second,"_s,
            u"john at example dot com"_s,
            u"A-B-C"_s,
            u"thumbs up emoji"_s,
            u"emoji"_s,
            u"ellipsis"_s,
            // brackets, tags, quotes
            u"[music]"_s,
            u"(laughs)"_s,
            u"{"_s,
            u"]"_s,
            u"<b>bold</b>"_s,
            u"<i>"_s,
            u"</x>"_s,
            u"\""_s,
            u"'"_s,
            u"\u201C"_s,
            u"\u201D"_s,
            u"\u00AB"_s,
            u"- '"_s,
            u"\u2013"_s,
            // emoji and combining marks
            u"\U0001F600"_s,
            u"\U0001F44D\U0001F3FD"_s,
            u"\U0001F1E9\U0001F1EA"_s,
            u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s,
            u"e\u0301"_s,
            u"\u0301"_s,
            u"a\u0308\u0308\u0308"_s,
            // other scripts and case mappings that change length
            u"\u6771\u4EAC"_s,
            u"\u3048\u30FC\u3068"_s,
            u"\uD55C\uAD6D\uC5B4"_s,
            u"Stra\u00DFe"_s,
            u"\u00DF"_s,
            u"\uFB01"_s,
            u"\u0130stanbul"_s,
            u"\u00E9t\u00E9"_s,
            u"\u0661\u0662"_s,
            // punctuation and white space runs
            u"..."_s,
            u"?!?!"_s,
            u",,,,"_s,
            u"\u2014"_s,
            u"."_s,
            u"!"_s,
            u"\n"_s,
            u"\n\n"_s,
            u"\t"_s,
            u"  "_s,
            u"\u00A0"_s,
            u"\u2028"_s,
            u"$"_s,
            u"%"_s,
            u"\\"_s,
            // ordinary words
            u"I think"_s,
            u"hello"_s,
            u"so"_s,
            u"the"_s,
            u"big deal"_s,
            u"c++"_s,
            u"l'eggs"_s,
            u"Proper"_s,
        };
        list.append(QString(QChar(0xD800)));  // lone surrogates
        list.append(QString(QChar(0xDFFF)));
        list.append(QString(300, u'a'));  // very long words
        list.append(QString(200, u'x') + QString(200, QChar(0x0301)));
        return list;
    }();
    return pieces;
}

QString randomInput(Random& random, const QList<FuzzRule>& rules) {
    QString text;
    const qsizetype pieces = uniform(random, 1, 16);
    for (qsizetype i = 0; i < pieces; ++i) {
        if (uniform(random, 0, 5) == 0) {
            const QStringList triggers = rules[uniform(random, 0, rules.size() - 1)].original.split(u',');
            text += triggers[uniform(random, 0, triggers.size() - 1)].trimmed();
        } else {
            text += vocabulary()[uniform(random, 0, vocabulary().size() - 1)];
        }
        if (uniform(random, 0, 3) != 0)
            text += u' ';
    }
    return text;
}

// The input as ASCII with \uXXXX escapes, so a failing case can be pasted back into a test.
std::string escaped(const QString& text) {
    std::string out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'\\') {
            out += static_cast<char>(u);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(u));
            out += buffer;
        }
    }
    return out;
}

}  // namespace

TEST(CleanupChainFuzz, RandomDictationsNeverCrashHangOrGrowBeyondTheBound) {
    isolateStandardDefaults();
    // The rules log what they drop, many thousand times here.
    QLoggingCategory::setFilterRules(QStringLiteral("com.quelvox.app.*.info=false\ncom.quelvox.app.*.debug=false"));

    constexpr unsigned kSeed = 20240229;
    constexpr int kIterations = 1500;
    Random random(kSeed);

    const std::unique_ptr<ModelStore> store = openMemoryStore({WordReplacement::schema()});
    ASSERT_TRUE(store);
    const QList<FuzzRule> rules = fuzzDictionary(random);
    for (const FuzzRule& rule : rules)
        store->mainContext().insert(std::make_unique<WordReplacement>(rule.original, rule.replacement));
    ASSERT_TRUE(store->mainContext().save());
    WordReplacementService service;

    bool removeFillers = true;
    FillerRemovalPolicy::setResolver([&removeFillers](const std::optional<QString>&) { return removeFillers; });

    for (int iteration = 0; iteration < kIterations; ++iteration) {
        const QString input = randomInput(random, rules);
        removeFillers = uniform(random, 0, 1) == 1;
        const bool cancel = uniform(random, 0, 19) == 0;

        CleanupChain::Options options;
        options.appBundleID =
            uniform(random, 0, 1) == 1 ? std::optional<QString>(u"org.example.Editor"_s) : std::nullopt;
        options.formattingEnabled = uniform(random, 0, 1) == 1;
        options.paragraphFormatter = WhisperTextFormatter::format;
        options.dictionary = &store->mainContext();
        options.replacements = &service;
        options.isRetry = uniform(random, 0, 3) == 0;
        options.isCancelled = [cancel] { return cancel; };

        const auto output = CleanupChain::run(input, options);

        if (cancel) {
            EXPECT_FALSE(output.has_value()) << "iteration " << iteration << ": " << escaped(input);
            continue;
        }
        ASSERT_TRUE(output.has_value()) << "iteration " << iteration << ": " << escaped(input);
        ASSERT_LE(output->size(), 4 * input.size() + 64)
            << "iteration " << iteration << "\n input: " << escaped(input) << "\noutput: " << escaped(*output);
    }

    FillerRemovalPolicy::setResolver({});
    QLoggingCategory::setFilterRules(QString());
}
