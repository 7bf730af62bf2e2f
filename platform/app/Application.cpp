#include "platform/app/Application.h"

#include "platform/foundation/ProcessLauncher.h"

namespace platform {

Application& Application::shared()
{
    static Application application;
    return application;
}

BackgroundTaskIdentifier Application::beginBackgroundTask(Task expirationHandler)
{
    std::lock_guard lock(m_mutex);
    const auto id = m_nextTask++;
    auto& loop = RunLoop::main();
    const TimerId timer = loop.scheduleTimer(kBackgroundTimeLimit, [this, id, handler = std::move(expirationHandler)] {
        bool active;
        {
            std::lock_guard lock(m_mutex);
            active = m_tasks.contains(id);
        }
        if (active && handler)
            handler();
    });
    m_tasks.emplace(id, TaskEntry { timer });
    return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier id)
{
    if (id == kBackgroundTaskInvalid)
        return;
    std::lock_guard lock(m_mutex);
    auto it = m_tasks.find(id);
    if (it == m_tasks.end())
        return;
    RunLoop::main().cancelTimer(it->second.expiryTimer);
    m_tasks.erase(it);
}

std::size_t Application::activeBackgroundTaskCount() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

bool Application::openURL(const std::string& url)
{
    if (m_opener)
        return m_opener(url);
    // The opener may start a browser and stay as long as it runs: it is started and left
    // to run, never waited for here, where the caller is the main thread.
    return ProcessLauncher::system()->launch({ "xdg-open", url }).ok();
}

void Application::setURLOpenerForTesting(std::function<bool(const std::string&)> opener)
{
    m_opener = std::move(opener);
}

} // namespace platform
