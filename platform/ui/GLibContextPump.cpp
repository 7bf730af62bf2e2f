#include "platform/ui/GLibContextPump.h"

#include "platform/foundation/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::ui {

// What the main thread and the watcher share. The watcher holds it too, so a turn posted
// just before the pump goes finds it still there (and marked gone).
struct GLibContextPump::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<GPollFD> fds;
    int timeout { -1 };
    bool armed { false }; // the watcher may poll fds
    bool polling { false }; // it is in poll() now
    bool cancel { false }; // the main thread wants the descriptors back
    bool quit { false };
    bool gone { false };
    std::atomic<bool> turnPosted { false };
    int interrupt { -1 }; // an eventfd that ends the watcher's poll
};

GLibContextPump::GLibContextPump()
    : m_context(g_main_context_default())
    , m_shared(std::make_shared<Shared>())
{
    // Owned by the main thread from now on: the libraries' sources dispatch here.
    g_main_context_acquire(m_context);
    m_shared->interrupt = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_watcher = std::thread([this] { watch(); });
    requestTurn();
}

GLibContextPump::~GLibContextPump()
{
    reclaim();
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->quit = true;
        m_shared->gone = true;
    }
    m_shared->changed.notify_all();
    m_watcher.join();
    if (m_shared->interrupt >= 0)
        close(m_shared->interrupt);
    g_main_context_release(m_context);
}

void GLibContextPump::requestTurn()
{
    if (m_shared->turnPosted.exchange(true))
        return;
    std::weak_ptr<Shared> weak = m_shared;
    RunLoop::main().post([this, weak] {
        auto shared = weak.lock();
        if (!shared)
            return;
        {
            std::lock_guard lock(shared->mutex);
            if (shared->gone)
                return;
        }
        turn();
    });
}

void GLibContextPump::reclaim()
{
    std::unique_lock lock(m_shared->mutex);
    if (!m_shared->armed)
        return;
    m_shared->cancel = true;
    if (m_shared->polling) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_shared->interrupt, &one, sizeof one);
    }
    m_shared->changed.wait(lock, [&] { return !m_shared->armed; });
}

void GLibContextPump::turn()
{
    m_shared->turnPosted = false;
    reclaim();
    ++m_turns;
    std::vector<GPollFD> fds;
    {
        std::lock_guard lock(m_shared->mutex);
        fds = m_shared->fds;
    }
    // The previous prepare and query are answered before the next prepare, as GLib needs.
    if (!fds.empty() || m_turns > 1) {
        if (g_main_context_check(m_context, m_maxPriority, fds.data(), static_cast<gint>(fds.size())))
            g_main_context_dispatch(m_context);
    }
    g_main_context_prepare(m_context, &m_maxPriority);
    gint timeout = -1;
    fds.resize(std::max<std::size_t>(fds.size(), 8));
    gint count = g_main_context_query(m_context, m_maxPriority, &timeout, fds.data(), static_cast<gint>(fds.size()));
    if (static_cast<std::size_t>(count) > fds.size()) {
        fds.resize(static_cast<std::size_t>(count));
        count = g_main_context_query(m_context, m_maxPriority, &timeout, fds.data(), count);
    }
    fds.resize(static_cast<std::size_t>(count));
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->fds = std::move(fds);
        m_shared->timeout = timeout;
        m_shared->armed = true;
    }
    m_shared->changed.notify_all();
}

void GLibContextPump::watch()
{
    const auto shared = m_shared;
    std::unique_lock lock(shared->mutex);
    while (true) {
        shared->changed.wait(lock, [&] { return shared->quit || (shared->armed && !shared->polling); });
        if (shared->quit)
            return;
        if (shared->cancel) {
            shared->cancel = false;
            shared->armed = false;
            shared->changed.notify_all();
            continue;
        }
        // A stale interrupt from a turn that found the poll already over.
        std::uint64_t drained;
        while (::read(shared->interrupt, &drained, sizeof drained) > 0) {
        }
        std::vector<pollfd> fds;
        for (const auto& fd : shared->fds)
            fds.push_back({ fd.fd, static_cast<short>(fd.events), 0 });
        fds.push_back({ shared->interrupt, POLLIN, 0 });
        const int timeout = shared->timeout;
        shared->polling = true;
        lock.unlock();
        int ready;
        do
            ready = ::poll(fds.data(), fds.size(), timeout);
        while (ready < 0 && errno == EINTR);
        lock.lock();
        shared->polling = false;
        const bool interrupted = fds.back().revents != 0 || shared->cancel;
        shared->cancel = false;
        for (std::size_t i = 0; i < shared->fds.size(); ++i)
            shared->fds[i].revents = static_cast<gushort>(fds[i].revents);
        shared->armed = false;
        shared->changed.notify_all();
        if (!interrupted && !shared->quit) {
            lock.unlock();
            requestTurn();
            lock.lock();
        }
    }
}

} // namespace platform::ui
