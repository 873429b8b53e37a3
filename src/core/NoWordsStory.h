#pragma once

#include "core/RecordingSound.h"

#include <QString>

// A dictation that came to no words is stored complete with an empty text. Every place that shows one
// tells the same story, what happened and what to try, chosen by what its recording held: the
// microphone is blamed only for a recording known to be silent; otherwise the recogniser had sound (or
// nothing is known of the recording) and found no words in it.
struct NoWordsStory {
    // The silent recording's story: "Nothing was heard".
    bool nothingHeard = false;
    QString title;
    QString advice;

    // The two as one text, where one line of text says it.
    QString text() const;

    static NoWordsStory of(RecordingSound sound);
};

inline const QString kNothingHeardTitle = QStringLiteral("Nothing was heard");
inline const QString kNothingHeardAdvice =
    QStringLiteral("Check that the microphone is not muted and that its input level moves as you speak.");
inline const QString kNoWordsTitle = QStringLiteral("No words were recognized");
// The language picker is on the Models page too: speech in another language is a common cause.
inline const QString kNoWordsAdvice =
    QStringLiteral("Try another model or language on the Models page, or speak closer to the microphone.");
