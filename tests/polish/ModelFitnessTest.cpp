/*
 * Pins the rules by which LocalPolishService judges a model from its id, its known size in bytes
 * and the machine's memory. Each test walks a table of inputs and expected answers through static
 * functions, so no service object, server or shared state is involved. The rules build on each
 * other: the count read from an id feeds the choice of a fit model, and it stands in for the size
 * in badges and in the memory warning when no size is known.
 */
#include "polish/LocalPolishService.h"

#include <gtest/gtest.h>

// Judging a server's chat models by id and size: parameter counts, unfit kinds, the automatic and the
// recommended choice, size badges and the warning for models too large for the machine.

namespace {

// Memory is counted in binary units while the model sizes below are decimal, so 16 * kGiB is
// 17,179,869,184 bytes.
constexpr quint64 kGiB = quint64(1) << 30;

std::string str(const std::optional<QString>& text) {
    return text ? text->toStdString() : std::string("<none>");
}

QStringList ids(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* id : list) {
        result << QString::fromUtf8(id);
    }
    return result;
}

}  // namespace

TEST(ModelFitness, ParameterCountIsTheFirstNumberFollowedByBOrM) {
    // The letter may be in either case and may follow a space. M counts millions, so 270m gives
    // 0.27. In mixtral-8x7b the 8 is followed by x and passed over, which leaves 7, and phi-4 has
    // no letter after its number.
    const std::vector<std::pair<const char*, std::optional<double>>> cases = {
        {"llama-3.2-3b-instruct", 3},  // 3.2 is passed over: a hyphen follows it
        {"gemma-3-270m", 0.27},         {"qwen2.5-7b", 7},      {"llama3.2:1b", 1},  {"mixtral-8x7b", 7},
        {"phi-4", std::nullopt},        {"7bit", std::nullopt},  // no word boundary after the letter
        {"Qwen2.5-1.5B-Instruct", 1.5}, {"model 13 b", 13},     {"gpt-oss-20b", 20},
    };
    for (const auto& [id, count] : cases) {
        const auto read = LocalPolishService::parameterCountBillions(QString::fromUtf8(id));
        // Presence is asserted first, because dereferencing an empty optional below would be
        // undefined.
        ASSERT_EQ(read.has_value(), count.has_value()) << id;
        if (count) {
            EXPECT_DOUBLE_EQ(*read, *count) << id;
        }
    }
}

TEST(ModelFitness, UnfitKindsAreWholePartsOfTheId) {
    // Hyphen, underscore, slash, space and tab cut an id into parts, and a part has to match as a
    // whole: `embed` is unfit but `embedding` is not, and `e5` is but `e55` is not. Case does not
    // matter.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"qwen2.5-vl-7b", true},
        {"nomic-embed-text", true},
        {"bge-m3", true},
        {"multilingual-e5-large", true},
        {"llama-guard-3-8b", true},
        {"openai/whisper_large", true},
        {"Vision Model", true},
        {"clip\tvit", true},
        {"llava:13b", false},  // a colon does not cut
        {"text-embedding-3-small", false},
        {"llama-3.2-3b-instruct", false},
        {"e55", false},
    };
    for (const auto& [id, unfit] : cases) {
        EXPECT_EQ(LocalPolishService::isUnfitForPolish(QString::fromUtf8(id)), unfit) << id;
    }
}

TEST(ModelFitness, FirstFitAndRecommendedChoices) {
    // The first two are unfit kinds and 270m reads as 0.27, below the smallest fit size of 0.5, so
    // the fourth is the first to pass.
    EXPECT_EQ(str(LocalPolishService::firstFitModel(
                  ids({"nomic-embed-text-v1.5", "qwen2.5-vl-7b", "gemma-3-270m", "mistral-7b"}))),
              "mistral-7b");
    // An id without a readable count is not held against the model.
    EXPECT_EQ(str(LocalPolishService::firstFitModel(ids({"phi-4"}))), "phi-4");
    EXPECT_EQ(str(LocalPolishService::firstFitModel(ids({"qwen3-0.5b"}))), "qwen3-0.5b");  // the smallest fit size
    EXPECT_EQ(str(LocalPolishService::firstFitModel({})), "<none>");

    // Family, version and size all have to fit: Llama 3.2 with 3B or Gemma 3 with 3B. The rows
    // with 1B, 4B or Llama 3.1 give nothing, and the chosen id comes back in its original case.
    const std::vector<std::pair<QStringList, const char*>> recommended = {
        {ids({"gemma-3-3b", "Llama-3.2-3B-Instruct"}), "Llama-3.2-3B-Instruct"},  // Llama anywhere beats Gemma
        {ids({"llama3.2:3b"}), "llama3.2:3b"},
        {ids({"llama-3.2-1b", "gemma-3-4b-it"}), "<none>"},
        {ids({"mistral-7b", "gemma-3-3b-it"}), "gemma-3-3b-it"},
        {ids({"llama-3.1-3b"}), "<none>"},
        {ids({"llama-3.2-vision-3b"}), "llama-3.2-vision-3b"},  // fitness is not checked
    };
    for (const auto& [list, expected] : recommended) {
        EXPECT_EQ(str(LocalPolishService::recommendedModel(list)), expected) << list.join(u',').toStdString();
    }
}

TEST(ModelFitness, SizeBadgesPreferTheKnownSizeOverTheCount) {
    // Sizes are shown in decimal units, and the unit is picked before rounding. 999,999,999 is
    // below a billion, so it is shown in MB and rounds up to 1000.00, while one byte more gives
    // 1.00 GB.
    const LocalPolishService::ModelSizes sizes = {
        {QStringLiteral("qwen2.5-7b"), 4'920'000'000},
        {QStringLiteral("tiny"), 999'999'999},
        {QStringLiteral("exact"), 1'000'000'000},
    };
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"qwen2.5-7b", "4.92 GB"},  // known size, though the id names a count
        {"tiny", "1000.00 MB"},          {"exact", "1.00 GB"},    {"gemma-3-270m", "270M"},    {"qwen2.5-1.5b", "1.5B"},
        {"llama-3.2-3b-instruct", "3B"}, {"smollm-135m", "135M"}, {"mistral-small", "<none>"},
    };
    for (const auto& [id, badge] : cases) {
        EXPECT_EQ(str(LocalPolishService::sizeBadge(QString::fromUtf8(id), sizes)), badge) << id;
    }
}

TEST(ModelFitness, TooLargeDependsOnTheMachinesMemory) {
    // The first two sizes lie on either side of 8,000,000,000 bytes, where the limit of the
    // smallest memory class begins to refuse.
    const LocalPolishService::ModelSizes sizes = {
        {QStringLiteral("at-limit"), 8'000'000'000},
        {QStringLiteral("below-limit"), 7'999'999'999},
        {QStringLiteral("big-but-1b"), 30'000'000'000},  // a known size wins over the count in the id
    };
    struct Case {
        quint64 memory;
        const char* id;
        bool tooLarge;
    };
    // The limit grows with memory: 14B is too large at 16 GiB but not at 32, and 20B passes at 64
    // where 32B does not. One byte above 18 GiB already moves 9B into the next class. At 64 GiB
    // big-but-1b is refused for its 30,000,000,000 bytes, although its id reads as 1B.
    const Case cases[] = {
        {16 * kGiB, "at-limit", true},      {16 * kGiB, "below-limit", false},    {16 * kGiB, "qwen2.5-14b", true},
        {18 * kGiB, "qwen2.5-9b", true},    {18 * kGiB + 1, "qwen2.5-9b", false},  // 18 GiB is still the first class
        {32 * kGiB, "qwen2.5-14b", false},  {32 * kGiB, "at-limit", false},       {40 * kGiB, "qwen-16b", true},
        {64 * kGiB, "gpt-oss-20b", false},  {64 * kGiB, "big-but-1b", true},      {64 * kGiB, "qwen-32b", true},
        {8 * kGiB, "mistral-small", false},  // no readable count is never too large
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalPolishService::isLikelyTooLargeForPolish(QString::fromUtf8(c.id), sizes, c.memory), c.tooLarge)
            << c.id << " with " << c.memory / kGiB << " GiB";
    }
    // The real figure differs from machine to machine, so only a reading above zero can be
    // required.
    EXPECT_GT(LocalPolishService::machineMemoryBytes(), quint64(0));
}
