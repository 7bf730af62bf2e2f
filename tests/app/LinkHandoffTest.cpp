#include "app/KNLinkHandoff.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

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

} // namespace
