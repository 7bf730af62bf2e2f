#include "platform/media/MpvCore.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <mutex>
#include <string_view>
#include <vector>

namespace platform::media {

namespace {

// Threads that destroy a core after its player has gone. Joined at exit so none outlives
// the program's libraries; finished ones are joined whenever another is added.
class RetiredThreads {
public:
    static RetiredThreads& shared()
    {
        static RetiredThreads threads;
        return threads;
    }
    ~RetiredThreads()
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
    default:
        break;
    }
    return event;
}

} // namespace

MpvCore::MpvCore(Options options)
    : m_stopping(std::make_shared<std::atomic<bool>>(false))
{
    m_handle = mpv_create();
    if (!m_handle)
        return;
    // No user configuration, scripts, terminal, window or input handling: a library player.
    mpv_set_option_string(m_handle, "config", "no");
    mpv_set_option_string(m_handle, "terminal", "no");
    mpv_set_option_string(m_handle, "load-scripts", "no");
    mpv_set_option_string(m_handle, "ytdl", "no");
    mpv_set_option_string(m_handle, "input-default-bindings", "no");
    mpv_set_option_string(m_handle, "osc", "no");
    mpv_set_option_string(m_handle, "idle", "yes");
    // An item that ends stays loaded (paused at its end), so it can be sought again.
    mpv_set_option_string(m_handle, "keep-open", "yes");
    mpv_set_option_string(m_handle, "hwdec", "no");
    mpv_set_option_string(m_handle, "audio-display", "no");
    mpv_set_option_string(m_handle, "vo", options.renderApi ? "libmpv" : "null");
    // Without a sound device the null output plays silently in real time instead of failing.
    if (!options.audioOutput || mpv_set_option_string(m_handle, "ao", "pipewire,pulse,alsa,null") < 0)
        mpv_set_option_string(m_handle, "ao", options.audioOutput ? "pulse,alsa,null" : "null");
    if (options.untimed) {
        mpv_set_option_string(m_handle, "untimed", "yes");
        mpv_set_option_string(m_handle, "framedrop", "no");
        mpv_set_option_string(m_handle, "aid", "no");
    }
    if (mpv_initialize(m_handle) < 0) {
        mpv_terminate_destroy(m_handle);
        m_handle = nullptr;
        return;
    }
    for (const char* name : { "time-pos", "duration" })
        mpv_observe_property(m_handle, 0, name, MPV_FORMAT_DOUBLE);
    for (const char* name : { "paused-for-cache", "eof-reached" })
        mpv_observe_property(m_handle, 0, name, MPV_FORMAT_FLAG);
    for (const char* name : { "dwidth", "dheight" })
        mpv_observe_property(m_handle, 0, name, MPV_FORMAT_INT64);
}

void MpvCore::start(std::function<void(const MpvEvent&)> sink)
{
    if (!m_handle || m_thread.joinable())
        return;
    m_thread = std::thread([handle = m_handle, stopping = m_stopping, sink = std::move(sink)] {
        long long startedEntry = -1; // FILE_LOADED carries no entry: it is the last started one
        while (!stopping->load()) {
            mpv_event* event = mpv_wait_event(handle, -1);
            if (stopping->load() || event->event_id == MPV_EVENT_SHUTDOWN)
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
    });
}

void MpvCore::stopEvents()
{
    if (!m_thread.joinable())
        return;
    m_stopping->store(true);
    mpv_wakeup(m_handle);
    m_thread.join();
}

void MpvCore::freeWithCore(mpv_render_context* context)
{
    m_renderContext = context;
}

MpvCore::~MpvCore()
{
    if (!m_handle)
        return;
    stopEvents();
    // Destroying the core may take a while (closing a network stream), so it happens on a
    // retired thread of its own.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread reaper([handle = m_handle, context = m_renderContext, finished] {
        if (context)
            mpv_render_context_free(context);
        mpv_terminate_destroy(handle);
        finished->store(true);
    });
    RetiredThreads::shared().add(std::move(reaper), std::move(finished));
}

void MpvCore::command(std::initializer_list<const char*> args)
{
    if (!m_handle)
        return;
    std::vector<const char*> list(args);
    list.push_back(nullptr);
    mpv_command_async(m_handle, 0, list.data());
}

bool MpvCore::load(const std::string& url, std::uint64_t tag)
{
    if (!m_handle)
        return false;
    const char* args[] = { "loadfile", url.c_str(), "replace", nullptr };
    return mpv_command_async(m_handle, tag, args) >= 0;
}

void MpvCore::setFlag(const char* name, bool value)
{
    if (!m_handle)
        return;
    int flag = value ? 1 : 0;
    mpv_set_property_async(m_handle, 0, name, MPV_FORMAT_FLAG, &flag);
}

void MpvCore::setDouble(const char* name, double value)
{
    if (!m_handle)
        return;
    mpv_set_property_async(m_handle, 0, name, MPV_FORMAT_DOUBLE, &value);
}

void MpvCore::setString(const char* name, const char* value)
{
    if (!m_handle)
        return;
    mpv_set_property_async(m_handle, 0, name, MPV_FORMAT_STRING, &value);
}

} // namespace platform::media
