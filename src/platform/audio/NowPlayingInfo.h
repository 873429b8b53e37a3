#pragma once

#include <QString>

#include <optional>

// What the system reports about the media that is playing or was playing last.
struct NowPlayingInfo {
    // Playing, or paused/stopped; none when the player reports a state nobody knows.
    std::optional<bool> isPlaying;
    // The player that owns it, by its MPRIS bus name ("org.mpris.MediaPlayer2.vlc"): the Linux form of
    // an application's bundle identifier.
    std::optional<QString> owner;

    friend bool operator==(const NowPlayingInfo&, const NowPlayingInfo&) = default;
};
