#pragma once

#include "platform/audio/AudioHalResult.h"

// One sound, decoded and held in memory, played on the default output the way a cue needs it: started at
// once, from the beginning, at a volume of its own, optionally looping until stopped.
//
// play() only queues the sound with the sound server and returns; nothing waits for the audio. Owners call it
// on one thread (the main thread); the sound itself runs on the server's thread.
class SoundPlayer {
public:
    // setNumberOfLoops() value that repeats the sound until stop().
    static constexpr int kLoopForever = -1;

    virtual ~SoundPlayer() = default;

    // Opens the way to the output ahead of the first play(), so that play() has nothing left to set up.
    // play() does it itself when it was not done or the way was lost (the server restarted).
    virtual AudioHalResult<void> prepareToPlay() = 0;
    // Starts from the current position; does nothing while already playing.
    virtual AudioHalResult<void> play() = 0;
    // Ends playback at once; the next play() starts from the beginning.
    virtual void stop() = 0;
    // Back to the beginning; a playing sound restarts from there at once.
    virtual void rewind() = 0;
    // True from play() until the sound has played out, pause() or stop(); a looping sound plays until stop().
    virtual bool isPlaying() const = 0;
    // Stops where the sound is; the next play() goes on from there. Does nothing unless playing.
    virtual void pause() = 0;
    // Seconds from the start of the pass being played, to within the output's buffering (a few tens of
    // milliseconds). A sound that played out stays at its end, until play() starts it again from the beginning.
    virtual double currentTime() const = 0;
    // Moves to `seconds`, limited to 0…duration(). A playing sound goes on from there at once, a paused one
    // when played again.
    virtual void setCurrentTime(double seconds) = 0;

    // Linear gain from 0 (silent, the stream still runs) to 1 (the file as it is); out-of-range values are
    // clamped and a NaN is silence. Applies to a playing sound within its output latency: a few
    // milliseconds for a prompt player, up to a couple of seconds for a relaxed one.
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
    // 0 plays once, n plays n + 1 times, kLoopForever (any negative) repeats until stop(). Applies from the
    // next play().
    virtual void setNumberOfLoops(int loops) = 0;
    virtual int numberOfLoops() const = 0;
    // Length of one pass, in seconds.
    virtual double duration() const = 0;
};
