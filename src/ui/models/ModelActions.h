#pragma once

#include "recognition/TranscriptionModel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TranscriptionState;

// What the models page does when a user acts on a model. The work is the model library's; these
// decide the order of the steps and the note the user gets. Downloads, deletions and imports run as
// tasks of their own that outlive the page: leaving the page neither stops them nor loses their notes.
namespace ModelActions {

// Re-arms the performance guard for a local model, makes the model current and notes the selection.
void select(TranscriptionState& state, const TranscriptionModel& model);
// Starts the download; notes "Downloaded …" when the model is listed afterwards.
void download(TranscriptionState& state, const LocalModel& model);
// Ends a running download; the library deletes its partial file and notes nothing.
void cancelDownload(TranscriptionState& state, const LocalModel& model);
// Deletes the model's listed file; notes the outcome (a refusal also stands on the model's card). Nothing
// happens when no file is listed.
void remove(TranscriptionState& state, const TranscriptionModel& model);
// Shows the model's listed file in the file manager.
void reveal(TranscriptionState& state, const TranscriptionModel& model);
// Deletes what an unfinished download of the model kept.
void discardPartialDownload(TranscriptionState& state, const LocalModel& model);
// Keeps the system speech engine after an automatic switch: the notice's keys go, the guard stays off.
void keepSystemSpeech(TranscriptionState& state);

// What the file picker of the import gave: the chosen files, or the error that kept it from giving any.
struct ImportResult {
    QStringList files;
    std::optional<QString> error;
};
// What the page hears of an import it started. Either may be called after the page is gone, so each must
// guard itself.
struct ImportReplies {
    // The whole sentence of a failure (the picker's or the import's), for the page to show.
    std::function<void(const QString& sentence)> failed;
    // The model the import added, and the name of the file it came from.
    std::function<void(const QString& modelName, const QString& fileName)> imported;
};
// Imports the first chosen file; a picker error is logged and noted.
void import(TranscriptionState& state, const ImportResult& result, ImportReplies replies = {});

}  // namespace ModelActions
