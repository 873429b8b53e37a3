#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// The session's pipe microphone fed as a real one is: 20 ms blocks on the wall clock, silence unless
// the test has something said, which then goes out at the pace of speech. (The pipe source delivers
// whatever is written at once; a recording that starts later would otherwise miss it or get it all in
// a burst.) While nobody records, the server stops reading the pipe: silence that does not fit is
// dropped, as a microphone nobody listens to loses its sound, and what is to be said waits. What is
// left in the pipe at the end is read out.
class PacedMicrophone {
public:
    static constexpr int kSampleRate = 16000;
    static constexpr std::size_t kBlockSamples = kSampleRate / 50;

    explicit PacedMicrophone(const std::string& fifo)
        : m_fifo(fifo), m_fd(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) {
        if (m_fd >= 0) {
            m_thread = std::thread([this] { run(); });
        }
    }
    ~PacedMicrophone() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        // The next test to record from this microphone must not hear our silence first.
        const int drain = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (drain >= 0) {
            char bytes[4096];
            while (::read(drain, bytes, sizeof bytes) > 0) {
            }
            ::close(drain);
        }
    }
    PacedMicrophone(const PacedMicrophone&) = delete;
    PacedMicrophone& operator=(const PacedMicrophone&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Queues the samples after whatever is still to be said.
    void say(const std::vector<std::int16_t>& samples) {
        std::lock_guard lock(m_mutex);
        m_pending.insert(m_pending.end(), samples.begin(), samples.end());
    }
    bool isSilent() { return unsaid() == 0; }
    // Samples queued by say() that have not gone into the pipe yet.
    std::size_t unsaid() {
        std::lock_guard lock(m_mutex);
        return m_pending.size();
    }

private:
    void run() {
        auto next = std::chrono::steady_clock::now();
        std::vector<std::int16_t> block(kBlockSamples);
        while (!m_stop) {
            std::size_t spoken = 0;
            std::fill(block.begin(), block.end(), std::int16_t{0});
            {
                std::lock_guard lock(m_mutex);
                spoken = std::min(kBlockSamples, m_pending.size());
                std::copy_n(m_pending.begin(), spoken, block.begin());
            }
            // One block is far below PIPE_BUF: it goes in whole or not at all.
            const ssize_t written = ::write(m_fd, block.data(), block.size() * sizeof(std::int16_t));
            if (written > 0 && spoken > 0) {
                std::lock_guard lock(m_mutex);
                m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(spoken));
            }
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
    }

    std::string m_fifo;
    int m_fd;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::int16_t> m_pending;
};
