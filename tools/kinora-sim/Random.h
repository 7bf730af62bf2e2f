#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sim {

// A splitmix64 generator. Small, fast and the same on every platform and standard
// library, so one seed gives the same catalogue and the same stream bytes everywhere
// (the standard distributions are not specified bit for bit).
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next();
    // Uniform in [0, bound); bound 0 gives 0.
    std::uint64_t below(std::uint64_t bound);
    // Uniform in [low, high], both included.
    std::int64_t between(std::int64_t low, std::int64_t high);
    bool chance(double probability);

    template<typename T>
    const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }

    // The splitmix64 finaliser: a well-spread 64-bit hash of one word.
    static std::uint64_t mix(std::uint64_t);
    // FNV-1a over the bytes, finished with mix(); for keys made of text.
    static std::uint64_t hash(std::string_view text, std::uint64_t seed = 0);

private:
    std::uint64_t m_state;
};

} // namespace sim
