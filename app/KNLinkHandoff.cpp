#include "app/KNLinkHandoff.h"

#include "platform/foundation/Directories.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kinora {

namespace {

constexpr int kIoTimeoutSeconds = 3;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

platform::Error socketError(const std::string& what)
{
    return platform::Error("KNLinkHandoffErrorDomain", errno, what + ": " + std::strerror(errno));
}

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

// A send or receive that waits longer than this fails instead of hanging.
void limitIo(int fd)
{
    timeval limit { kIoTimeoutSeconds, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

int connectTo(const std::filesystem::path& path)
{
    sockaddr_un address;
    if (!fillAddress(path, address))
        return -1;
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return -1;
    limitIo(fd.get());
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd.release();
}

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

} // namespace

std::filesystem::path KNLinkHandoff::socketPath()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::filesystem::path(runtime) / "kinora" / "links.sock";
    return platform::Directories::current().caches / "links.sock";
}

bool KNLinkHandoff::sendToRunningInstance(const std::filesystem::path& socket, const std::string& url)
{
    FileDescriptor fd(connectTo(socket));
    if (fd.get() < 0)
        return false;
    if (!writeAll(fd.get(), url.data(), url.size()))
        return false;
    ::shutdown(fd.get(), SHUT_WR);
    // The running instance answers one byte once it has taken the link.
    char answer = 0;
    ssize_t got;
    do
        got = ::recv(fd.get(), &answer, 1, 0);
    while (got < 0 && errno == EINTR);
    return got == 1 && answer == '1';
}

platform::Result<std::unique_ptr<KNLinkHandoff>> KNLinkHandoff::listen(const std::filesystem::path& socket, std::function<void(const std::string&)> handler)
{
    std::error_code ignored;
    std::filesystem::create_directories(socket.parent_path(), ignored);
    std::filesystem::permissions(socket.parent_path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ignored);
    if (FileDescriptor probe(connectTo(socket)); probe.get() >= 0)
        return platform::Error("KNLinkHandoffErrorDomain", EADDRINUSE, "another Kinora window listens at " + socket.string());
    // Nobody answers there: what is left is a socket file of an instance that is gone.
    std::filesystem::remove(socket, ignored);

    sockaddr_un address;
    if (!fillAddress(socket, address))
        return platform::Error("KNLinkHandoffErrorDomain", ENAMETOOLONG, "the socket path is too long: " + socket.string());
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return socketError("cannot make a socket");
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return socketError("cannot bind " + socket.string());
    if (::listen(fd.get(), 8) != 0)
        return socketError("cannot listen at " + socket.string());
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return socketError("cannot make a pipe");
    return std::unique_ptr<KNLinkHandoff>(new KNLinkHandoff(socket, fd.release(), pipeFds[0], pipeFds[1], std::move(handler)));
}

KNLinkHandoff::KNLinkHandoff(std::filesystem::path path, int listenFd, int stopRead, int stopWrite, std::function<void(const std::string&)> handler)
    : m_path(std::move(path))
    , m_listenFd(listenFd)
    , m_stopRead(stopRead)
    , m_stopWrite(stopWrite)
    , m_handler(std::make_shared<std::function<void(const std::string&)>>(std::move(handler)))
{
    // Links go to the main run loop; make sure it exists here, on the main thread, and
    // is not first made by the listener.
    (void)platform::RunLoop::main();
    m_thread = std::thread([this] { serve(); });
}

KNLinkHandoff::~KNLinkHandoff()
{
    const char stop = 's';
    (void)!::write(m_stopWrite, &stop, 1);
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listenFd);
    ::close(m_stopRead);
    ::close(m_stopWrite);
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

void KNLinkHandoff::serve()
{
    std::weak_ptr<std::function<void(const std::string&)>> handler = m_handler;
    for (;;) {
        pollfd fds[2] = { { m_listenFd, POLLIN, 0 }, { m_stopRead, POLLIN, 0 } };
        // Blocks until a sender connects or the owner stops the thread.
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[1].revents & POLLIN))
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        FileDescriptor client(::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC));
        if (client.get() < 0)
            continue;
        // A sender that stalls costs at most the time limit, then is dropped.
        limitIo(client.get());
        std::string url;
        char buffer[1024];
        bool complete = false;
        while (url.size() <= kMaxLinkLength) {
            const ssize_t got = ::recv(client.get(), buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                complete = got == 0;
                break;
            }
            url.append(buffer, static_cast<std::size_t>(got));
        }
        if (!complete || url.empty() || url.size() > kMaxLinkLength) {
            platform::logLine("KNLinkHandoff: dropped a link that was empty, too long or cut off");
            continue;
        }
        platform::RunLoop::main().post([handler, url] {
            if (auto strong = handler.lock(); strong && *strong)
                (*strong)(url);
        });
        const char taken = '1';
        writeAll(client.get(), &taken, 1);
    }
}

} // namespace kinora
