#pragma once

#include "core/ServiceEndpoints.h"
#include "platform/foundation/RunLoop.h"
#include "service/FeedAccountSession.h"
#include "service/YCYoutubeService.h"
#include "tests/support/AppEnvironment.h"
#include "tools/kinora-sim/Server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kinora::testing {

// Whether a request's raw query holds the pair "name=value" exactly as written.
inline bool hasParameter(const sim::RecordedRequest& request, const std::string& pair)
{
    return ("&" + request.query + "&").find("&" + pair + "&") != std::string::npos;
}

// A session the tests sign in and out, with a bearer token of the stand-in service.
class FakeAccountSession final : public FeedAccountSession {
public:
    bool isSignedIn() const override { return signedIn; }
    std::string userName() const override { return signedIn ? name : std::string(); }
    void signOut() override
    {
        ++signOuts;
        signedIn = false;
    }
    std::shared_ptr<platform::gdata::Authorizer> authorizer() const override { return storedAuthorizer; }

    bool signedIn { false };
    std::string name;
    int signOuts { 0 };
    std::shared_ptr<platform::gdata::Authorizer> storedAuthorizer;
};

// Every callback a service made, in order.
class RecordingDelegate final : public YCYoutubeServiceDelegate {
public:
    struct Call {
        std::string name; // "feeds", "feed", "delete"
        std::optional<FeedEntries> entries;
        FetchedObject object;
        std::optional<platform::Error> error;
    };

    void serviceDidLoadFeeds(YCYoutubeService&, const std::optional<FeedEntries>& feeds, const std::optional<platform::Error>& error) override
    {
        calls.push_back({ "feeds", feeds, {}, error });
    }
    void serviceDidLoadFeed(YCYoutubeService&, const FetchedObject& object, const std::optional<platform::Error>& error) override
    {
        calls.push_back({ "feed", std::nullopt, object, error });
    }
    void serviceDidDeleteWithError(YCYoutubeService&, const std::optional<platform::Error>& error) override
    {
        calls.push_back({ "delete", std::nullopt, {}, error });
    }

    std::shared_ptr<const platform::gdata::Entry> entry(std::size_t call) const
    {
        const auto* entry = std::get_if<std::shared_ptr<const platform::gdata::Entry>>(&calls.at(call).object);
        return entry ? *entry : nullptr;
    }

    std::vector<Call> calls;
};

// The stand-in service on loopback with every endpoint pointed at it, fresh preferences,
// fresh client configurations and a signed-out session; a main run loop on the real
// clock, since the tests wait for real sockets, never for timers.
class ServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = new sim::Server(3);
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
        m_loop = std::make_shared<platform::RunLoop>();
        platform::RunLoop::setMain(m_loop);
        ASSERT_TRUE(ServiceEndpoints::configure(server().baseUrl()));
        YCYoutubeService::resetSharedServicesForTesting();
        session = std::make_shared<FakeAccountSession>();
        FeedAccountSession::setShared(session);
    }

    void TearDown() override
    {
        m_loop->runUntilIdle();
        YCYoutubeService::resetSharedServicesForTesting();
        FeedAccountSession::setShared(nullptr);
        ServiceEndpoints::setCurrent(ServiceEndpoints {});
        platform::RunLoop::setMain(nullptr);
    }

    static sim::Server& server() { return *s_server; }

    bool waitFor(const std::function<bool()>& predicate) { return m_loop->runUntil(predicate, std::chrono::seconds(20)); }
    bool waitForCalls(const RecordingDelegate& delegate, std::size_t count)
    {
        return waitFor([&] { return delegate.calls.size() >= count; });
    }

    // Signs the fake session in with a fresh token of the default account.
    void signIn()
    {
        session->signedIn = true;
        session->name = server().defaultUser();
        session->storedAuthorizer = std::make_shared<platform::gdata::BearerTokenAuthorizer>(server().issueAccessToken());
    }

    std::vector<sim::RecordedRequest> feedRequests() const
    {
        std::vector<sim::RecordedRequest> out;
        for (auto& request : server().requests()) {
            if (request.path.rfind("/feeds/", 0) == 0)
                out.push_back(std::move(request));
        }
        return out;
    }

    std::string firstVideoID() const
    {
        std::string id;
        server().withCatalogue([&](const sim::Catalogue& catalogue) { id = catalogue.videos().front().id; });
        return id;
    }

    AppEnvironment environment;
    std::shared_ptr<FakeAccountSession> session;

private:
    std::shared_ptr<platform::RunLoop> m_loop;
    static inline sim::Server* s_server = nullptr;
};

} // namespace kinora::testing
