/*
 * Copies an entry's display strings into FeedVideoFields through YCFeedStringGenerator and gives
 * nothing when the entry has no video ID. A missing thumbnail becomes "" and a missing duration
 * becomes 0.
 */
#include "service/FeedVideoConversion.h"

#include "service/YCFeedStringGenerator.h"

namespace kinora {

std::optional<FeedVideoFields> feedVideoFieldsOfVideo(const platform::gdata::Entry& entry)
{
    auto videoID = YCFeedStringGenerator::videoIdOfVideo(entry);
    if (!videoID)
        return std::nullopt;
    FeedVideoFields fields;
    fields.videoID = std::move(*videoID);
    fields.title = YCFeedStringGenerator::titleOfVideo(entry);
    fields.author = YCFeedStringGenerator::authorOfVideo(entry);
    fields.thumbnailUrl = YCFeedStringGenerator::thumbnailUrlOfVideo(entry).value_or(std::string());
    fields.duration = YCFeedStringGenerator::durationNumberOfVideo(entry).value_or(0);
    return fields;
}

} // namespace kinora
