/*
 * Makes real media clips by running ffmpeg on a generated test picture and a sine tone, in the
 * size and container the itag table gives. format() supplies each itag's picture size and
 * extension, and ffmpegArguments() turns that into a command line. generate() runs the command
 * through run() into a per-process partial file and renames the result into place. It skips all of
 * this when the output already holds bytes. clip() works under one mutex: it looks first in an
 * in-memory map keyed by (itag, seconds), then in the cache folder, and keeps the bytes it reads
 * for later callers.
 */
#include "tools/kinora-sim/MediaClips.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// The child is given this process's environment, passed to posix_spawnp explicitly.
extern char** environ;

namespace sim {

namespace {

// Bump when the recipe changes, so stale clips in a cache are not served.
constexpr int kRecipeVersion = 1;

// Gives true only when the program named by the first argument starts, exits normally and returns
// status 0.
bool run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // ffmpeg must not read the caller's terminal or clutter test output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns an error number rather than setting errno; a nonzero value means the
    // child never started and there is nothing to wait for.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    // A wait cut short by a signal is retried; any other wait failure counts as a failed run.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // A child killed by a signal is a failure, as is any nonzero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

const MediaClips::Format* MediaClips::format(int itag)
{
    // The table is built once, and the pointers format() returns into it stay valid for the life
    // of the program.
    static const std::map<int, Format> formats {
        { 5, { 400, 240, "flv" } },
        { 17, { 176, 144, "3gp" } },
        { 18, { 640, 360, "mp4" } },
        { 22, { 1280, 720, "mp4" } },
        { 34, { 640, 360, "flv" } },
        { 36, { 320, 240, "3gp" } },
        { 37, { 1920, 1080, "mp4" } },
        { 43, { 640, 360, "webm" } },
    };
    const auto found = formats.find(itag);
    return found == formats.end() ? nullptr : &found->second;
}

std::filesystem::path MediaClips::defaultCacheDirectory()
{
    // A variable that is set but empty is treated as unset.
    if (const char* dir = std::getenv("KINORA_SIM_MEDIA_CACHE"); dir && *dir)
        return dir;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        return std::filesystem::path(cache) / "kinora-sim" / "media";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "kinora-sim" / "media";
    return std::filesystem::temp_directory_path() / "kinora-sim-media";
}

std::vector<std::string> MediaClips::ffmpegArguments(int itag, int seconds, int framesPerSecond, const std::filesystem::path& output)
{
    const Format* clip = format(itag);
    if (!clip)
        return {};
    // Long clips get few frames so that making them stays quick.
    const int fps = framesPerSecond > 0 ? framesPerSecond : seconds <= 60 ? 10 : 2;
    const auto size = std::to_string(clip->width) + "x" + std::to_string(clip->height);
    // "-g" equal to the frame rate puts a key frame once per second of video.
    std::vector<std::string> args { "ffmpeg", "-nostdin", "-loglevel", "error", "-y",
        "-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=" + std::to_string(fps) + ":duration=" + std::to_string(seconds),
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=" + std::to_string(seconds),
        "-g", std::to_string(fps), "-pix_fmt", "yuv420p" };
    auto add = [&](std::initializer_list<const char*> more) { args.insert(args.end(), more.begin(), more.end()); };
    // Each branch names the container with "-f" because ffmpeg writes to a ".partNNN" name whose
    // extension does not tell it the format.
    switch (itag) {
    case 5:
        add({ "-c:v", "flv1", "-q:v", "8", "-c:a", "libmp3lame", "-b:a", "32k", "-f", "flv" });
        break;
    case 34:
        add({ "-c:v", "libx264", "-preset", "ultrafast", "-crf", "30", "-c:a", "aac", "-b:a", "48k", "-f", "flv" });
        break;
    case 17: case 36:
        add({ "-c:v", "mpeg4", "-q:v", "8", "-c:a", "aac", "-b:a", "32k", "-ac", "1", "-f", "3gp" });
        break;
    case 43:
        add({ "-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "300k", "-c:a", "libvorbis", "-f", "webm" });
        break;
    // Only itags found by format() get this far, so this branch takes the mp4 itags; "+faststart"
    // puts the index at the front of the file.
    default: // 18, 22, 37
        add({ "-c:v", "libx264", "-preset", "ultrafast", "-crf", "30", "-c:a", "aac", "-b:a", "48k", "-movflags", "+faststart", "-f", "mp4" });
        break;
    }
    args.push_back(output.string());
    return args;
}

bool MediaClips::generate(int itag, int seconds, int framesPerSecond, const std::filesystem::path& output)
{
    std::error_code error;
    // With an error code, file_size reports a missing file as the largest unsigned value, which is
    // above 0; the !error test keeps that from counting as a finished clip.
    if (std::filesystem::file_size(output, error) > 0 && !error)
        return true;
    if (!format(itag) || seconds <= 0)
        return false;
    // A failure here is not checked; it shows up later as a failed ffmpeg run.
    std::filesystem::create_directories(output.parent_path(), error);
    // Written under a name of this process and moved into place, so two processes making
    // the same clip never serve half of one.
    auto partial = output;
    // Example: "v1-itag18-30s.mp4" becomes "v1-itag18-30s.mp4.part4321" for process 4321.
    partial += ".part" + std::to_string(getpid());
    if (!run(ffmpegArguments(itag, seconds, framesPerSecond, partial))) {
        std::filesystem::remove(partial, error);
        return false;
    }
    // The partial file sits in the output's own folder, so the rename replaces the name in one
    // step.
    std::filesystem::rename(partial, output, error);
    return !error;
}

MediaClips::MediaClips(std::filesystem::path cacheDirectory)
    : m_directory(std::move(cacheDirectory))
{
}

std::shared_ptr<const std::string> MediaClips::clip(int itag, int seconds)
{
    const Format* clipFormat = format(itag);
    if (!clipFormat || seconds <= 0)
        return nullptr;
    // One lock for all: clips are made rarely, and a second caller of the same clip must
    // wait for it rather than run ffmpeg again.
    const std::lock_guard lock(m_mutex);
    const auto key = std::make_pair(itag, seconds);
    if (const auto found = m_clips.find(key); found != m_clips.end())
        return found->second;
    // Example: itag 18 for 30 seconds gives "v1-itag18-30s.mp4"; a new recipe version gives new
    // names.
    const auto path = m_directory / ("v" + std::to_string(kRecipeVersion) + "-itag" + std::to_string(itag) + "-" + std::to_string(seconds) + "s." + clipFormat->extension);
    if (!generate(itag, seconds, 0, path))
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto content = std::make_shared<const std::string>(bytes.str());
    // An empty read is not kept in the map, so the next call tries again.
    if (content->empty())
        return nullptr;
    // Map entries are never removed; callers share the bytes through the returned pointer.
    m_clips.emplace(key, content);
    return content;
}

} // namespace sim
