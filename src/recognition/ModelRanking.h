#pragma once

#include <QString>

// The badge a model card shows for this machine.
enum class ModelRecommendation {
    bestMatch,
    greatChoice,
    goodChoice,
    maySlow,
    requiresMoreRAM,
};

QString modelRecommendationName(ModelRecommendation recommendation);

// A local model's place in the machine's ranking. The system engine is not ranked: rank 0.
struct ModelRanking {
    int rank = 0;  // 1 is the best
    ModelRecommendation recommendation = ModelRecommendation::goodChoice;

    bool operator==(const ModelRanking&) const = default;
};
