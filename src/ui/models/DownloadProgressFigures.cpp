#include "ui/models/DownloadProgressFigures.h"

#include <cmath>

DownloadProgressFigures DownloadProgressFigures::compute(const QString& modelName, const QString& displayName,
                                                         const QMap<QString, double>& downloadProgress,
                                                         bool hasEncoderPart) {
    const QString mainKey = modelName + QStringLiteral("_main");
    const QString encoderKey = modelName + QStringLiteral("_coreml");
    const double mainProgress = downloadProgress.value(mainKey, 0);
    const double encoderProgress = hasEncoderPart ? downloadProgress.value(encoderKey, 0) : 0;

    DownloadProgressFigures figures;
    figures.total = hasEncoderPart ? 0.5 * mainProgress + 0.5 * encoderProgress : mainProgress;
    // A hair above the product so that 0.29 × 100 = 28.999… still counts as 29; 0.999 stays 99.
    figures.percent = static_cast<int>(std::floor(figures.total * 100 + 1e-9));
    figures.phase = hasEncoderPart && downloadProgress.contains(encoderKey)
                        ? QStringLiteral("Downloading Core ML Model for ") + displayName
                        : QStringLiteral("Downloading ") + displayName + QStringLiteral(" Model");
    return figures;
}
