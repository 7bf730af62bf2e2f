#pragma once

#include "platform/foundation/RunLoop.h"
#include "tools/kinora-sim/Server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace platform::net::testing {

// One stand-in service for a whole suite, and a fresh main run loop per test on the real
// clock (the tests wait for real sockets, never for timers).
class NetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = new sim::Server(7);
        ASSERT_TRUE(s_server->start().ok());
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        server().reset();
        loop = std::make_shared<RunLoop>();
        RunLoop::setMain(loop);
    }
    void TearDown() override
    {
        // Let completions that were dropped die on this thread before the loop goes.
        loop->runUntilIdle();
        RunLoop::setMain(nullptr);
    }

    static sim::Server& server() { return *s_server; }
    static std::string url(const std::string& path) { return server().baseUrl() + path; }

    // A video whose itag 18 stream exists, and that stream's size.
    static std::string streamVideo(std::uint64_t* size = nullptr)
    {
        std::string id;
        server().withCatalogue([&](const sim::Catalogue& catalogue) {
            for (const auto& video : catalogue.videos()) {
                for (const auto& stream : video.streams) {
                    if (stream.itag == 18 && id.empty()) {
                        id = video.id;
                        if (size)
                            *size = stream.size;
                    }
                }
            }
        });
        return id;
    }

    bool waitFor(const std::function<bool()>& predicate) { return loop->runUntil(predicate, std::chrono::seconds(20)); }

    std::shared_ptr<RunLoop> loop;

private:
    static inline sim::Server* s_server = nullptr;
};

} // namespace platform::net::testing
