/*
 * Picks the title and advice: silent gets one pair, any other sound the other.
 */
#include "core/NoWordsStory.h"

QString NoWordsStory::text() const {
    return title + QStringLiteral(". ") + advice;
}

NoWordsStory NoWordsStory::of(RecordingSound sound) {
    if (sound == RecordingSound::silent) {
        return {true, kNothingHeardTitle, kNothingHeardAdvice};
    }
    return {false, kNoWordsTitle, kNoWordsAdvice};
}
