#pragma once

#include <atomic>

namespace kinora {

// The offline-features switch of this process (whether downloads, the cache button and
// the offline tabs are offered). The application delegate sets it once at start-up from
// its product rule; every floor below reads it here. Before start-up it is on, as the
// base delegate's rule has it, so a subsystem used on its own keeps its features.
class OfflineFeatures {
public:
    static bool enabled() { return s_enabled.load(std::memory_order_relaxed); }
    static void setEnabled(bool enabled) { s_enabled.store(enabled, std::memory_order_relaxed); }

private:
    static inline std::atomic<bool> s_enabled { true };
};

} // namespace kinora
