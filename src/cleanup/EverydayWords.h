#pragma once

#include <QString>

// The words people say every day, in lower case: pronouns, articles, the small joining words, the most
// frequent verbs and the nouns that follow "my" or "the" in ordinary sentences ("my email", "the plan").
// A dictionary original made only of such words is a phrase a speaker says without meaning the rule.
namespace EverydayWords {

bool contains(const QString& lowerCaseWord);

}  // namespace EverydayWords
