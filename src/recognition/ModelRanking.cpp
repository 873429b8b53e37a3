#include "recognition/ModelRanking.h"

QString modelRecommendationName(ModelRecommendation recommendation) {
    switch (recommendation) {
    case ModelRecommendation::bestMatch:
        return QStringLiteral("bestMatch");
    case ModelRecommendation::greatChoice:
        return QStringLiteral("greatChoice");
    case ModelRecommendation::goodChoice:
        return QStringLiteral("goodChoice");
    case ModelRecommendation::maySlow:
        return QStringLiteral("maySlow");
    case ModelRecommendation::requiresMoreRAM:
        return QStringLiteral("requiresMoreRAM");
    }
    return {};
}
