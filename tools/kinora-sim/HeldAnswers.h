#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Paths whose answers wait, before a byte is sent, until the test releases them: a slow
// server held at an exact point instead of one raced against the clock. Safe to use from
// any thread.
class HeldAnswers {
public:
    // Answers to paths starting with the prefix wait from now on.
    void hold(std::string pathPrefix);
    // Lets every waiting answer go on and holds no more.
    void release();

    // Waits while the path is held: until release(), or until stopping() turns true
    // (looked at every few milliseconds). Returns at once for a path not held.
    void waitIfHeld(std::string_view path, const std::function<bool()>& stopping);
    // Answers waiting now.
    std::size_t waitingCount() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_prefixes; // guarded by m_mutex
    std::size_t m_generation { 0 }; // guarded by m_mutex
    std::size_t m_waiting { 0 }; // guarded by m_mutex
};

} // namespace sim
