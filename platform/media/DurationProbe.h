#pragma once

#include <functional>
#include <string>

namespace platform::media {

// Opens the media at `url` (file:// or http(s)://) without playing it and reports its
// duration in seconds on the main run loop, or -1.0 when it cannot be opened or has
// none. The probe keeps itself alive until it has reported, however long the media takes
// to answer, so the callback must own what it uses. Call on the main thread.
void probeDuration(const std::string& url, std::function<void(double)> callback);

} // namespace platform::media
