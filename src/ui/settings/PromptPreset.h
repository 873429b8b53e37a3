#pragma once

#include <QList>
#include <QString>

// A ready-made transcription prompt: the name on its button and the prompt it stores ("Custom" stores
// the empty prompt, for the user's own).
struct PromptPreset {
    QString name;
    QString prompt;

    // Default, Email, Notes, Code, Casual, Custom, in the order of their buttons.
    static const QList<PromptPreset>& all();
};
