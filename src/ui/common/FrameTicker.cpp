#include "ui/common/FrameTicker.h"

#include <QObject>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace {

// One ticker per clock: the program's own, and each fake clock of a test.
std::unordered_map<const Clock*, std::unique_ptr<FrameTicker>>& tickers() {
    static std::unordered_map<const Clock*, std::unique_ptr<FrameTicker>> all;
    return all;
}

// The first frame after `frame` that a client stepped every `every` frames is due on.
std::int64_t nextMultiple(std::int64_t frame, int every) {
    return (frame / every + 1) * every;
}

}  // namespace

FrameTicker::FrameTicker(Clock& clock) : m_clock(clock), m_origin(clock.monotonicNow()) {}

FrameTicker::~FrameTicker() {
    m_call.cancel();
    for (const Client& client : m_clients) {
        QObject::disconnect(client.destroyed);
    }
}

FrameTicker* FrameTicker::find(const Clock& clock) {
    const auto found = tickers().find(&clock);
    return found == tickers().end() ? nullptr : found->second.get();
}

void FrameTicker::add(Clock& clock, QObject* client, int everyFrames, std::function<void()> step) {
    FrameTicker* ticker = find(clock);
    if (ticker != nullptr && !ticker->m_ticking && !ticker->m_call.isPending()) {
        // A ticker with clients and no frame to come belonged to a clock that went away with values still
        // on it (a test's fake clock); this clock is a new one at its address. Those are never stepped again.
        tickers().erase(&clock);
        ticker = nullptr;
    }
    if (ticker == nullptr) {
        ticker = new FrameTicker(clock);
        tickers().emplace(&clock, ticker);
    }
    const int every = std::max(everyFrames, 1);
    const std::int64_t next = nextMultiple(ticker->frameAt(clock.monotonicNow()), every);
    if (Client* known = ticker->client(client)) {
        known->everyFrames = every;
        known->nextFrame = next;
        known->step = std::move(step);
    } else {
        const auto connection =
            QObject::connect(client, &QObject::destroyed, [&clock, client] { remove(clock, client); });
        ticker->m_clients.push_back(Client{client, every, next, std::move(step), connection});
    }
    ticker->reschedule();
}

void FrameTicker::remove(Clock& clock, const QObject* client) {
    if (FrameTicker* ticker = find(clock)) {
        ticker->erase(client);
        ticker->dropIfIdle();
    }
}

bool FrameTicker::contains(const Clock& clock, const QObject* client) {
    FrameTicker* ticker = find(clock);
    return ticker != nullptr && ticker->client(client) != nullptr;
}

std::int64_t FrameTicker::frameAt(Clock::Instant instant) const {
    return std::max<std::int64_t>((instant - m_origin) / kFrameInterval, 0);
}

FrameTicker::Client* FrameTicker::client(const QObject* object) {
    const auto found =
        std::find_if(m_clients.begin(), m_clients.end(), [object](const Client& c) { return c.object == object; });
    return found == m_clients.end() ? nullptr : &*found;
}

void FrameTicker::erase(const QObject* object) {
    const auto found =
        std::find_if(m_clients.begin(), m_clients.end(), [object](const Client& c) { return c.object == object; });
    if (found != m_clients.end()) {
        QObject::disconnect(found->destroyed);
        m_clients.erase(found);
    }
}

void FrameTicker::reschedule() {
    if (m_ticking) {
        return;  // the frame under way schedules the next once every client has stepped
    }
    if (m_clients.empty()) {
        m_call.cancel();
        m_scheduledFrame = -1;
        return;
    }
    const auto earliest = std::min_element(m_clients.begin(), m_clients.end(), [](const Client& a, const Client& b) {
                              return a.nextFrame < b.nextFrame;
                          })->nextFrame;
    if (m_call.isPending() && m_scheduledFrame == earliest) {
        return;
    }
    m_call.cancel();
    m_scheduledFrame = earliest;
    const Clock::Instant due = m_origin + earliest * kFrameInterval;
    m_call = m_clock.schedule(std::max(due - m_clock.monotonicNow(), Clock::Duration::zero()), nullptr,
                              [this] { tick(); });
}

void FrameTicker::tick() {
    const std::int64_t frame = frameAt(m_clock.monotonicNow());
    m_ticking = true;
    // A step may add or remove clients, itself or others: each due client is looked up again before it
    // steps, and one added during this frame waits for its own.
    std::vector<const QObject*> due;
    for (Client& client : m_clients) {
        if (client.nextFrame <= frame) {
            client.nextFrame = nextMultiple(frame, client.everyFrames);
            due.push_back(client.object);
        }
    }
    for (const QObject* object : due) {
        if (Client* client = this->client(object)) {
            const std::function<void()> step = client->step;
            step();
        }
    }
    m_ticking = false;
    if (m_clients.empty()) {
        dropIfIdle();  // the last thing this ticker does
        return;
    }
    reschedule();
}

void FrameTicker::dropIfIdle() {
    if (m_ticking || !m_clients.empty()) {
        return;
    }
    tickers().erase(&m_clock);
}
