#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Paths whose answers drip: after the headers, one body byte at a time, a byte every
// kInterval, without end, until the test releases them or the server stops. Stands for
// a server that never quite stops talking. Safe to use from any thread.
class Drips {
public:
    static constexpr std::chrono::milliseconds kInterval { 100 };

    // Answers to paths starting with the prefix drip from now on.
    void add(std::string pathPrefix);
    // Ends every dripping answer (each then completes) and drips no more.
    void release();

    bool matches(std::string_view path) const;
    // Waits until the next byte is due; false when the answer must end (released, or
    // stopping() returns true).
    template<typename StopCheck>
    bool waitForNextByte(std::size_t generation, StopCheck stopping)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, kInterval, [&] { return m_generation != generation; });
        return m_generation == generation && !stopping();
    }
    // Identifies the current set of drips; release() starts a new one.
    std::size_t generation() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_prefixes; // guarded by m_mutex
    std::size_t m_generation { 0 }; // guarded by m_mutex
};

} // namespace sim
