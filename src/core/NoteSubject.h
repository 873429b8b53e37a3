#pragma once

#include <QString>

// What a status note is about, for a view that shows the same on screen: the note then needs no toast.
// Most notes are about nothing a view shows (the default).
struct NoteSubject {
    enum class Topic {
        none,
        // A model's download or deletion failed: its card says why, and so does the first run for its model.
        modelFile,
        // A model file was not imported: the page or step that started the import says why.
        modelImport,
        // The recording key found no model to run: the pages where one is got show it.
        missingModel,
        // Feedback was not sent: the form says so.
        feedback,
    };

    Topic topic = Topic::none;
    // The model a modelFile note is about (its name).
    QString model;

    bool operator==(const NoteSubject&) const = default;
};
