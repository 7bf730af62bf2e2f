/*
 * Spawns helper programs with posix_spawnp and keeps their process ids, so children that have
 * ended are collected without blocking each time another is launched and when the launcher is
 * destroyed. system() returns one function-local static launcher, shared by every caller.
 */
#include "platform/foundation/ProcessLauncher.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

namespace {

class SpawnProcessLauncher final : public ProcessLauncher {
public:
    // Only children that have already ended are collected; the others keep running.
    ~SpawnProcessLauncher() override { reap(); }

    Status launch(const std::vector<std::string>& argv) override
    {
        if (argv.empty() || argv.front().empty())
            return Error("ProcessLauncherErrorDomain", 1, "No program to start.");
        // posix_spawnp takes a null-terminated array of non-const char pointers; argv outlives the
        // call, so the pointers stay valid.
        std::vector<char*> arguments;
        for (const auto& argument : argv)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        std::lock_guard lock(m_mutex);
        reapLocked();
        pid_t child = 0;
        // posix_spawnp returns its error number instead of setting errno, so that number becomes
        // both the error code and the strerror text.
        const int result = posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ);
        if (result != 0)
            return Error("ProcessLauncherErrorDomain", result, "Could not start " + argv.front() + ": " + std::strerror(result));
        m_children.push_back(child);
        return success();
    }

private:
    void reap()
    {
        std::lock_guard lock(m_mutex);
        reapLocked();
    }

    // Collects the helpers that have ended, without waiting for the others.
    void reapLocked()
    {
        std::erase_if(m_children, [](pid_t child) {
            int status = 0;
            const pid_t done = waitpid(child, &status, WNOHANG);
            // ECHILD means there is no such child left to wait for, so the id is dropped instead
            // of being kept forever.
            return done == child || (done < 0 && errno == ECHILD);
        });
    }

    std::mutex m_mutex;
    std::vector<pid_t> m_children; // guarded by m_mutex
};

} // namespace

std::shared_ptr<ProcessLauncher> ProcessLauncher::system()
{
    static const auto launcher = std::make_shared<SpawnProcessLauncher>();
    return launcher;
}

} // namespace platform
