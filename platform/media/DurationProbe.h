#pragma once

#include "platform/foundation/Clock.h"

#include <chrono>
#include <functional>
#include <string>

namespace platform::media {

// A duration probe under way, as its starter holds it. Dropping the handle or cancel()
// ends the probe: its callback is not called and its media core winds down off the main
// thread. Main thread only.
class DurationProbe {
public:
    // How long a media host may take to open an item before the probe gives up.
    static constexpr std::chrono::seconds kDefaultDeadline { 20 };

    DurationProbe() = default;
    // A handle that runs `cancel` (at most once) when cancelled or dropped.
    explicit DurationProbe(std::function<void()> cancel);
    ~DurationProbe();
    DurationProbe(DurationProbe&&) noexcept;
    DurationProbe& operator=(DurationProbe&&) noexcept;
    DurationProbe(const DurationProbe&) = delete;
    DurationProbe& operator=(const DurationProbe&) = delete;

    void cancel();

private:
    std::function<void()> m_cancel;
};

// Opens the media at `url` (file:// or http(s)://) without playing it and reports its
// duration in seconds on the main run loop, or -1.0 when it cannot be opened, has none
// or has not opened by the deadline (on the main run loop's clock). Reports at most once,
// and never after the returned handle has cancelled the probe. Call on the main thread.
[[nodiscard]] DurationProbe probeDuration(const std::string& url, std::function<void(double)> callback,
    Clock::Duration deadline = DurationProbe::kDefaultDeadline);

} // namespace platform::media
