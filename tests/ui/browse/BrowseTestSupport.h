#pragma once

#include "cache/StoreServices.h"
#include "cache/YCVideoDownloadService.h"
#include "core/Localized.h"
#include "core/ServiceEndpoints.h"
#include "platform/gdata/Authorizer.h"
#include "service/FeedAccountSession.h"
#include "service/YCYoutubeService.h"
#include "tests/ui/UiTestEnvironment.h"
#include "tools/kinora-sim/Server.h"
#include "ui/browse/KNBrowseScenes.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/chrome/YCNavigationController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace kinora::testing {

// A session the tests sign in and out, with a bearer token of the stand-in service.
class BrowseAccountSession final : public FeedAccountSession {
public:
    bool isSignedIn() const override { return signedIn; }
    std::string userName() const override { return signedIn ? name : std::string(); }
    void signOut() override { signedIn = false; }
    std::shared_ptr<platform::gdata::Authorizer> authorizer() const override { return storedAuthorizer; }

    bool signedIn { false };
    std::string name;
    std::shared_ptr<platform::gdata::Authorizer> storedAuthorizer;
};

// Screens of a fresh installation on a phone or a tablet, against the stand-in service
// on loopback (one per suite, reset for each test). The main run loop runs on a manual
// clock; feed answers arrive from the HTTP workers and are waited for with a limit.
class BrowseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = new sim::Server(5);
        ASSERT_TRUE(s_server->start().ok());
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void open(platform::ui::UserInterfaceIdiom idiom)
    {
        server().reset();
        env = std::make_unique<UiTestEnvironment>(idiom);
        ASSERT_TRUE(ServiceEndpoints::configure(server().baseUrl()));
        YCYoutubeService::resetSharedServicesForTesting();
        session = std::make_shared<BrowseAccountSession>();
        FeedAccountSession::setShared(session);
        registerBrowseScenes();
        // Lists open the placeholder here, even after another test installed the detail screen.
        YCViewControllerFactory::setFactory(nullptr);
    }

    void TearDown() override
    {
        server().releaseHeldAnswers();
        if (env) {
            env->app.mainLoop().runUntilIdle();
        }
        if (downloads)
            downloads->stopAllDownloads();
        YCVideoDownloadService::setSharedService(nullptr);
        downloads.reset();
        StoreServices::setShared({});
        navigation.reset();
        env.reset();
        YCYoutubeService::resetSharedServicesForTesting();
        FeedAccountSession::setShared(nullptr);
        ServiceEndpoints::setCurrent(ServiceEndpoints {});
    }

    static sim::Server& server() { return *s_server; }
    platform::ui::TestDriver& driver() { return *env->driver; }

    // The store and a download manager that queues videos without running them.
    void startStore()
    {
        StoreServices::setShared(StoreServices::create());
        YCVideoDownloadService::Configuration configuration;
        configuration.cache = StoreServices::shared().cache;
        configuration.folders = StoreServices::shared().folder;
        configuration.runsDownloads = false;
        downloads = YCVideoDownloadService::create(std::move(configuration));
        YCVideoDownloadService::setSharedService(downloads);
    }

    void signIn(const std::string& token = {})
    {
        session->signedIn = true;
        session->name = server().defaultUser();
        session->storedAuthorizer = std::make_shared<platform::gdata::BearerTokenAuthorizer>(token.empty() ? server().issueAccessToken() : token);
        YCYoutubeService::resetSharedServicesForTesting();
    }

    std::string feedUrl(const std::string& path) const { return server().baseUrl() + path; }

    // Shows the screen as the root of a navigation controller in the window.
    void show(const std::shared_ptr<platform::ui::ViewController>& screen)
    {
        navigation = std::make_shared<YCNavigationController>(screen);
        driver().setRootViewController(navigation);
        driver().settle();
    }

    // Runs the main loop until the predicate holds (the limit fails the test instead of hanging it).
    bool waitFor(const std::function<bool()>& predicate)
    {
        const bool ok = env->app.mainLoop().runUntil(predicate, std::chrono::seconds(20));
        driver().settle();
        return ok;
    }
    bool waitLoaded(const std::shared_ptr<YCBaseListViewController>& list)
    {
        return waitFor([&] { return !list->loading(); });
    }
    bool waitHeld(std::size_t count)
    {
        return waitFor([&] { return server().heldAnswerCount() >= count; });
    }

    std::vector<sim::RecordedRequest> feedRequests(const std::string& pathPrefix = "/feeds/") const
    {
        std::vector<sim::RecordedRequest> out;
        for (auto& request : server().requests())
            if (request.path.rfind(pathPrefix, 0) == 0)
                out.push_back(std::move(request));
        return out;
    }

    static int rows(const YCBaseListViewController& list) { return list.listView() ? list.listView()->numberOfItemsInSection(0) : -1; }

    std::unique_ptr<UiTestEnvironment> env;
    std::shared_ptr<BrowseAccountSession> session;
    std::shared_ptr<YCNavigationController> navigation;
    std::shared_ptr<YCVideoDownloadService> downloads;

private:
    static inline sim::Server* s_server = nullptr;
};

} // namespace kinora::testing
