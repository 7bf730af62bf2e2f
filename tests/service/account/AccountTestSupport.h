#pragma once

#include "core/ServiceEndpoints.h"
#include "platform/app/Application.h"
#include "platform/auth/FileKeychainBackend.h"
#include "platform/auth/Keychain.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/HttpFetcher.h"
#include "platform/net/HttpSession.h"
#include "ui/signin/KNSignInScreens.h"
#include "service/FeedAccountSession.h"
#include "service/YCSubscriptionService.h"
#include "service/YCYouTubeSessionService.h"
#include "service/YCYoutubeService.h"
#include "tests/ui/UiTestEnvironment.h"
#include "tools/kinora-sim/Server.h"

#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace kinora::testing {

// Counts the notifications of the given names, in order of arrival.
class NotificationLog {
public:
    explicit NotificationLog(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(name, [this](const platform::Notification& n) {
                seen.push_back(n.name);
                userInfos.push_back(n.userInfo);
            }));
    }
    int count(const std::string& name) const { return static_cast<int>(std::count(seen.begin(), seen.end(), name)); }

    std::vector<std::string> seen;
    std::vector<platform::Dictionary> userInfos;

private:
    std::vector<platform::ObserverToken> m_tokens;
};

// The user's browser: on a thread of its own it follows the authorization page's
// redirect back to the application's loopback listener.
class TestBrowser {
public:
    ~TestBrowser()
    {
        for (auto& thread : m_threads)
            thread.join();
    }
    bool open(const std::string& url)
    {
        m_threads.emplace_back([url] {
            auto request = platform::net::HttpRequest::get(url);
            // Bounded, so that the destructor's join cannot outwait a test that failed.
            request.totalTimeout = std::chrono::seconds(20);
            (void)platform::net::perform(request);
        });
        return true;
    }

private:
    std::vector<std::thread> m_threads;
};

// A signed-out installation talking to the stand-in service: the keychain in files
// under the test's home, fresh feed configurations, no cookies, and the test browser.
class AccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start().ok());
        ServiceEndpoints::setCurrent(*ServiceEndpoints::withOverride(server.baseUrl()));
        keychain = std::make_shared<platform::auth::FileKeychainBackend>(ui.app.home() / "keyring");
        platform::auth::Keychain::shared().setBackend(keychain);
        YCYoutubeService::resetSharedServicesForTesting();
        YCYouTubeSessionService::installFeedAccountSession();
        YCYouTubeSessionService::setSignInScreens(std::make_shared<KNSignInScreens>());
        YCSubscriptionService::sharedService()->resetForTesting();
        platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        platform::Application::shared().setURLOpenerForTesting([this](const std::string& url) { return browser.open(url); });
    }

    void TearDown() override
    {
        // Nothing of this test's session may reach the next one.
        auto session = YCYouTubeSessionService::sharedService();
        bool revoked = !session->isSignedIn();
        if (!revoked)
            session->signOut([&] { revoked = true; });
        auto subscriptions = YCSubscriptionService::sharedService();
        run([&] {
            return revoked && !session->loadingProfile() && (!subscriptions->baseService() || subscriptions->loaded())
                && platform::net::HttpFetcher::shared().activeCountForTesting() == 0;
        });
        ui.app.mainLoop().runUntilIdle();
        platform::Application::shared().setURLOpenerForTesting({});
        platform::auth::Keychain::shared().setBackend(nullptr);
        platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        FeedAccountSession::setShared(nullptr);
        YCYouTubeSessionService::setSignInScreens(nullptr);
        YCYoutubeService::resetSharedServicesForTesting();
        ServiceEndpoints::setCurrent({});
    }

    bool run(const std::function<bool()>& until) { return ui.app.mainLoop().runUntil(until, std::chrono::seconds(20)); }

    // Signs in through the browser and waits for the profile and the second sign-in.
    void signIn(const platform::ui::ViewController::Pointer& presenting = nullptr)
    {
        auto session = YCYouTubeSessionService::sharedService();
        session->signIn(presenting);
        ASSERT_TRUE(run([&] { return session->signInController()->isFinished(); }));
        ASSERT_FALSE(session->lastSignInError()) << session->lastSignInError()->localizedDescription();
        ASSERT_TRUE(run([&] { return !session->loadingProfile() && !session->secondLoginWebView(); }));
        // The profile load started the subscription list; let it end so that nothing of
        // the sign-in is still on the wire.
        ASSERT_TRUE(run([&] { return YCSubscriptionService::sharedService()->loaded(); }));
    }

    std::vector<sim::RecordedRequest> requestsTo(const std::string& path) const
    {
        std::vector<sim::RecordedRequest> found;
        for (auto& request : server.requests())
            if (request.path == path)
                found.push_back(request);
        return found;
    }

    std::vector<std::string> cookieNames() const
    {
        std::vector<std::string> names;
        for (const auto& cookie : platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().cookies())
            names.push_back(cookie.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    UiTestEnvironment ui;
    sim::Server server;
    TestBrowser browser;
    std::shared_ptr<platform::auth::FileKeychainBackend> keychain;
};

} // namespace kinora::testing
