#pragma once

#include <chrono>
#include <functional>

namespace kinora::testing {

// Waits off any run loop until the predicate holds or the limit passes, and returns the
// predicate's last value. For a test thread that waits on other threads (a worker, a
// server): the limit is a fail-safe so that a fault fails the test instead of hanging it.
// Assert the result.
bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds limit = std::chrono::seconds(20));

} // namespace kinora::testing
