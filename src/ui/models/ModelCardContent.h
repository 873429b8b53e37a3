#pragma once

#include "recognition/ModelRanking.h"
#include "recognition/TranscriptionModel.h"

#include <QString>

#include <optional>

// The named colours of the models page; the widgets map them to the palette.
enum class ModelPageColor { green, blue, orange, red, yellow, cyan };

// What one model card shows, decided from its inputs alone; the card widget only draws it.
struct ModelCardContent {
    // The badge of the model chosen for dictation whose file is not on disk.
    static constexpr char kChosenButMissing[] = "Selected \u00b7 Not Downloaded";

    struct Inputs {
        TranscriptionModel model;
        bool isCurrentModel = false;
        bool isDownloaded = false;
        bool isDownloading = false;
        bool isHovered = false;
        std::optional<ModelRanking> ranking{};
        bool canDownload = false;  // an onDownload action is given
        bool canDelete = false;
        bool canShowInFileManager = false;
        double totalRAMGB = 0;  // this machine's, for the RAM warning
        // Why the model's last download or deletion came to nothing (a whole sentence); empty: nothing failed.
        QString failure{};
        // Bytes an unfinished download of the model kept to be continued; 0: none.
        qint64 partialBytes = 0;
        // The page's switch notice names this model (dictation left it for being slow): the notice tells
        // what happened and offers to try it again, so the card neither marks it "Slow" nor advises a
        // smaller model.
        bool namedBySwitchNotice = false;
        // The system speech engine's: why it would not dictate in the stored language; empty: it would.
        QString languageWarning{};
        // The name of the file the page has just imported this model from; empty: not imported this visit.
        QString importedFrom{};
    };

    struct Badge {
        QString text;
        ModelPageColor color;
        bool operator==(const Badge&) const = default;
    };

    struct Warning {
        QString symbol;
        QString text;
        ModelPageColor color;
        bool operator==(const Warning&) const = default;
    };

    struct Statistic {
        double value = 0;  // 0…1: the bar's fill
        int percent = 0;   // whole part of value × 100
        ModelPageColor gradientEnd;
    };

    enum class MainControl {
        none,             // also while downloading: the progress row under the card shows it, with its Cancel
        selectAndDelete,  // Select unless current, then Delete when allowed
        download,
        select,
    };

    // The model is the current one and dictation can use it now: the "Active" pill, the strip and the
    // selected look. A current model whose file is missing gets none of them.
    bool activePill = false;
    bool selected = false;
    std::optional<Badge> badge;
    bool fileManagerButton = false;
    MainControl mainControl = MainControl::none;
    bool selectButton = false;
    bool deleteButton = false;
    // The download button continues an unfinished download ("Resume") or starts one ("Download").
    QString downloadLabel = QStringLiteral("Download");
    bool discardButton = false;  // deletes what an unfinished download kept
    QString failure;             // shown while no download runs
    QString partialNote;         // how much an unfinished download kept
    QString importNote;          // the import that just brought the model, and what to do with it
    bool statistics = false;  // a local model's size, speed and accuracy
    Statistic speed;
    Statistic accuracy;
    std::optional<Warning> warning;
    bool progressView = false;
    bool currentStrip = false;

    static ModelCardContent compute(const Inputs& inputs);
};
