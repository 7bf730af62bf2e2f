#include "app/KNLinkHandoff.h"
#include "tests/support/AppEnvironment.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <optional>

using namespace kinora;

namespace {

constexpr auto kLimit = std::chrono::seconds(10);

class LinkHandoffTest : public ::testing::Test {
protected:
    std::filesystem::path socket() const { return env.home() / "run" / "links.sock"; }

    // Sends from another thread, as a second process would, while the main run loop
    // serves the handler.
    bool sendAndServe(const std::string& url)
    {
        auto sent = std::async(std::launch::async, [this, url] { return KNLinkHandoff::sendToRunningInstance(socket(), url); });
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && std::chrono::steady_clock::now() < deadline)
            env.mainLoop().runUntil([&] { return sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, std::chrono::milliseconds(100));
        const bool result = sent.get();
        env.mainLoop().runUntil([&] { return !received.empty(); }, std::chrono::milliseconds(result ? 5000 : 0));
        return result;
    }

    kinora::testing::AppEnvironment env;
    std::vector<std::string> received;
};

TEST_F(LinkHandoffTest, ALinkReachesTheRunningInstanceOnTheMainRunLoop)
{
    EXPECT_FALSE(KNLinkHandoff::sendToRunningInstance(socket(), "https://www.youtube.com/watch?v=abcdefghijk")) << "nobody listens yet";
    auto handoff = KNLinkHandoff::listen(socket(), [this](const std::string& url) {
        EXPECT_TRUE(platform::RunLoop::isMainThread());
        received.push_back(url);
    });
    ASSERT_TRUE(handoff.ok()) << handoff.error().localizedDescription();
    EXPECT_TRUE(sendAndServe("https://www.youtube.com/watch?v=abcdefghijk"));
    EXPECT_EQ(received, std::vector<std::string> { "https://www.youtube.com/watch?v=abcdefghijk" });

    // A second window cannot take the socket over while the first listens.
    EXPECT_FALSE(KNLinkHandoff::listen(socket(), [](const std::string&) {}).ok());

    // Gone, it leaves no socket behind, and senders learn nobody listens.
    handoff->reset();
    EXPECT_FALSE(std::filesystem::exists(socket()));
    EXPECT_FALSE(KNLinkHandoff::sendToRunningInstance(socket(), "https://youtu.be/abcdefghijk"));
}

TEST_F(LinkHandoffTest, ASocketFileLeftByAVanishedInstanceIsReplaced)
{
    std::filesystem::create_directories(socket().parent_path());
    std::ofstream(socket()) << "left over";
    auto handoff = KNLinkHandoff::listen(socket(), [this](const std::string& url) { received.push_back(url); });
    ASSERT_TRUE(handoff.ok()) << handoff.error().localizedDescription();
    EXPECT_TRUE(sendAndServe("https://youtu.be/abcdefghijk"));
    EXPECT_EQ(received, std::vector<std::string> { "https://youtu.be/abcdefghijk" });
}

TEST_F(LinkHandoffTest, AnOverlongLinkIsRefusedAndTheNextOneStillArrives)
{
    auto handoff = KNLinkHandoff::listen(socket(), [this](const std::string& url) { received.push_back(url); });
    ASSERT_TRUE(handoff.ok());
    EXPECT_FALSE(sendAndServe(std::string(KNLinkHandoff::kMaxLinkLength + 100, 'x')));
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(sendAndServe("https://youtu.be/abcdefghijk"));
    EXPECT_EQ(received.size(), 1u);
}

// A sender that writes what the test tells it, when the test tells it, and reports how
// the listener ends the connection.
class RawSender {
public:
    explicit RawSender(const std::filesystem::path& socket)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        m_connected = ::connect(m_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    bool connected() const { return m_connected; }
    bool send(const std::string& bytes) { return ::send(m_fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
    // Whether the listener closed the connection without taking a link, within the limit.
    bool cutWithoutAnswer(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        pollfd fd { m_fd.get(), POLLIN, 0 };
        if (::poll(&fd, 1, int(limit.count())) != 1)
            return false;
        char answer = 0;
        return ::recv(m_fd.get(), &answer, 1, MSG_DONTWAIT) <= 0;
    }
    void close() { m_fd.close(); }

private:
    platform::FileDescriptor m_fd;
    bool m_connected { false };
};

// What reaches the socket: only a video link is taken; everything else is dropped, and
// the listener goes on taking the next link.
TEST_F(LinkHandoffTest, OnlyVideoLinksAreTakenFromTheSocket)
{
    auto handoff = KNLinkHandoff::listen(socket(), [this](const std::string& url) { received.push_back(url); });
    ASSERT_TRUE(handoff.ok()) << handoff.error().localizedDescription();
    struct Case {
        const char* name;
        std::string message;
        bool taken;
    };
    const Case cases[] = {
        { "a watch link", "https://www.youtube.com/watch?v=abcdefghijk", true },
        { "a watch link with a time", "https://www.youtube.com/watch?v=abcdefghijk#t=30", true },
        { "a short link", "https://youtu.be/abcdefghijk?t=10", true },
        { "a local file", "file:///etc/passwd", false },
        { "a web page", "https://example.com/", false },
        { "a command's scheme", "ssh://example.com", false },
        { "a watch link naming no video", "https://www.youtube.com/watch?v=../../etc/passwd", false },
        { "nothing", "", false },
    };
    for (const auto& c : cases) {
        received.clear();
        EXPECT_EQ(sendAndServe(c.message), c.taken) << c.name;
        EXPECT_EQ(received, c.taken ? std::vector<std::string> { c.message } : std::vector<std::string> {}) << c.name;
        EXPECT_TRUE(sendAndServe("https://youtu.be/abcdefghijk")) << "after " << c.name;
    }
}

// Senders that are not to be served: a user other than the window's (simulated by a
// credential check that expects another user) and a sender that trickles its link so
// slowly that it would hold the one listener for hours.
TEST_F(LinkHandoffTest, ASlowSenderIsCutAtTheDeadlineAndAnotherUserIsRefused)
{
    auto clock = std::make_shared<platform::ManualClock>();
    std::atomic<int> connections { 0 };
    std::atomic<bool> otherUser { false };
    KNLinkHandoff::Options options;
    options.clock = clock;
    options.connectionDeadline = std::chrono::seconds(3);
    options.acceptsPeer = [&](const ucred& credentials) {
        ++connections;
        return credentials.uid == (otherUser ? ::geteuid() + 1 : ::geteuid());
    };
    auto handoff = KNLinkHandoff::listen(socket(), [this](const std::string& url) { received.push_back(url); }, options);
    ASSERT_TRUE(handoff.ok()) << handoff.error().localizedDescription();

    // One byte, then the rest long after the deadline: the connection is cut, no link.
    RawSender slow(socket());
    ASSERT_TRUE(slow.connected());
    ASSERT_TRUE(kinora::testing::waitUntil([&] { return connections == 1; }));
    ASSERT_TRUE(slow.send("h"));
    clock->advance(std::chrono::seconds(2));
    slow.send("ttps://youtu.be/");
    clock->advance(std::chrono::seconds(2));
    slow.send("abcdefghijk");
    EXPECT_TRUE(slow.cutWithoutAnswer());
    slow.close();
    env.mainLoop().runUntilIdle();
    EXPECT_TRUE(received.empty());
    // The listener is free for the next sender.
    EXPECT_TRUE(sendAndServe("https://youtu.be/abcdefghijk"));
    EXPECT_EQ(received.size(), 1u);

    otherUser = true;
    received.clear();
    EXPECT_FALSE(sendAndServe("https://youtu.be/abcdefghijk"));
    EXPECT_TRUE(received.empty());
}

// Closing the window while a sender is in the middle of its link does not wait for the
// sender: the listener watches the stop while it reads.
TEST_F(LinkHandoffTest, StoppingDoesNotWaitForASenderInTheMiddleOfItsLink)
{
    std::atomic<int> connections { 0 };
    KNLinkHandoff::Options options;
    options.connectionDeadline = std::chrono::hours(1);
    options.acceptsPeer = [&](const ucred&) {
        ++connections;
        return true;
    };
    auto handoff = KNLinkHandoff::listen(socket(), [this](const std::string& url) { received.push_back(url); }, options);
    ASSERT_TRUE(handoff.ok()) << handoff.error().localizedDescription();
    RawSender slow(socket());
    ASSERT_TRUE(slow.connected());
    ASSERT_TRUE(slow.send("https://you"));
    ASSERT_TRUE(kinora::testing::waitUntil([&] { return connections == 1; }));

    auto stopped = std::async(std::launch::async, [&] { handoff->reset(); });
    const bool stoppedInTime = stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Frees a listener that did wait, so that a failure ends instead of hanging.
    slow.close();
    stopped.get();
    EXPECT_TRUE(stoppedInTime);
    EXPECT_FALSE(std::filesystem::exists(socket()));
}

// The socket's directory is the user's alone, or there is no socket: whoever may enter it
// could connect or put a socket of their own in its place.
TEST_F(LinkHandoffTest, TheSocketDirectoryIsPrivateOrTheListenerFails)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& directory)> prepare;
        bool listens;
    };
    const Case cases[] = {
        { "missing", [](const std::filesystem::path&) {}, true },
        { "open to everyone", [](const std::filesystem::path& directory) {
             std::filesystem::create_directories(directory);
             std::filesystem::permissions(directory, std::filesystem::perms::all);
         }, true },
        { "a link to another directory", [this](const std::filesystem::path& directory) {
             std::filesystem::create_directories(env.home() / "elsewhere");
             std::filesystem::create_directories(directory.parent_path());
             std::filesystem::create_directory_symlink(env.home() / "elsewhere", directory);
         }, false },
        { "a file", [](const std::filesystem::path& directory) {
             std::filesystem::create_directories(directory.parent_path());
             std::ofstream(directory) << "not a directory";
         }, false },
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto directory = env.home() / ("case" + std::to_string(index++)) / "kinora";
        c.prepare(directory);
        auto handoff = KNLinkHandoff::listen(directory / "links.sock", [](const std::string&) {});
        EXPECT_EQ(handoff.ok(), c.listens) << c.name;
        if (!handoff.ok()) {
            EXPECT_NE(handoff.error().localizedDescription().find(directory.string()), std::string::npos) << c.name;
            continue;
        }
        struct stat status {};
        ASSERT_EQ(::lstat(directory.c_str(), &status), 0) << c.name;
        EXPECT_TRUE(S_ISDIR(status.st_mode)) << c.name;
        EXPECT_EQ(status.st_mode & 0777, 0700u) << c.name;
    }
}

} // namespace
