#pragma once

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace platform {

// Tells the main run loop when some files of one directory are written, created, moved in or
// removed (inotify), so a reader looks again at once instead of polling on a timer. One
// worker waits on the inotify descriptor and a stop pipe; a burst of changes posts the
// handler once (another post only after the first has run). Destroying the monitor stops
// and joins the worker; a post already made still runs, so the handler must hold what it
// uses weakly.
class FileChangeMonitor {
public:
    static Result<std::unique_ptr<FileChangeMonitor>> watch(const std::filesystem::path& directory, std::set<std::string> fileNames,
        std::function<void()> changed);
    ~FileChangeMonitor();
    FileChangeMonitor(const FileChangeMonitor&) = delete;
    FileChangeMonitor& operator=(const FileChangeMonitor&) = delete;

private:
    struct Shared {
        std::function<void()> changed;
        std::atomic<bool> posted { false };
    };

    FileChangeMonitor(FileDescriptor inotify, FileDescriptor stopRead, FileDescriptor stopWrite, std::set<std::string> fileNames,
        std::function<void()> changed);
    void work();

    FileDescriptor m_inotify;
    FileDescriptor m_stopRead;
    FileDescriptor m_stopWrite;
    const std::set<std::string> m_fileNames;
    const std::shared_ptr<Shared> m_shared;
    std::thread m_worker; // last: started once everything above exists
};

} // namespace platform
