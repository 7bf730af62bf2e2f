#include "platform/media/DurationProbe.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/media/MpvCore.h"

#include <memory>
#include <set>
#include <utility>

namespace platform::media {

namespace {

// One probe: an mpv core without outputs that opens the item, and the deadline. Kept in
// the running set until it reports, is cancelled or reaches its deadline. Main thread only.
class Probe : public std::enable_shared_from_this<Probe> {
public:
    explicit Probe(std::function<void(double)> callback)
        : m_core({ .audioOutput = false, .renderApi = false })
        , m_callback(std::move(callback))
    {
    }

    // Probes under way, so each lives until it reports or is cancelled. A probe still
    // here at exit is destroyed with the set; its core winds down on a retired thread.
    static std::set<std::shared_ptr<Probe>>& running()
    {
        static std::set<std::shared_ptr<Probe>> probes;
        return probes;
    }

    void start(const std::string& url, Clock::Duration deadline)
    {
        const std::weak_ptr<Probe> weak = weak_from_this();
        m_deadline = Timer(RunLoop::main(), deadline, Timer::Repeats::No, [weak] {
            // A media host that does not answer in time counts as one that cannot open it.
            if (const auto self = weak.lock())
                self->report(-1.0);
        });
        m_core.setFlag("pause", true);
        m_core.start([weak](const MpvEvent& event) {
            RunLoop::performOnMain([weak, event] {
                if (const auto self = weak.lock())
                    self->handle(event);
            });
        });
        m_core.command({ "loadfile", url.c_str(), "replace" });
    }

    void cancel()
    {
        m_callback = nullptr;
        finish();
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
        auto callback = std::exchange(m_callback, nullptr);
        finish();
        callback(duration);
    }

    // Leaves the running set; the probe goes once the current task lets go of it, and its
    // core winds down off the main thread.
    void finish()
    {
        m_deadline.invalidate();
        auto self = shared_from_this();
        if (running().erase(self) > 0)
            RunLoop::main().post([self] {});
    }

    MpvCore m_core;
    std::function<void(double)> m_callback;
    Timer m_deadline;
    bool m_loaded { false };
    double m_duration { -1.0 };
};

} // namespace

DurationProbe::DurationProbe(std::function<void()> cancel)
    : m_cancel(std::move(cancel))
{
}

DurationProbe::~DurationProbe()
{
    cancel();
}

DurationProbe::DurationProbe(DurationProbe&& other) noexcept
    : m_cancel(std::exchange(other.m_cancel, nullptr))
{
}

DurationProbe& DurationProbe::operator=(DurationProbe&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_cancel = std::exchange(other.m_cancel, nullptr);
    }
    return *this;
}

void DurationProbe::cancel()
{
    if (auto cancel = std::exchange(m_cancel, nullptr))
        cancel();
}

DurationProbe probeDuration(const std::string& url, std::function<void(double)> callback, Clock::Duration deadline)
{
    auto probe = std::make_shared<Probe>(std::move(callback));
    Probe::running().insert(probe);
    probe->start(url, deadline);
    return DurationProbe([weak = std::weak_ptr<Probe>(probe)] {
        if (const auto probe = weak.lock())
            probe->cancel();
    });
}

} // namespace platform::media
