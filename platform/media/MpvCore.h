#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

struct mpv_handle;
struct mpv_render_context;

namespace platform::media {

// One thing mpv said, copied off mpv's event so it can cross to the main thread.
struct MpvEvent {
    // CoreFailed: mpv could not be started; nothing else follows.
    enum class Kind { StartFile, FileLoaded, EndFile, PlaybackRestart, Property, LoadReply, CoreFailed };
    Kind kind { Kind::Property };
    std::string name; // of a property
    bool available { false }; // a property has a value; a loaded file knows its duration
    double number { 0 }; // double, int64 and flag properties; a loaded file's duration
    int reason { 0 }; // mpv_end_file_reason
    int error { 0 }; // mpv error code of an end
    long long entryId { 0 }; // playlist entry of a start, load, end or load reply
    std::uint64_t tag { 0 }; // of the command a reply answers
};

// An mpv core with the options of a player that never draws a window or reads the user's
// configuration, and a thread that starts it and then reads its events. Commands given
// before mpv is up wait in order and go to it once it is. The core is destroyed on a thread
// of its own after the owner lets go, so the owner never waits for mpv to start or end.
class MpvCore {
public:
    struct Options {
        bool audioOutput { true };
        bool renderApi { true }; // vo=libmpv for a render context, else vo=null
        bool untimed { false }; // every frame, as fast as possible, no sound
    };

    explicit MpvCore(Options);
    ~MpvCore();
    MpvCore(const MpvCore&) = delete;
    MpvCore& operator=(const MpvCore&) = delete;

    using Sink = std::function<void(const MpvEvent&)>;

    // Waits until every core let go of so far has been destroyed (for measurements that
    // must not overlap a previous player's winding down).
    static void waitForRetiredCores();

    // Starts mpv and reads its events on a thread of its own; `sink` runs there for each
    // one (and for a made-up LoadReply when mpv refuses a load outright, on the caller's
    // thread). `created` runs on that thread once mpv is up, before any command reaches it
    // (a render context must exist before a file loads).
    void start(Sink sink, std::function<void(mpv_handle*)> created = {});
    // Ends the event thread (quickly: it only waits for mpv's next event). The sink is not
    // called afterwards.
    void stopEvents();
    // A render context to free, after the event thread and before the core, on the
    // thread that destroys the core.
    void freeWithCore(mpv_render_context*);

    // Asynchronous commands and property changes: they never wait for the core.
    void command(std::initializer_list<const char*> args);
    // A "loadfile" whose playlist entry comes back as a LoadReply event carrying `tag`
    // (entry -1 when mpv refused it).
    void load(const std::string& url, std::uint64_t tag);
    void setFlag(const char* name, bool);
    void setDouble(const char* name, double);
    void setString(const char* name, const char* value);

private:
    void perform(std::function<void(mpv_handle*, const Sink&)>);

    const Options m_options;
    Sink m_sink;
    std::mutex m_mutex;
    mpv_handle* m_handle { nullptr }; // guarded by m_mutex until the event thread has ended
    bool m_failed { false }; // guarded by m_mutex
    std::vector<std::function<void(mpv_handle*, const Sink&)>> m_queued; // guarded by m_mutex
    mpv_render_context* m_renderContext { nullptr };
    std::shared_ptr<std::atomic<bool>> m_stopping;
    std::thread m_thread;
};

} // namespace platform::media
