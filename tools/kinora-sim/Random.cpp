/*
 * Every value is drawn from one counter that next() advances by a fixed step and scrambles with
 * mix(); hash() also finishes with mix().
 */
#include "tools/kinora-sim/Random.h"

namespace sim {

std::uint64_t Random::mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t Random::next()
{
    m_state += 0x9e3779b97f4a7c15ULL;
    return mix(m_state);
}

std::uint64_t Random::below(std::uint64_t bound)
{
    if (bound == 0)
        return 0;
    // Rejection keeps the result unbiased for bounds that do not divide 2^64.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t value;
    do {
        value = next();
    } while (value >= limit);
    return value % bound;
}

std::int64_t Random::between(std::int64_t low, std::int64_t high)
{
    if (high <= low)
        return low;
    // Adding 1 includes both ends: for low 3 and high 5, below(3) gives 0 to 2, so the result is
    // 3, 4 or 5.
    return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low) + 1));
}

bool Random::chance(double probability)
{
    // The top 53 bits scaled by 2^-53 give a double in [0, 1), so probability 0 is never true and
    // 1 is always true.
    return static_cast<double>(next() >> 11) * 0x1.0p-53 < probability;
}

std::uint64_t Random::hash(std::string_view text, std::uint64_t seed)
{
    std::uint64_t h = 0xcbf29ce484222325ULL ^ mix(seed);
    for (const unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return mix(h);
}

} // namespace sim
