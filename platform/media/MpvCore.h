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
    std::string text; // string properties
    int reason { 0 }; // mpv_end_file_reason
    int error { 0 }; // mpv error code of an end
    long long entryId { 0 }; // playlist entry of a start, load, end or load reply
    std::uint64_t tag { 0 }; // of the command a reply answers
};

// An mpv core with the options of a player that never draws a window or reads the user's
// configuration, and a thread that starts it and then reads its events. Commands given
// before mpv is up wait in order and go to it once it is. The owner never waits for mpv:
// a core let go of while mpv is still starting is finished by its own thread once mpv is
// up, and a running core is destroyed on a thread of its own. Those threads are joined
// at exit, by a registry every core keeps alive, whatever order statics go in.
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
    // Runs on every start thread before it starts mpv (tests hold a start there to act
    // while mpv is "still starting"); none by default.
    static void setStartGateForTesting(std::function<void()>);

    // Starts mpv and reads its events on a thread of its own; `sink` runs there for each
    // one (and for a made-up LoadReply when mpv refuses a load outright, on the caller's
    // thread). `created` runs on that thread once mpv is up, before any command reaches it
    // (a render context must exist before a file loads). Neither runs once stopEvents()
    // has returned.
    void start(Sink sink, std::function<void(mpv_handle*)> created = {});
    // Ends the event thread. Once mpv is up this waits only for mpv's next event; while
    // mpv is still starting it does not wait at all: the thread finishes mpv by itself.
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

    class RetiredThreads;

private:
    struct Shared;
    using Operation = std::function<void(mpv_handle*, const Sink&)>;
    void perform(Operation);

    std::shared_ptr<RetiredThreads> m_retired; // first: outlives everything below
    std::shared_ptr<Shared> m_shared;
    mpv_render_context* m_renderContext { nullptr };
    bool m_handedOff { false }; // the start thread finishes the core itself
    std::thread m_thread;
};

} // namespace platform::media
