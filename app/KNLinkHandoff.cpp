/*
 * Carries links from a second process to the running window over a Unix stream socket. The sender
 * connects, checks the peer's user, writes the link, half-closes and waits for a one-byte reply.
 * The listener thread takes one connection at a time, checks the peer's user, reads until end of
 * stream within a deadline and posts video links to the main run loop. A pipe stops that thread:
 * the destructor writes to it, each poll also watches its read end, and the join follows.
 */
#include "app/KNLinkHandoff.h"

#include "core/YCApplication.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kinora {

namespace {

// The sender's wait for the answer, and its wait to write.
constexpr int kSenderTimeoutSeconds = 3;

platform::Error handoffError(int code, const std::string& what)
{
    return platform::Error("KNLinkHandoffErrorDomain", code, what);
}

// Reads errno when called, so it must follow the failing system call directly, before anything
// else can change errno.
platform::Error socketError(const std::string& what)
{
    return handoffError(errno, what + ": " + std::strerror(errno));
}

// A path must fit sun_path with its terminating null: a 107-byte path fits a 108-byte sun_path, a
// 108-byte one is refused instead of being cut to another address.
bool fillAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// A send or receive of the sender that waits longer than this fails instead of hanging.
void limitSenderIo(int fd)
{
    // Only sockets made by connectTo get these limits, including the probe in listen; accepted
    // connections rely on poll and the connection deadline instead.
    timeval limit { kSenderTimeoutSeconds, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// A failing query or a short structure yields no user, which never equals geteuid in the sender's
// check, so the link is not sent.
std::optional<uid_t> peerUser(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

// Every failure gives an invalid descriptor without saying which; callers take any of them as
// nobody listening.
platform::FileDescriptor connectTo(const std::filesystem::path& path)
{
    sockaddr_un address;
    if (!fillAddress(path, address))
        return {};
    platform::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.isValid())
        return {};
    limitSenderIo(fd.get());
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    return fd;
}

// send may write only part of the data, so it loops; EINTR retries, while zero or an error, such
// as the SO_SNDTIMEO timeout, fails. MSG_NOSIGNAL turns a closed peer into an error instead of
// SIGPIPE.
bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The socket's directory, private to this user: made 0700 when missing; an existing one
// must be a real directory (not a link someone else planted) owned by this user, and is
// narrowed to 0700. Whoever can enter it could otherwise connect, or replace the socket.
platform::Status makePrivateDirectory(const std::filesystem::path& directory)
{
    // Errors of the parents are ignored; the mkdir below reports a real failure.
    std::error_code ignored;
    std::filesystem::create_directories(directory.parent_path(), ignored);
    // EEXIST is accepted because whatever exists is checked below through an opened descriptor.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return socketError("cannot make the socket directory " + directory.string());
    // O_NOFOLLOW fails on a symbolic link and O_DIRECTORY on anything but a directory; checking
    // and narrowing through this descriptor, not the path, keeps the object from being swapped
    // between fstat and fchmod.
    platform::FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid())
        return socketError("the socket directory " + directory.string() + " is not a directory of its own");
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return socketError("cannot read the socket directory " + directory.string());
    if (status.st_uid != ::geteuid())
        return handoffError(EPERM, "the socket directory " + directory.string() + " belongs to another user");
    // Only the permission bits are compared: 0755 is narrowed to 0700, and 0700 skips fchmod.
    if ((status.st_mode & 0777) != 0700 && ::fchmod(fd.get(), 0700) != 0)
        return socketError("cannot make the socket directory " + directory.string() + " private");
    return platform::success();
}

} // namespace

std::filesystem::path KNLinkHandoff::socketPath()
{
    // An unset or empty variable falls back to the caches directory, where the socket sits
    // directly, with no kinora subdirectory.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::filesystem::path(runtime) / "kinora" / "links.sock";
    return platform::Directories::current().caches / "links.sock";
}

bool KNLinkHandoff::sendToRunningInstance(const std::filesystem::path& socket, const std::string& url)
{
    const platform::FileDescriptor fd = connectTo(socket);
    if (!fd.isValid())
        return false;
    // The link goes only to a window of this user.
    if (peerUser(fd.get()) != ::geteuid())
        return false;
    // The link goes raw, with no length or terminator; the write shutdown after it is what marks
    // its end for readLink.
    if (!writeAll(fd.get(), url.data(), url.size()))
        return false;
    ::shutdown(fd.get(), SHUT_WR);
    // The running instance answers one byte once it has taken the link.
    char answer = 0;
    // recv waits at most the SO_RCVTIMEO limit; a timeout, a closed connection or any byte other
    // than '1' counts as not taken.
    ssize_t got;
    do
        got = ::recv(fd.get(), &answer, 1, 0);
    while (got < 0 && errno == EINTR);
    return got == 1 && answer == '1';
}

platform::Result<std::unique_ptr<KNLinkHandoff>> KNLinkHandoff::listen(const std::filesystem::path& socket,
    std::function<void(const std::string&)> handler)
{
    return listen(socket, std::move(handler), Options {});
}

platform::Result<std::unique_ptr<KNLinkHandoff>> KNLinkHandoff::listen(const std::filesystem::path& socket,
    std::function<void(const std::string&)> handler, Options options)
{
    // The directory is made private before probing and binding, so both happen where only this
    // user can enter.
    if (auto made = makePrivateDirectory(socket.parent_path()); !made)
        return made.error();
    // A successful connect means a live listener; failing here keeps a second window from removing
    // the first one's socket.
    if (const platform::FileDescriptor probe = connectTo(socket); probe.isValid())
        return handoffError(EADDRINUSE, "another Kinora window listens at " + socket.string());
    // Nobody answers there: what is left is a socket file of an instance that is gone.
    std::error_code ignored;
    std::filesystem::remove(socket, ignored);

    sockaddr_un address;
    if (!fillAddress(socket, address))
        return handoffError(ENAMETOOLONG, "the socket path is too long: " + socket.string());
    platform::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.isValid())
        return socketError("cannot make a socket");
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return socketError("cannot bind " + socket.string());
    // A backlog of 8 lets a few senders wait while the one thread handles a connection at a time.
    if (::listen(fd.get(), 8) != 0)
        return socketError("cannot listen at " + socket.string());
    // The pipe carries only the destructor's stop byte to the listener thread.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return socketError("cannot make a pipe");
    return std::unique_ptr<KNLinkHandoff>(new KNLinkHandoff(socket, std::move(fd), platform::FileDescriptor(pipeFds[0]),
        platform::FileDescriptor(pipeFds[1]), std::move(handler), std::move(options)));
}

KNLinkHandoff::KNLinkHandoff(std::filesystem::path path, platform::FileDescriptor listenFd, platform::FileDescriptor stopRead,
    platform::FileDescriptor stopWrite, std::function<void(const std::string&)> handler, Options options)
    : m_path(std::move(path))
    , m_listenFd(std::move(listenFd))
    , m_stopRead(std::move(stopRead))
    , m_stopWrite(std::move(stopWrite))
    , m_options(std::move(options))
    , m_handler(std::make_shared<std::function<void(const std::string&)>>(std::move(handler)))
{
    // Links go to the main run loop; make sure it exists here, on the main thread, and
    // is not first made by the listener.
    (void)platform::RunLoop::main();
    // Started last, after every member serve uses has been built.
    m_thread = std::thread([this] { serve(); });
}

// Stop, join, then remove, so the socket file goes only once the thread can no longer accept on
// it.
KNLinkHandoff::~KNLinkHandoff()
{
    // The byte stays in the pipe, so every later wait of the listener sees the stop too.
    const char stop = 's';
    (void)!::write(m_stopWrite.get(), &stop, 1);
    if (m_thread.joinable())
        m_thread.join();
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

// A failed SO_PEERCRED query refuses the peer; with no acceptsPeer option only this process's
// effective user passes.
bool KNLinkHandoff::acceptsPeer(int client) const
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return false;
    return m_options.acceptsPeer ? m_options.acceptsPeer(credentials) : credentials.uid == ::geteuid();
}

// Each pass recomputes the time left. On a real clock poll waits at most that, rounded up to whole
// milliseconds (1.2 ms left waits 2 ms); on another clock poll waits without limit and the
// deadline is checked again only when bytes or the stop arrive.
KNLinkHandoff::Reading KNLinkHandoff::readLink(int client, platform::Clock::TimePoint deadline, std::string& link) const
{
    const auto& clock = *m_options.clock;
    char buffer[1024];
    for (;;) {
        const auto left = deadline - clock.now();
        if (left <= platform::Clock::Duration::zero())
            return Reading::Refused;
        int timeout = -1;
        if (clock.isReal())
            timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        pollfd fds[2] = { { client, POLLIN, 0 }, { m_stopRead.get(), POLLIN, 0 } };
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        // A poll error ends the thread instead of spinning, and a stop wins even when the client
        // has data ready at the same time.
        if (ready < 0 || (fds[1].revents & POLLIN))
            return Reading::Stopped;
        // Only a real clock's timeout gets here; the next pass sees the deadline passed and
        // refuses.
        if (ready == 0)
            continue;
        // MSG_DONTWAIT keeps recv from blocking past the deadline when poll reported data that is
        // not there.
        const ssize_t got = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (got < 0)
            return Reading::Refused;
        // A sender that closes without writing anything is refused.
        if (got == 0)
            return link.empty() ? Reading::Refused : Reading::Complete;
        link.append(buffer, static_cast<std::size_t>(got));
        // Checked after appending, so 8192 bytes pass and 8193 are refused, at most one buffer
        // past the limit having been read.
        if (link.size() > kMaxLinkLength)
            return Reading::Refused;
    }
}

void KNLinkHandoff::serve()
{
    // Tasks capture only this weak copy, so a queued link never keeps the handler alive past the
    // object.
    std::weak_ptr<std::function<void(const std::string&)>> handler = m_handler;
    for (;;) {
        pollfd fds[2] = { { m_listenFd.get(), POLLIN, 0 }, { m_stopRead.get(), POLLIN, 0 } };
        // Blocks until a sender connects or the owner stops the thread.
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[1].revents & POLLIN))
            return;
        // A wakeup without POLLIN on the listening socket loops back to poll.
        if (!(fds[0].revents & POLLIN))
            continue;
        const platform::FileDescriptor client(::accept4(m_listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client.isValid())
            continue;
        // The sender's time starts as it is taken.
        const auto deadline = m_options.clock->now() + m_options.connectionDeadline;
        if (!acceptsPeer(client.get())) {
            platform::logLine("KNLinkHandoff: dropped a connection of another user");
            continue;
        }
        std::string url;
        const Reading reading = readLink(client.get(), deadline, url);
        if (reading == Reading::Stopped)
            return;
        if (reading == Reading::Refused) {
            platform::logLine("KNLinkHandoff: dropped a link that was empty, too long or not finished in time");
            continue;
        }
        // Only a video link opens anything: any other address a local process sends here
        // would otherwise reach the desktop's opener.
        if (!YCApplication::videoIDOfLink(url)) {
            platform::logLine("KNLinkHandoff: dropped a link to no video");
            continue;
        }
        // The handler runs later on the main thread; the url is copied into the task.
        platform::RunLoop::main().post([handler, url] {
            if (auto strong = handler.lock(); strong && *strong)
                (*strong)(url);
        });
        // '1' means the link was queued, not that the handler has run. The reply does not block
        // and its failure is ignored: a sender that has gone only misses the confirmation.
        const char taken = '1';
        (void)::send(client.get(), &taken, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
}

} // namespace kinora
