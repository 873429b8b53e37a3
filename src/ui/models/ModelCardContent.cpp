#include "ui/models/ModelCardContent.h"

#include <QLocale>

#include <cmath>
#include <cstdio>

namespace {

std::optional<ModelCardContent::Badge> recommendationBadge(const std::optional<ModelRanking>& ranking) {
    if (!ranking) {
        return std::nullopt;
    }
    switch (ranking->recommendation) {
    case ModelRecommendation::bestMatch:
        return ModelCardContent::Badge{QStringLiteral("Best Match"), ModelPageColor::green};
    case ModelRecommendation::greatChoice:
        return ModelCardContent::Badge{QStringLiteral("Great Choice"), ModelPageColor::blue};
    case ModelRecommendation::goodChoice:
        return std::nullopt;
    case ModelRecommendation::maySlow:
        return ModelCardContent::Badge{QStringLiteral("Slow"), ModelPageColor::orange};
    case ModelRecommendation::requiresMoreRAM:
        return ModelCardContent::Badge{QStringLiteral("Low RAM"), ModelPageColor::red};
    }
    return std::nullopt;
}

int wholePercent(double value) {
    return static_cast<int>(std::floor(value * 100 + 1e-9));
}

QString unfinishedDownloadNote(qint64 kept, const LocalModel* model) {
    const QString keptText = QLocale::system().formattedDataSize(kept, 0, QLocale::DataSizeSIFormat);
    const QString of = model ? QStringLiteral(" of ") + model->size : QString();
    return QStringLiteral("A download stopped with %1%2 on disk. Resume continues it; Discard deletes that part.")
        .arg(keptText, of);
}

}  // namespace

ModelCardContent ModelCardContent::compute(const Inputs& inputs) {
    ModelCardContent content;
    // The model in use whose file is not (or no longer) on disk: dictation cannot use it until it is
    // downloaded, whatever the ranking says of it.
    const bool currentButMissing = inputs.isCurrentModel && !inputs.isDownloaded && !inputs.isDownloading &&
                                   inputs.model.asLocalModel() != nullptr;
    const bool inUse = inputs.isCurrentModel && inputs.isDownloaded;
    content.activePill = inUse;
    content.currentStrip = inUse;
    content.selected = inUse;
    if (currentButMissing) {
        // Every model not on disk lacks a file; this badge marks the one chosen for dictation that does,
        // so it names both.
        content.badge = Badge{QString::fromUtf8(kChosenButMissing), ModelPageColor::orange};
    } else if (!inputs.isCurrentModel) {
        content.badge = recommendationBadge(inputs.ranking);
        // The notice above suggests trying this model again: a "Slow" mark beside that would advise
        // against it in the same breath. A model that needs more memory than there is keeps its mark.
        if (inputs.namedBySwitchNotice && inputs.ranking &&
            inputs.ranking->recommendation == ModelRecommendation::maySlow) {
            content.badge.reset();
        }
    }
    content.fileManagerButton = inputs.isDownloaded && inputs.canShowInFileManager;

    const bool needsMoreRAM = inputs.ranking && inputs.ranking->recommendation == ModelRecommendation::requiresMoreRAM;
    const bool unfinished = !inputs.isDownloading && !inputs.isDownloaded && inputs.partialBytes > 0;
    if (inputs.isDownloading) {
        content.mainControl = MainControl::none;
    } else if (inputs.isDownloaded) {
        content.mainControl = MainControl::selectAndDelete;
        content.selectButton = !inputs.isCurrentModel;
        content.deleteButton = inputs.canDelete;
    } else if (needsMoreRAM && !currentButMissing) {
        content.mainControl = MainControl::none;
    } else if (inputs.canDownload) {
        content.mainControl = MainControl::download;
    } else {
        content.mainControl = MainControl::select;
        content.selectButton = true;
    }
    if (unfinished) {
        content.downloadLabel = QStringLiteral("Resume");
        content.discardButton = inputs.canDownload;
        content.partialNote = unfinishedDownloadNote(inputs.partialBytes, inputs.model.asLocalModel());
    }
    if (!inputs.isDownloading) {
        content.failure = inputs.failure;
    }
    // Said on the card the import brought, where its Select is: a model imported is only there to be used.
    if (!inputs.importedFrom.isEmpty() && inputs.isDownloaded) {
        const QString from = QStringLiteral("Imported from \u201C%1\u201D").arg(inputs.importedFrom);
        content.importNote = inUse ? from + QStringLiteral(". Dictation uses it now.")
                                   : from + QStringLiteral(". Select it to dictate with it.");
    }

    if (const LocalModel* local = inputs.model.asLocalModel()) {
        content.statistics = true;
        content.speed = {local->speed, wholePercent(local->speed),
                         local->speed > 0.6 ? ModelPageColor::green : ModelPageColor::yellow};
        content.accuracy = {local->accuracy, wholePercent(local->accuracy),
                            local->accuracy > 0.9 ? ModelPageColor::cyan : ModelPageColor::blue};
        // A current model that is not on disk says so once, by its badge beside its
        // Download button; its warning row stays for what else there is to know of it.
        if (needsMoreRAM) {
            // The rule is the model's share of the memory, not whether it fits at all: "needs 3.9 GB, your
            // computer has 15 GB" alone reads as plenty.
            content.warning = Warning{QStringLiteral("exclamationmark.triangle.fill"),
                                      QStringLiteral("This model needs %1 GB RAM \u2014 more than a quarter of your "
                                                     "computer’s %2 GB")
                                          .arg(QString::asprintf("%.1f", local->ramUsage))
                                          .arg(static_cast<qlonglong>(inputs.totalRAMGB)),
                                      ModelPageColor::red};
        } else if (inputs.ranking && inputs.ranking->recommendation == ModelRecommendation::maySlow &&
                   !inputs.namedBySwitchNotice) {
            content.warning = Warning{
                QStringLiteral("tortoise.fill"),
                QStringLiteral("May run slowly on your computer \u2014 consider a smaller model for best performance"),
                ModelPageColor::orange};
        }
    }
    if (inputs.model.asNativeAppleModel() && !inputs.isCurrentModel && !inputs.languageWarning.isEmpty()) {
        content.warning = Warning{QStringLiteral("globe"), inputs.languageWarning, ModelPageColor::orange};
    }
    content.progressView = inputs.isDownloading;
    return content;
}
