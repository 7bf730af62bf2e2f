#pragma once

#include "tools/kinora-sim/CatalogueRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Videos with the same IDs in every catalogue that the video information refuses
// ("status=fail") and only the mobile watch page plays, as real clips; no feed, search or
// suggestion lists them. Their watch pages play a 30-second advertisement first.
class WebOnlyVideos {
public:
    // The advertisement: a 30-second clip.
    static constexpr const char* kAdvert = "WebAdvert30";
    // 95 s: the advertisement, then the video from its <video>'s <source> children (the
    // first refused by the media host, the second its real stream), addresses relative.
    static constexpr const char* kSourceChildren = "WebPlayAd01";
    // 75 s: the advertisement, then the video from the <video>'s src attribute.
    static constexpr const char* kSrcAttribute = "WebPlayAd02";
    // 150 s by its entry, but its page offers the advertisement and then the 95-second
    // media of kSourceChildren: never media of the right duration.
    static constexpr const char* kWrongDuration = "WebNoMatch1";
    // 100 s and 102 s by their entries; their pages offer the advertisement and then the
    // 95-second media of kSourceChildren: 5 s short is within 5 % of 100 s, 7 s short is
    // not within 5 % of 102 s (even with the difference cut to whole seconds).
    static constexpr const char* kWithinTolerance = "WebEdge0100";
    static constexpr const char* kBeyondTolerance = "WebEdge0102";

    // The records, appended to a catalogue after everything it generated.
    static std::vector<Video> make(const std::string& uploader, const std::string& category, platform::Date published);
    static bool contains(std::string_view videoId);
    // The media elements of the watch page of one of them (empty for another ID).
    static std::string watchPageMedia(std::string_view videoId, std::string_view secret, bool autoplay);
};

} // namespace sim
