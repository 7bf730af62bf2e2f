#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace sim {

// Real, decodable clips for the media host: a test picture with a sine tone, in the
// container, codecs and picture size of each itag, made with ffmpeg on first use and kept
// in a cache folder (and in memory) so each is made once per machine.
class MediaClips {
public:
    struct Format {
        int width;
        int height;
        std::string extension; // "mp4", "3gp", "webm", "flv"
    };
    // Unknown itags have none.
    static const Format* format(int itag);

    // $KINORA_SIM_MEDIA_CACHE, else $XDG_CACHE_HOME/kinora-sim/media, else ~/.cache/...
    static std::filesystem::path defaultCacheDirectory();

    // The ffmpeg command line that writes the clip to `output`. Frames per second: 0 picks
    // a rate that keeps long clips quick to make.
    static std::vector<std::string> ffmpegArguments(int itag, int seconds, int framesPerSecond, const std::filesystem::path& output);

    // Makes the clip at `output` unless it is there already; false when ffmpeg fails.
    static bool generate(int itag, int seconds, int framesPerSecond, const std::filesystem::path& output);

    explicit MediaClips(std::filesystem::path cacheDirectory = defaultCacheDirectory());

    // The clip's bytes; null for an unknown itag or when it cannot be made. Safe on any
    // thread; callers asking for a clip being made wait for it.
    std::shared_ptr<const std::string> clip(int itag, int seconds);

private:
    std::filesystem::path m_directory;
    std::mutex m_mutex;
    std::map<std::pair<int, int>, std::shared_ptr<const std::string>> m_clips; // guarded by m_mutex
};

} // namespace sim
