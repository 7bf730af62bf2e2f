#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace platform {

using BackgroundTaskIdentifier = std::uint64_t;
inline constexpr BackgroundTaskIdentifier kBackgroundTaskInvalid = 0;

// The application object of the platform: background tasks and opening URLs outside
// the application. Used on the main thread, except endBackgroundTask(), which any thread
// may call.
class Application {
public:
    static Application& shared();

    // How long a background task may run before its expiry handler is called.
    static constexpr std::chrono::minutes kBackgroundTimeLimit { 10 };

    // Begins a task that keeps the process doing work; when the time limit passes first,
    // the expiry handler runs on the main run loop.
    BackgroundTaskIdentifier beginBackgroundTask(Task expirationHandler);
    // Ends a task; kBackgroundTaskInvalid and unknown identifiers are ignored.
    void endBackgroundTask(BackgroundTaskIdentifier);
    std::size_t activeBackgroundTaskCount() const;

    // Opens a URL with the desktop's handler (xdg-open), started without waiting for it;
    // returns whether it was handed over (the handler could be started).
    bool openURL(const std::string& url);
    // Replaces the desktop handler (tests record what would be opened).
    void setURLOpenerForTesting(std::function<bool(const std::string&)>);

private:
    struct TaskEntry {
        TimerId expiryTimer;
    };
    mutable std::mutex m_mutex;
    std::map<BackgroundTaskIdentifier, TaskEntry> m_tasks; // guarded by m_mutex
    BackgroundTaskIdentifier m_nextTask { 1 };
    std::function<bool(const std::string&)> m_opener;
};

} // namespace platform
