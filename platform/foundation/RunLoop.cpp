#include "platform/foundation/RunLoop.h"

#include <future>
#include <utility>

namespace platform {

namespace {

// Which loop is the main one. Never destroyed: threads that live for the process (the
// shared HTTP fetcher's workers) may post to the main loop while the process exits,
// after static destructors have run; they must find a live state, not a destroyed one.
struct MainLoopState {
    std::mutex mutex;
    std::shared_ptr<RunLoop> loop;
    std::thread::id thread;
};

MainLoopState& mainLoopState()
{
    static auto* const state = new MainLoopState;
    return *state;
}

thread_local RunLoop* t_current = nullptr;

} // namespace

RunLoop::RunLoop(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
    , m_owner(std::this_thread::get_id())
{
    if (auto* manual = dynamic_cast<ManualClock*>(m_clock.get()))
        manual->attach(this);
}

RunLoop::~RunLoop()
{
    if (auto* manual = dynamic_cast<ManualClock*>(m_clock.get()))
        manual->detach(this);
    if (t_current == this)
        t_current = nullptr;
}

namespace {

// The main loop, made on first use; shared, so a worker posting to it keeps it alive while
// the main thread replaces or drops it meanwhile.
std::shared_ptr<RunLoop> sharedMain()
{
    auto& state = mainLoopState();
    std::lock_guard lock(state.mutex);
    if (!state.loop) {
        state.loop = std::make_shared<RunLoop>();
        state.thread = std::this_thread::get_id();
    }
    return state.loop;
}

} // namespace

RunLoop& RunLoop::main()
{
    return *sharedMain();
}

void RunLoop::setMain(std::shared_ptr<RunLoop> loop)
{
    auto& state = mainLoopState();
    std::shared_ptr<RunLoop> previous;
    std::lock_guard lock(state.mutex);
    previous = std::exchange(state.loop, std::move(loop));
    state.thread = std::this_thread::get_id();
    if (state.loop)
        state.loop->m_owner = state.thread;
}

bool RunLoop::isMainThread()
{
    auto& state = mainLoopState();
    std::lock_guard lock(state.mutex);
    return state.loop && state.thread == std::this_thread::get_id();
}

RunLoop* RunLoop::current()
{
    if (t_current)
        return t_current;
    if (isMainThread())
        return &main();
    return nullptr;
}

void RunLoop::performOnMain(Task task, Wait wait)
{
    if (wait == Wait::Yes && isMainThread()) {
        task();
        return;
    }
    const auto loop = sharedMain();
    if (wait == Wait::No) {
        loop->post(std::move(task));
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    loop->post([&task, &done] {
        task();
        done.set_value();
    });
    finished.wait();
}

void RunLoop::adopt()
{
    t_current = this;
}

void RunLoop::post(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wakeup.notify_all();
    wakeUp();
}

void RunLoop::setWakeUpHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_wakeUpHandler = handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
}

void RunLoop::wakeUp()
{
    std::shared_ptr<const std::function<void()>> handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_wakeUpHandler;
    }
    // Outside the lock: the handler may post or read the queue itself.
    if (handler)
        (*handler)();
}

TimerId RunLoop::scheduleTimer(Clock::Duration delay, Task task, std::optional<Clock::Duration> repeatInterval)
{
    if (delay < Clock::Duration::zero())
        delay = Clock::Duration::zero();
    // A zero repeat interval would spin; treat it as a minimal one.
    if (repeatInterval && *repeatInterval <= Clock::Duration::zero())
        repeatInterval = std::chrono::milliseconds(1);
    TimerId id;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextTimerId++;
        m_timers.emplace(id, TimerEntry { m_clock->now() + delay, repeatInterval, std::make_shared<Task>(std::move(task)) });
    }
    m_wakeup.notify_all();
    wakeUp();
    return id;
}

void RunLoop::cancelTimer(TimerId id)
{
    std::lock_guard lock(m_mutex);
    m_timers.erase(id);
}

bool RunLoop::hasPendingTasks() const
{
    std::lock_guard lock(m_mutex);
    return !m_tasks.empty();
}

std::optional<Clock::TimePoint> RunLoop::nextTimerDue() const
{
    std::lock_guard lock(m_mutex);
    std::optional<Clock::TimePoint> earliest;
    for (const auto& [id, timer] : m_timers) {
        if (!earliest || timer.due < *earliest)
            earliest = timer.due;
    }
    return earliest;
}

bool RunLoop::runOnePostedTask()
{
    Task task;
    {
        std::lock_guard lock(m_mutex);
        if (m_tasks.empty())
            return false;
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
    }
    task();
    return true;
}

bool RunLoop::fireOneDueTimer(Clock::TimePoint upTo)
{
    std::shared_ptr<Task> task;
    {
        std::lock_guard lock(m_mutex);
        // Earliest due first; among equal times, the one scheduled first (lowest id).
        auto chosen = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.due <= upTo && (chosen == m_timers.end() || it->second.due < chosen->second.due))
                chosen = it;
        }
        if (chosen == m_timers.end())
            return false;
        task = chosen->second.task;
        if (chosen->second.repeat)
            chosen->second.due += *chosen->second.repeat;
        else
            m_timers.erase(chosen);
    }
    // The task is shared so a repeating timer may invalidate itself while running.
    (*task)();
    return true;
}

int RunLoop::runUntilIdle()
{
    adopt();
    int ran = 0;
    for (;;) {
        // Each pass runs only what was due when it started, so a repeating timer with
        // a tiny interval on a real clock cannot keep this loop busy forever.
        const auto now = m_clock->now();
        bool any = false;
        std::size_t pending;
        {
            std::lock_guard lock(m_mutex);
            pending = m_tasks.size();
        }
        for (std::size_t i = 0; i < pending && runOnePostedTask(); ++i) {
            any = true;
            ++ran;
        }
        std::size_t timers;
        {
            std::lock_guard lock(m_mutex);
            timers = m_timers.size();
        }
        for (std::size_t i = 0; i < timers && fireOneDueTimer(now); ++i) {
            any = true;
            ++ran;
        }
        if (!any)
            return ran;
    }
}

void RunLoop::run()
{
    adopt();
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = false;
    }
    for (;;) {
        runUntilIdle();
        std::unique_lock lock(m_mutex);
        if (m_stopRequested) {
            m_stopRequested = false;
            return;
        }
        if (!m_tasks.empty())
            continue;
        std::optional<Clock::TimePoint> next;
        for (const auto& [id, timer] : m_timers) {
            if (!next || timer.due < *next)
                next = timer.due;
        }
        if (next && m_clock->isReal())
            m_wakeup.wait_until(lock, *next);
        else
            m_wakeup.wait(lock);
    }
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
    }
    m_wakeup.notify_all();
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout)
{
    adopt();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        runUntilIdle();
        if (predicate())
            return true;
        std::unique_lock lock(m_mutex);
        if (!m_tasks.empty())
            continue;
        auto wakeAt = deadline;
        if (m_clock->isReal()) {
            for (const auto& [id, timer] : m_timers)
                wakeAt = std::min(wakeAt, timer.due);
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return predicate();
        // Wake at least every 50 ms so predicates on state changed by other threads are seen.
        wakeAt = std::min(wakeAt, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
        m_wakeup.wait_until(lock, wakeAt);
    }
}

} // namespace platform
