#pragma once

#include <QString>

// The story's three figures as the reader sees them: how long typing would have taken, minus how long
// the user dictated, equals what was saved. Each figure is shown cut to what its display keeps (whole
// seconds under an hour, whole minutes from an hour on), so a saved figure worked out from the exact
// times would not always be the difference of the two shown above it ("10s − 4s = 5s"). Here it is:
// the saved figure is the difference of the shown ones, never below 0, and when it reaches an hour and
// shows whole minutes, the dictated figure is cut to whole minutes as well.
struct StoryFigures {
    QString typing;
    QString dictated;
    QString saved;

    static StoryFigures of(double typingSeconds, double dictatedSeconds);
};
