#include "platform/media/MpvCore.h"

#include "platform/media/SoundLibraryMessages.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <mutex>
#include <utility>
#include <string_view>
#include <vector>

namespace platform::media {

// Threads that finish a core after its owner has let go: they destroy a running core, or
// wait for a starting one to come up and destroy it then. Joined when the last core and
// the process's own reference have gone, so none outlives the program's libraries;
// finished ones are joined whenever another is added.
class MpvCore::RetiredThreads {
public:
    static std::shared_ptr<RetiredThreads> shared()
    {
        // Every core holds a reference, so a core destroyed during static destruction
        // (a probe still running at exit) still finds the registry.
        static const std::shared_ptr<RetiredThreads> threads = std::make_shared<RetiredThreads>();
        return threads;
    }
    ~RetiredThreads() { joinAll(); }
    void joinAll()
    {
        std::vector<Entry> entries;
        {
            const std::lock_guard lock(m_mutex);
            entries.swap(m_entries);
        }
        for (auto& entry : entries)
            entry.thread.join();
    }
    void add(std::thread thread, std::shared_ptr<std::atomic<bool>> finished)
    {
        std::vector<Entry> done;
        {
            const std::lock_guard lock(m_mutex);
            std::erase_if(m_entries, [&](Entry& entry) {
                if (!entry.finished->load())
                    return false;
                done.push_back(std::move(entry));
                return true;
            });
            m_entries.push_back({ std::move(thread), std::move(finished) });
        }
        for (auto& entry : done)
            entry.thread.join();
    }

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// What the owner and the event thread share. The thread holds it, never the owner, so
// the owner may go while mpv is still starting.
struct MpvCore::Shared {
    explicit Shared(Options o)
        : options(o)
    {
    }
    const Options options;
    Sink sink; // set before the thread starts
    std::mutex mutex;
    mpv_handle* handle { nullptr }; // guarded by mutex; set once mpv is up
    bool failed { false }; // guarded by mutex
    std::vector<Operation> queued; // guarded by mutex
    // The owner let go (written under mutex): nothing more is delivered to it.
    std::atomic<bool> released { false };
    // The thread has ended (or is about to): it can be joined without waiting.
    std::shared_ptr<std::atomic<bool>> finished { std::make_shared<std::atomic<bool>>(false) };
};

namespace {

std::mutex g_startGateMutex;
std::function<void()> g_startGate; // guarded by g_startGateMutex

void passStartGate()
{
    std::function<void()> gate;
    {
        const std::lock_guard lock(g_startGateMutex);
        gate = g_startGate;
    }
    if (gate)
        gate();
}

MpvEvent propertyEvent(const mpv_event_property& property)
{
    MpvEvent event;
    event.kind = MpvEvent::Kind::Property;
    event.name = property.name;
    switch (property.format) {
    case MPV_FORMAT_DOUBLE:
        event.available = true;
        event.number = *static_cast<double*>(property.data);
        break;
    case MPV_FORMAT_INT64:
        event.available = true;
        event.number = static_cast<double>(*static_cast<int64_t*>(property.data));
        break;
    case MPV_FORMAT_FLAG:
        event.available = true;
        event.number = *static_cast<int*>(property.data) ? 1 : 0;
        break;
    case MPV_FORMAT_STRING:
        if (const char* text = *static_cast<char**>(property.data)) {
            event.available = true;
            event.text = text;
        }
        break;
    default:
        break;
    }
    return event;
}

} // namespace

namespace {

// A core with the options of a library player, initialized; null when mpv cannot start.
mpv_handle* createCore(const MpvCore::Options& options)
{
    SoundLibraryMessages::quiet();
    mpv_handle* handle = mpv_create();
    if (!handle)
        return nullptr;
    // No user configuration, scripts, terminal, window or input handling: a library player.
    mpv_set_option_string(handle, "config", "no");
    mpv_set_option_string(handle, "terminal", "no");
    mpv_set_option_string(handle, "load-scripts", "no");
    mpv_set_option_string(handle, "ytdl", "no");
    mpv_set_option_string(handle, "input-default-bindings", "no");
    mpv_set_option_string(handle, "osc", "no");
    mpv_set_option_string(handle, "idle", "yes");
    // An item that ends stays loaded (paused at its end), so it can be sought again.
    mpv_set_option_string(handle, "keep-open", "yes");
    mpv_set_option_string(handle, "hwdec", "no");
    mpv_set_option_string(handle, "audio-display", "no");
    mpv_set_option_string(handle, "vo", options.renderApi ? "libmpv" : "null");
    // Without a sound device the null output plays silently in real time instead of failing.
    if (!options.audioOutput || mpv_set_option_string(handle, "ao", "pipewire,pulse,alsa,null") < 0)
        mpv_set_option_string(handle, "ao", options.audioOutput ? "pulse,alsa,null" : "null");
    if (options.untimed) {
        mpv_set_option_string(handle, "untimed", "yes");
        mpv_set_option_string(handle, "framedrop", "no");
        mpv_set_option_string(handle, "aid", "no");
    }
    if (mpv_initialize(handle) < 0) {
        mpv_terminate_destroy(handle);
        return nullptr;
    }
    for (const char* name : { "time-pos", "duration", "demuxer-cache-time" })
        mpv_observe_property(handle, 0, name, MPV_FORMAT_DOUBLE);
    for (const char* name : { "paused-for-cache", "eof-reached" })
        mpv_observe_property(handle, 0, name, MPV_FORMAT_FLAG);
    for (const char* name : { "dwidth", "dheight" })
        mpv_observe_property(handle, 0, name, MPV_FORMAT_INT64);
    // Which sound output opened: "null" when no device answered.
    if (options.audioOutput)
        mpv_observe_property(handle, 0, "current-ao", MPV_FORMAT_STRING);
    return handle;
}

} // namespace

MpvCore::MpvCore(Options options)
    : m_retired(RetiredThreads::shared())
    , m_shared(std::make_shared<Shared>(options))
{
}

void MpvCore::start(std::function<void(const MpvEvent&)> sink, std::function<void(mpv_handle*)> created)
{
    if (m_thread.joinable() || m_shared->released)
        return;
    m_shared->sink = sink;
    m_thread = std::thread([shared = m_shared, sink = std::move(sink), created = std::move(created)] {
        // Starting mpv takes a while; it happens here so that the owner never waits.
        passStartGate();
        mpv_handle* handle = createCore(shared->options);
        std::unique_lock lock(shared->mutex);
        if (shared->released) {
            // The owner went meanwhile: nothing is told, and the core ends here.
            lock.unlock();
            if (handle)
                mpv_terminate_destroy(handle);
            shared->finished->store(true);
            return;
        }
        if (!handle) {
            shared->failed = true;
            shared->queued.clear();
            MpvEvent failed;
            failed.kind = MpvEvent::Kind::CoreFailed;
            sink(failed);
            shared->finished->store(true);
            return;
        }
        // Under the lock, so the owner cannot go while its callback runs.
        if (created)
            created(handle);
        // What the owner asked for meanwhile goes to mpv in order, before anything new.
        shared->handle = handle;
        for (auto& operation : std::exchange(shared->queued, {}))
            operation(handle, sink);
        lock.unlock();
        long long startedEntry = -1; // FILE_LOADED carries no entry: it is the last started one
        while (!shared->released) {
            mpv_event* event = mpv_wait_event(handle, -1);
            if (shared->released || event->event_id == MPV_EVENT_SHUTDOWN)
                break;
            MpvEvent copy;
            switch (event->event_id) {
            case MPV_EVENT_START_FILE:
                copy.kind = MpvEvent::Kind::StartFile;
                copy.entryId = static_cast<mpv_event_start_file*>(event->data)->playlist_entry_id;
                startedEntry = copy.entryId;
                break;
            case MPV_EVENT_FILE_LOADED:
                copy.kind = MpvEvent::Kind::FileLoaded;
                copy.entryId = startedEntry;
                // The duration as the file opened (this thread may wait for mpv): known
                // together with the load, whatever order property changes come in.
                copy.available = mpv_get_property(handle, "duration", MPV_FORMAT_DOUBLE, &copy.number) >= 0;
                break;
            case MPV_EVENT_COMMAND_REPLY: {
                if (event->reply_userdata == 0)
                    continue;
                copy.kind = MpvEvent::Kind::LoadReply;
                copy.tag = event->reply_userdata;
                copy.entryId = -1;
                const auto& result = static_cast<mpv_event_command*>(event->data)->result;
                if (event->error >= 0 && result.format == MPV_FORMAT_NODE_MAP) {
                    for (int i = 0; i < result.u.list->num; ++i) {
                        const auto& value = result.u.list->values[i];
                        if (std::string_view(result.u.list->keys[i]) == "playlist_entry_id" && value.format == MPV_FORMAT_INT64)
                            copy.entryId = value.u.int64;
                    }
                }
                break;
            }
            case MPV_EVENT_PLAYBACK_RESTART:
                copy.kind = MpvEvent::Kind::PlaybackRestart;
                break;
            case MPV_EVENT_END_FILE: {
                const auto* end = static_cast<mpv_event_end_file*>(event->data);
                copy.kind = MpvEvent::Kind::EndFile;
                copy.reason = end->reason;
                copy.error = end->error;
                copy.entryId = end->playlist_entry_id;
                break;
            }
            case MPV_EVENT_PROPERTY_CHANGE:
                copy = propertyEvent(*static_cast<mpv_event_property*>(event->data));
                break;
            default:
                continue;
            }
            sink(copy);
        }
        shared->finished->store(true);
    });
}

void MpvCore::waitForRetiredCores()
{
    RetiredThreads::shared()->joinAll();
}

void MpvCore::setStartGateForTesting(std::function<void()> gate)
{
    const std::lock_guard lock(g_startGateMutex);
    g_startGate = std::move(gate);
}

void MpvCore::stopEvents()
{
    if (!m_thread.joinable())
        return;
    bool starting = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->released = true;
        starting = !m_shared->handle && !m_shared->failed;
        if (m_shared->handle)
            mpv_wakeup(m_shared->handle);
    }
    if (starting) {
        // mpv is still starting (which can take long): the thread ends it by itself once
        // it is up, and the registry joins the thread.
        m_handedOff = true;
        m_retired->add(std::move(m_thread), m_shared->finished);
        return;
    }
    m_thread.join();
}

void MpvCore::perform(Operation operation)
{
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->handle) {
        operation(m_shared->handle, m_shared->sink);
    } else if (!m_shared->failed && !m_shared->released) {
        m_shared->queued.push_back(std::move(operation));
    }
}

void MpvCore::freeWithCore(mpv_render_context* context)
{
    m_renderContext = context;
}

MpvCore::~MpvCore()
{
    stopEvents();
    mpv_handle* handle = nullptr;
    {
        const std::lock_guard lock(m_shared->mutex);
        handle = m_handedOff ? nullptr : std::exchange(m_shared->handle, nullptr);
    }
    if (!handle) {
        // Never started, failed, or finished by its start thread: only a render context
        // could be left, and there is none without a running core.
        return;
    }
    // Destroying the core may take a while (closing a network stream), so it happens on a
    // retired thread of its own.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread reaper([handle, context = m_renderContext, finished] {
        if (context)
            mpv_render_context_free(context);
        mpv_terminate_destroy(handle);
        finished->store(true);
    });
    m_retired->add(std::move(reaper), std::move(finished));
}

void MpvCore::command(std::initializer_list<const char*> args)
{
    std::vector<std::string> words(args.begin(), args.end());
    perform([words = std::move(words)](mpv_handle* handle, const Sink&) {
        std::vector<const char*> list;
        for (const auto& word : words)
            list.push_back(word.c_str());
        list.push_back(nullptr);
        mpv_command_async(handle, 0, list.data());
    });
}

void MpvCore::load(const std::string& url, std::uint64_t tag)
{
    perform([url, tag](mpv_handle* handle, const Sink& sink) {
        const char* args[] = { "loadfile", url.c_str(), "replace", nullptr };
        if (mpv_command_async(handle, tag, args) >= 0)
            return;
        // Refused at once: no reply will come, so one is made up.
        MpvEvent refused;
        refused.kind = MpvEvent::Kind::LoadReply;
        refused.tag = tag;
        refused.entryId = -1;
        if (sink)
            sink(refused);
    });
}

void MpvCore::setFlag(const char* name, bool value)
{
    perform([name = std::string(name), value](mpv_handle* handle, const Sink&) {
        int flag = value ? 1 : 0;
        mpv_set_property_async(handle, 0, name.c_str(), MPV_FORMAT_FLAG, &flag);
    });
}

void MpvCore::setDouble(const char* name, double value)
{
    perform([name = std::string(name), value](mpv_handle* handle, const Sink&) {
        double number = value;
        mpv_set_property_async(handle, 0, name.c_str(), MPV_FORMAT_DOUBLE, &number);
    });
}

void MpvCore::setString(const char* name, const char* value)
{
    perform([name = std::string(name), value = std::string(value)](mpv_handle* handle, const Sink&) {
        const char* text = value.c_str();
        mpv_set_property_async(handle, 0, name.c_str(), MPV_FORMAT_STRING, &text);
    });
}

} // namespace platform::media
