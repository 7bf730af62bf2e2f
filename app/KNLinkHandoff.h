#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kinora {

// Hands links from a second `kinora URL` to the window already running, over a Unix
// socket. The running window listens; each link it receives is handed to its handler
// on the main run loop. A listener thread blocks on the socket and a stop pipe (no
// timed polling); the object owns the socket, the pipe and the thread, and removes the
// socket file when destroyed. Create and destroy on the main thread.
class KNLinkHandoff {
public:
    static constexpr std::size_t kMaxLinkLength = 8192;

    // $XDG_RUNTIME_DIR/kinora/links.sock, or links.sock in the caches directory when
    // there is no runtime directory.
    static std::filesystem::path socketPath();

    // Sends the link to the instance listening at the path and waits (a few seconds at
    // most) for it to take it. False when no instance listens there.
    static bool sendToRunningInstance(const std::filesystem::path& socket, const std::string& url);

    // Listens at the path, replacing a socket file no instance listens on any more. An
    // error when another instance listens there or the socket cannot be made.
    static platform::Result<std::unique_ptr<KNLinkHandoff>> listen(const std::filesystem::path& socket, std::function<void(const std::string& url)> handler);
    ~KNLinkHandoff();

    KNLinkHandoff(const KNLinkHandoff&) = delete;
    KNLinkHandoff& operator=(const KNLinkHandoff&) = delete;

private:
    KNLinkHandoff(std::filesystem::path, int listenFd, int stopRead, int stopWrite, std::function<void(const std::string&)>);
    void serve();

    std::filesystem::path m_path;
    int m_listenFd;
    int m_stopRead;
    int m_stopWrite;
    // Shared with the tasks posted to the main run loop, which hold it weakly: a link
    // that arrives as the listener goes is dropped.
    std::shared_ptr<std::function<void(const std::string&)>> m_handler;
    std::thread m_thread;
};

} // namespace kinora
