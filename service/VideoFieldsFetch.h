#pragma once

#include "core/FeedVideoFields.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <string>

namespace kinora {

// Fetches one video's entry (the single-video feed, as the detail screen does) and gives
// the fields the store copies from it: title, author, duration, thumbnail. Call on the
// main thread; the completion runs there exactly once, with the service's error when it
// gives none (its own message included, when it sends one).
void fetchVideoFields(const std::string& videoID, std::function<void(platform::Result<FeedVideoFields>)> completion);

} // namespace kinora
