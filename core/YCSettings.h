#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kinora {

// The playback settings: class operations over the preferences store.
class YCSettings {
public:
    static std::int64_t playbackQuality();
    static void setPlaybackQuality(std::int64_t code);
    // "240p" … "1080p" for the stored code, nothing for any other code.
    static std::optional<std::string> playbackQualityString();

    static bool allowBackgroundVideo();
    static void setAllowBackgroundVideo(bool);
    static bool allowBackgroundLocalVideo();
    static void setAllowBackgroundLocalVideo(bool);
    static bool autoFullscreen();
};

} // namespace kinora
