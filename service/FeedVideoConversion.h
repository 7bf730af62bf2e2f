#pragma once

#include "core/FeedVideoFields.h"
#include "platform/gdata/Entry.h"

#include <optional>

namespace kinora {

// The fields the store copies from a video entry (title, author, thumbnail, ID and
// duration, through the display strings). Nothing for an entry without a video ID: the
// store names files after it.
std::optional<FeedVideoFields> feedVideoFieldsOfVideo(const platform::gdata::Entry&);

} // namespace kinora
