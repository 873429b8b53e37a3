#include "cleanup/CleanupChain.h"
#include "support/IsolatedSettings.h"
#include "support/Utf8.h"

#include "cleanup/AITextCleanupService.h"
#include "cleanup/FillerRemovalPolicy.h"
#include "cleanup/WordReplacement.h"
#include "cleanup/WordReplacementService.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "support/MemoryStore.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CleanupChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        isolateStandardDefaults();
        m_store = openMemoryStore({WordReplacement::schema()});
        ASSERT_TRUE(m_store);
    }
    void TearDown() override { FillerRemovalPolicy::setResolver({}); }

    void addRules(std::initializer_list<std::pair<const char*, const char*>> rules) {
        for (const auto& [original, replacement] : rules)
            m_store->mainContext().insert(std::make_unique<WordReplacement>(u8(original), u8(replacement)));
        ASSERT_TRUE(m_store->mainContext().save());
    }

    CleanupChain::Options options() {
        CleanupChain::Options options;
        options.formattingEnabled = false;
        options.dictionary = &m_store->mainContext();
        options.replacements = &m_service;
        return options;
    }

    std::unique_ptr<ModelStore> m_store;
    WordReplacementService m_service;
};

}  // namespace

TEST_F(CleanupChainTest, EachStepSeesTheOutputOfTheOneBefore) {
    addRules({{"25", "XXV"}, {"21st", "twenty-first"}, {"eggs", "bread"}, {"gonna", "going to"}, {"$5", "five bucks"}});
    const struct {
        const char* raw;
        const char* expected;
    } cases[] = {
        // Rules match the digits the number step wrote, not the spoken words.
        {"I have twenty five apples", "I have XXV apples"},
        {"meet me on march twenty first", "meet me on march twenty-first"},
        {"it costs five dollars", "it costs five bucks"},
        // Fillers go before numbers are read, so a number interrupted by one is still one number.
        {"twenty, um, five apples", "XXV apples"},
        {"So, um, I'm gonna go", "So I'm going to go"},
        // A filler before a closing mark leaves no space in front of it.
        {"I think, um.", "I think."},
        {"Is that, uh, right, um?", "Is that right?"},
        // Lists are numbered before the dictionary runs; the rule still sees each item.
        {"number one eggs number two milk", "1. bread.\n2. Milk."},
        // Whatever the filter drops stays dropped.
        {"(music)", ""},
        {"  \n  ", ""},
        {" \t hello there \t ", "hello there"},
    };
    for (const auto& c : cases) {
        const auto cleaned = CleanupChain::run(u8(c.raw), options());
        ASSERT_TRUE(cleaned.has_value()) << c.raw;
        EXPECT_EQ(cleaned->toStdString(), std::string(c.expected)) << "raw: " << c.raw;
    }
}

TEST_F(CleanupChainTest, WithoutADictionaryRulesAreNotApplied) {
    addRules({{"apples", "pears"}});
    CleanupChain::Options noDictionary = options();
    noDictionary.dictionary = nullptr;
    EXPECT_EQ(CleanupChain::run(u8("twelve apples"), noDictionary), u8("12 apples"));
    EXPECT_EQ(CleanupChain::run(u8("twelve apples"), options()), u8("12 pears"));
}

TEST_F(CleanupChainTest, FormatterGetsTheTrimmedTextBeforeListsAndRulesOnlyWhenFormattingIsOn) {
    addRules({{"paragraphed", "formatted"}});
    QStringList seen;
    CleanupChain::Options formatting = options();
    formatting.paragraphFormatter = [&seen](const QString& text) {
        seen.append(text);
        return text + QStringLiteral(" paragraphed");
    };

    formatting.formattingEnabled = true;
    EXPECT_EQ(CleanupChain::run(u8("  twenty apples  "), formatting), u8("20 apples formatted"));
    EXPECT_EQ(seen, QStringList{u8("20 apples")});

    formatting.formattingEnabled = false;
    EXPECT_EQ(CleanupChain::run(u8("twenty apples"), formatting), u8("20 apples"));
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(CleanupChainTest, CancelCheckRunsOnceAfterNumbersAndEndsTheChain) {
    int asked = 0;
    CleanupChain::Options cancelling = options();
    cancelling.isCancelled = [&asked] {
        ++asked;
        return true;
    };
    EXPECT_EQ(CleanupChain::run(u8("twenty apples"), cancelling), std::nullopt);
    EXPECT_EQ(asked, 1);
    // Asked even when the filter dropped everything: a cancelled dictation never reports an empty result.
    EXPECT_EQ(CleanupChain::run(u8("(music)"), cancelling), std::nullopt);
    EXPECT_EQ(asked, 2);

    CleanupChain::Options going = options();
    going.isCancelled = [&asked] {
        ++asked;
        return false;
    };
    EXPECT_EQ(CleanupChain::run(u8("twenty apples"), going), u8("20 apples"));
    EXPECT_EQ(asked, 3);
}

TEST_F(CleanupChainTest, RetryIgnoresTheApplicationForFillers) {
    const QString keeper = QStringLiteral("org.example.Keeper");
    FillerRemovalPolicy::setResolver([keeper](const std::optional<QString>& app) { return app != keeper; });

    CleanupChain::Options dictation = options();
    dictation.appBundleID = keeper;
    EXPECT_EQ(CleanupChain::run(u8("So, um, yes"), dictation), u8("So, um, yes"));

    CleanupChain::Options retry = dictation;
    retry.isRetry = true;
    EXPECT_EQ(CleanupChain::run(u8("So, um, yes"), retry), u8("So yes"));
}

namespace {

QStringList* g_categories = nullptr;

void recordCategory(QtMsgType, const QMessageLogContext& context, const QString&) {
    if (g_categories && context.category)
        g_categories->append(QString::fromLatin1(context.category));
}

}  // namespace

TEST_F(CleanupChainTest, RetrySkipsTheAiCleanupHop) {
    const QString hopCategory = QStringLiteral("com.quelvox.app.AITextCleanup");
    QLoggingCategory::setFilterRules(hopCategory + QStringLiteral(".debug=true"));
    QStringList categories;
    g_categories = &categories;
    const QtMessageHandler previous = qInstallMessageHandler(recordCategory);

    CleanupChain::Options dictation = options();
    const auto passed = CleanupChain::run(u8("hello"), dictation);
    const auto hopsAfterDictation = categories.count(hopCategory);
    CleanupChain::Options retry = options();
    retry.isRetry = true;
    const auto retried = CleanupChain::run(u8("hello"), retry);
    const auto hopsAfterRetry = categories.count(hopCategory);

    qInstallMessageHandler(previous);
    g_categories = nullptr;
    QLoggingCategory::setFilterRules(QString());

    EXPECT_EQ(passed, u8("hello"));
    EXPECT_EQ(retried, u8("hello"));
    EXPECT_EQ(hopsAfterDictation, 1);
    EXPECT_EQ(hopsAfterRetry, 1);
}

TEST(AITextCleanupService, HandsTheTextBackUnchanged) {
    AITextCleanupService& service = AITextCleanupService::shared();
    EXPECT_EQ(&service, &AITextCleanupService::shared());
    EXPECT_EQ(QCoro::waitFor(service.cleanup(u8("hello"))), u8("hello"));
    EXPECT_EQ(QCoro::waitFor(service.cleanup(u8(" Straße,\n\u6771\u4EAC "))), u8(" Straße,\n\u6771\u4EAC "));
}
