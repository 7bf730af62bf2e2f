#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

struct mpv_handle;
struct mpv_render_context;

namespace platform::media {

// One thing mpv said, copied off mpv's event so it can cross to the main thread.
struct MpvEvent {
    enum class Kind { StartFile, FileLoaded, EndFile, PlaybackRestart, Property, LoadReply };
    Kind kind { Kind::Property };
    std::string name; // of a property
    bool available { false }; // a property has a value
    double number { 0 }; // double, int64 and flag properties
    int reason { 0 }; // mpv_end_file_reason
    int error { 0 }; // mpv error code of an end
    long long entryId { 0 }; // playlist entry of a start, load, end or load reply
    std::uint64_t tag { 0 }; // of the command a reply answers
};

// An mpv core with the options of a player that never draws a window or reads the user's
// configuration, and a thread reading its events. The handle is destroyed on that thread
// after the owner lets go, so the owner never waits for mpv to wind down.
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

    mpv_handle* handle() const { return m_handle; }
    bool isValid() const { return m_handle != nullptr; }

    // Starts reading events; `sink` runs on the event thread for each one.
    void start(std::function<void(const MpvEvent&)> sink);
    // Ends the event thread (quickly: it only waits for mpv's next event). The sink is not
    // called afterwards.
    void stopEvents();
    // A render context to free, after the event thread and before the core, on the
    // thread that destroys the core.
    void freeWithCore(mpv_render_context*);

    // Asynchronous commands and property changes: they never wait for the core.
    void command(std::initializer_list<const char*> args);
    // A "loadfile" whose playlist entry comes back as a LoadReply event carrying `tag`.
    // False when mpv refused it at once (no reply comes then).
    bool load(const std::string& url, std::uint64_t tag);
    void setFlag(const char* name, bool);
    void setDouble(const char* name, double);
    void setString(const char* name, const char* value);

private:
    mpv_handle* m_handle { nullptr };
    mpv_render_context* m_renderContext { nullptr };
    std::shared_ptr<std::atomic<bool>> m_stopping;
    std::thread m_thread;
};

} // namespace platform::media
