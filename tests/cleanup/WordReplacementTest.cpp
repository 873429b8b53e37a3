#include "cleanup/WordReplacement.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "support/FakeClock.h"
#include "support/SqliteProbe.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<ModelStore> openStore(const QString& path) {
    auto opened = ModelStore::open(path, ModelSchema(QVersionNumber(1, 0, 0), {WordReplacement::schema()}));
    EXPECT_TRUE(opened) << opened.error().description.toStdString();
    return opened ? std::move(opened.value()) : nullptr;
}

}  // namespace

TEST(WordReplacement, NewRuleKeepsTextsAsTypedAndStartsEnabled) {
    FakeClock clock;
    const WordReplacement rule(QStringLiteral(" gonna, gotta "), QString(), WordReplacement::Source::shortcut, clock);

    EXPECT_EQ(rule.originalText(), QStringLiteral(" gonna, gotta "));
    EXPECT_EQ(rule.replacementText(), QString());
    EXPECT_EQ(rule.dateAdded(), clock.wallNow());
    EXPECT_TRUE(rule.isEnabled());
    EXPECT_EQ(rule.sourceRaw(), QStringLiteral("shortcut"));
    EXPECT_FALSE(rule.id().isNull());
    EXPECT_NE(WordReplacement(QStringLiteral("a"), QStringLiteral("b"), WordReplacement::Source::manual, clock).id(),
              rule.id());
}

// What every writer of rules takes for triggers: commas split, spaces and tabs trim, and a piece of white
// space alone (a tab and a line break, a no-break space) is no trigger.
TEST(WordReplacement, TriggersAreThePiecesWithMoreThanWhiteSpace) {
    const std::pair<const char*, QStringList> cases[] = {
        {"gonna, gotta,, wanna ,", {"gonna", "gotta", "wanna"}},
        {"  gonna\t", {"gonna"}},
        {"a\n, \u00a0b", {"a\n", "\u00a0b"}},
        {"gonna, gonna", {"gonna", "gonna"}},
        {"\t\n", {}},
        {" , \u00a0,\u2003\n, \r", {}},
        {"", {}},
    };
    for (const auto& [text, triggers] : cases) {
        EXPECT_EQ(WordReplacement::triggersOf(QString::fromUtf8(text)), triggers) << text;
    }
}

TEST(WordReplacement, SourceReadsItsStoredTextAndUnknownTextsAsManual) {
    const std::pair<const char*, WordReplacement::Source> cases[] = {
        {"manual", WordReplacement::Source::manual},
        {"autoLearned", WordReplacement::Source::autoLearned},
        {"dictionaryPack", WordReplacement::Source::dictionaryPack},
        {"shortcut", WordReplacement::Source::shortcut},
        {"Shortcut", WordReplacement::Source::manual},
        {"imported", WordReplacement::Source::manual},
        {"", WordReplacement::Source::manual},
    };
    for (const auto& [text, source] : cases) {
        EXPECT_EQ(WordReplacement::sourceFromText(QString::fromLatin1(text)), source) << text;
    }
    for (const auto source : {WordReplacement::Source::manual, WordReplacement::Source::autoLearned,
                              WordReplacement::Source::dictionaryPack, WordReplacement::Source::shortcut}) {
        EXPECT_EQ(WordReplacement::sourceFromText(WordReplacement::sourceText(source)), source);
    }
}

TEST(WordReplacement, StoredLayoutAndDeclaredDefault) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    FakeClock clock;
    {
        auto store = openStore(path);
        ASSERT_TRUE(store);
        auto* rule = store->mainContext().insert(std::make_unique<WordReplacement>(
            QStringLiteral("kube"), QStringLiteral("Kubernetes"), WordReplacement::Source::dictionaryPack, clock));
        rule->setEnabled(false);
        ASSERT_TRUE(store->mainContext().save());
    }
    SqliteProbe probe(path);
    QStringList layout;
    for (const QVariantList& column : probe.rows(QStringLiteral("PRAGMA table_info(\"WordReplacement\")"))) {
        layout.push_back(column.at(1).toString() + QLatin1Char(' ') + column.at(2).toString() +
                         (column.at(4).isValid() ? QLatin1Char(' ') + column.at(4).toString() : QString()));
    }
    EXPECT_EQ(layout, (QStringList{QStringLiteral("Z_PK INTEGER"), QStringLiteral("id TEXT"),
                                   QStringLiteral("originalText TEXT"), QStringLiteral("replacementText TEXT"),
                                   QStringLiteral("dateAdded REAL"), QStringLiteral("isEnabled INTEGER"),
                                   QStringLiteral("sourceRaw TEXT 'manual'")}));
    // A row written without a source (as an older writer would) takes the declared default.
    ASSERT_TRUE(
        probe.execute(QStringLiteral("INSERT INTO WordReplacement (id, originalText, replacementText, dateAdded, "
                                     "isEnabled) VALUES ('0d9c8b7a-6f5e-4d3c-9b2a-1f0e9d8c7b6a', 'x', 'y', 0, 1)")));

    auto store = openStore(path);
    ASSERT_TRUE(store);
    auto fetched = store->mainContext().fetch<WordReplacement>({.sortBy = {{QStringLiteral("dateAdded")}}});
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched.value().size(), 2u);
    EXPECT_EQ(fetched.value()[0]->sourceRaw(), QStringLiteral("manual"));
    EXPECT_TRUE(fetched.value()[0]->isEnabled());
    const WordReplacement* saved = fetched.value()[1];
    EXPECT_EQ(saved->originalText(), QStringLiteral("kube"));
    EXPECT_EQ(saved->replacementText(), QStringLiteral("Kubernetes"));
    EXPECT_EQ(saved->dateAdded(), clock.wallNow());
    EXPECT_FALSE(saved->isEnabled());
    EXPECT_EQ(saved->source(), WordReplacement::Source::dictionaryPack);
}
