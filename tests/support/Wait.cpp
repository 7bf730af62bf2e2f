/*
 * Polls the predicate with a yield between tries until it holds or the steady-clock deadline
 * passes.
 */
#include "tests/support/Wait.h"

#include <thread>

namespace kinora::testing {

bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return predicate();
        std::this_thread::yield();
    }
    return true;
}

} // namespace kinora::testing
