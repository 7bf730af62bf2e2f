#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Result.h"

#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kinora {

// Hands links from a second `kinora URL` to the window already running, over a Unix
// socket. The running window listens; each video link it receives is handed to its
// handler on the main run loop. Anything else a local process sends there (an address of
// no video, a sender of another user, a sender that does not finish in time) is dropped:
// the socket must not become a way to make the window open arbitrary addresses or to
// hold it up. A listener thread blocks on the socket and a stop pipe (no timed polling);
// the object owns the socket, the pipe and the thread, and removes the socket file when
// destroyed. Create and destroy on the main thread.
class KNLinkHandoff {
public:
    static constexpr std::size_t kMaxLinkLength = 8192;
    // How long one sender may take from its connection to the end of its link.
    static constexpr std::chrono::seconds kConnectionDeadline { 3 };

    struct Options {
        // The clock the connection deadline runs on. On a clock that is not real (a
        // test's manual clock) the listener waits for the sender's next bytes or the stop
        // and checks the deadline then, never on the real time.
        std::shared_ptr<platform::Clock> clock = platform::systemClock();
        platform::Clock::Duration connectionDeadline = kConnectionDeadline;
        // Whether a sender may hand over a link, by its credentials on the socket
        // (SO_PEERCRED), asked as soon as it connects. Null: only the user this process
        // runs as.
        std::function<bool(const ucred&)> acceptsPeer;
    };

    // $XDG_RUNTIME_DIR/kinora/links.sock, or links.sock in the caches directory when
    // there is no runtime directory.
    static std::filesystem::path socketPath();

    // Sends the link to the instance listening at the path and waits (a few seconds at
    // most) for it to take it. False when no instance of this user listens there or it
    // did not take the link.
    static bool sendToRunningInstance(const std::filesystem::path& socket, const std::string& url);

    // Listens at the path, replacing a socket file no instance listens on any more. The
    // socket's directory is made private to the user (created 0700, or an existing one of
    // the user's narrowed to it). An error when that cannot be done, when another instance
    // listens there or when the socket cannot be made.
    static platform::Result<std::unique_ptr<KNLinkHandoff>> listen(const std::filesystem::path& socket,
        std::function<void(const std::string& url)> handler, Options);
    static platform::Result<std::unique_ptr<KNLinkHandoff>> listen(const std::filesystem::path& socket,
        std::function<void(const std::string& url)> handler);
    ~KNLinkHandoff();

    KNLinkHandoff(const KNLinkHandoff&) = delete;
    KNLinkHandoff& operator=(const KNLinkHandoff&) = delete;

private:
    enum class Reading { Complete, Refused, Stopped };

    KNLinkHandoff(std::filesystem::path, platform::FileDescriptor listenFd, platform::FileDescriptor stopRead,
        platform::FileDescriptor stopWrite, std::function<void(const std::string&)>, Options);
    void serve();
    bool acceptsPeer(int client) const;
    // Reads one link until the sender closes its side, the link grows too long, the
    // connection's deadline passes or the stop is signalled.
    Reading readLink(int client, platform::Clock::TimePoint deadline, std::string& link) const;

    const std::filesystem::path m_path;
    const platform::FileDescriptor m_listenFd;
    const platform::FileDescriptor m_stopRead;
    const platform::FileDescriptor m_stopWrite;
    const Options m_options;
    // Shared with the tasks posted to the main run loop, which hold it weakly: a link
    // that arrives as the listener goes is dropped.
    std::shared_ptr<std::function<void(const std::string&)>> m_handler;
    std::thread m_thread;
};

} // namespace kinora
