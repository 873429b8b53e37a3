#pragma once

#include "platform/base/Clock.h"

#include <QMetaObject>

#include <cstdint>
#include <functional>
#include <vector>

class QObject;

// One frame clock for everything that moves on a Clock: the values and scenes moving at the same time
// are stepped together on one timer, 60 frames a second at most, rather than each waking the program on
// a timer of its own. A slow motion asks to be stepped only every few frames; its frames fall on the
// same beat as the others'. Nothing is scheduled while nothing is stepped.
class FrameTicker {
public:
    // 60 frames a second, the refresh of the displays this is drawn on.
    static constexpr Clock::Duration kFrameInterval = std::chrono::nanoseconds(16'666'667);

    // Calls `step` every `everyFrames` frames (1 or more) until `client` is removed or destroyed; adding a
    // client again changes its rate and its step.
    static void add(Clock& clock, QObject* client, int everyFrames, std::function<void()> step);
    static void remove(Clock& clock, const QObject* client);
    static bool contains(const Clock& clock, const QObject* client);

    ~FrameTicker();
    FrameTicker(const FrameTicker&) = delete;
    FrameTicker& operator=(const FrameTicker&) = delete;

private:
    struct Client {
        const QObject* object;
        int everyFrames;
        std::int64_t nextFrame;
        std::function<void()> step;
        QMetaObject::Connection destroyed;
    };

    explicit FrameTicker(Clock& clock);
    static FrameTicker* find(const Clock& clock);

    std::int64_t frameAt(Clock::Instant instant) const;
    Client* client(const QObject* object);
    void erase(const QObject* object);
    void reschedule();
    void tick();
    // Drops this clock's ticker once nothing is stepped on it (not while it steps).
    void dropIfIdle();

    Clock& m_clock;
    Clock::Instant m_origin{};
    std::vector<Client> m_clients;
    ScheduledCall m_call;
    std::int64_t m_scheduledFrame = -1;
    bool m_ticking = false;
};
