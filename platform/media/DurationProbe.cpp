#include "platform/media/DurationProbe.h"

#include "platform/foundation/RunLoop.h"
#include "platform/media/MpvCore.h"

#include <memory>
#include <set>

namespace platform::media {

namespace {

class Probe : public std::enable_shared_from_this<Probe> {
public:
    explicit Probe(std::function<void(double)> callback)
        : m_core({ .audioOutput = false, .renderApi = false })
        , m_callback(std::move(callback))
    {
    }

    // Probes under way, so each lives until it reports. Main thread only.
    static std::set<std::shared_ptr<Probe>>& running()
    {
        static std::set<std::shared_ptr<Probe>> probes;
        return probes;
    }

    void start(const std::string& url)
    {
        m_core.setFlag("pause", true);
        m_core.start([weak = weak_from_this()](const MpvEvent& event) {
            RunLoop::performOnMain([weak, event] {
                if (const auto self = weak.lock())
                    self->handle(event);
            });
        });
        m_core.command({ "loadfile", url.c_str(), "replace" });
    }

private:
    void handle(const MpvEvent& event)
    {
        switch (event.kind) {
        case MpvEvent::Kind::Property:
            if (event.name == "duration" && event.available && event.number > 0)
                m_duration = event.number;
            if (m_loaded && m_duration > 0)
                report(m_duration);
            return;
        case MpvEvent::Kind::FileLoaded:
            m_loaded = true;
            if (event.available && event.number > 0)
                m_duration = event.number;
            report(m_duration > 0 ? m_duration : -1.0);
            return;
        case MpvEvent::Kind::PlaybackRestart:
            return;
        case MpvEvent::Kind::EndFile:
            report(m_loaded && m_duration > 0 ? m_duration : -1.0);
            return;
        case MpvEvent::Kind::StartFile:
            return;
        case MpvEvent::Kind::LoadReply:
            if (event.entryId < 0)
                report(-1.0);
            return;
        case MpvEvent::Kind::CoreFailed:
            report(-1.0);
            return;
        }
    }

    void report(double duration)
    {
        if (!m_callback)
            return;
        auto callback = std::move(m_callback);
        m_callback = nullptr;
        // Released after this task; the core winds down off the main thread.
        auto self = shared_from_this();
        running().erase(self);
        RunLoop::main().post([self] {});
        callback(duration);
    }

    MpvCore m_core;
    std::function<void(double)> m_callback;
    bool m_loaded { false };
    double m_duration { -1.0 };
};

} // namespace

void probeDuration(const std::string& url, std::function<void(double)> callback)
{
    auto probe = std::make_shared<Probe>(std::move(callback));
    Probe::running().insert(probe);
    probe->start(url);
}

} // namespace platform::media
