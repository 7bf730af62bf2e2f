/*
 * Test fixtures for the cache store services. StoreTest opens the services on a new stack whose
 * clock is driven by a counter, and hands the cache service a FakePlayer and a FakeDownloads that
 * tests fill and inspect. ChangeRecorder listens to one service's six video-change notifications
 * and turns each into a short string plus its object. SetUp resets the alert presenter before
 * opening the services. TearDown waits for thumbnail fetches to finish, drains the main loop, then
 * resets the presenter again.
 */
#pragma once

#include "cache/CoreDataChange.h"
#include "cache/CoreDataStack.h"
#include "cache/KNVideo.h"
#include "cache/StoreServices.h"
#include "cache/ThumbnailFetch.h"
#include "cache/VideoDownloadControl.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCCoreDataHistoryService.h"
#include "cache/YCCoreDataPBPlaylistService.h"
#include "cache/YCCoreDataPBVideoService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "cache/PlayingVideoQuery.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace kinora::testing {

// Plays the videos whose IDs it holds.
class FakePlayer : public PlayingVideoQuery {
public:
    bool isPlayingVideo(const KNVideo& video) const override { return playing.contains(video.videoID()); }
    std::set<std::string> playing;
};

// Records what the cache service asks of the download manager.
class FakeDownloads : public VideoDownloadControl {
public:
    void cancelOperationForVideo(const std::shared_ptr<KNVideo>& video) override { cancelled.push_back(video->videoID()); }
    void deleteCachedVideo(const std::shared_ptr<KNVideo>& video) override { deleted.push_back(video->videoID()); }
    std::vector<std::string> cancelled;
    std::vector<std::string> deleted;
};

// The store services' notifications from one service, as "Inserted 0", "Deleted 2",
// "Moved 3>0", "Updated 1>1", "Will", "Did".
class ChangeRecorder {
public:
    explicit ChangeRecorder(const YCCoreDataService& service)
    {
        for (const char* name : { KNCoreDataVideoWillChangeContentNotification, KNCoreDataVideoInsertedNotification, KNCoreDataVideoDeletedNotification,
                 KNCoreDataVideoMovedNotification, KNCoreDataVideoUpdatedNotification, KNCoreDataVideoDidChangeContentNotification }) {
            // Passing &service as the sender means only this service's notifications are recorded.
            // The tokens are kept in m_tokens for the recorder's lifetime.
            m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(name, [this](const platform::Notification& n) { record(n); }, &service));
        }
    }

    std::vector<std::string> events;
    std::vector<std::shared_ptr<platform::ManagedObject>> objects;

private:
    void record(const platform::Notification& notification)
    {
        const auto change = CoreDataChange::of(notification);
        ASSERT_TRUE(change);
        // Strips the "KNCoreDataVideo" prefix and "Notification" suffix, so
        // "KNCoreDataVideoMovedNotification" becomes "Moved".
        std::string name = notification.name.substr(std::string("KNCoreDataVideo").size());
        name = name.substr(0, name.size() - std::string("Notification").size());
        if (name == "WillChangeContent" || name == "DidChangeContent") {
            // Keeps the first three letters, "Will" or "Did". No object is stored here, so
            // `objects` lines up only with the non-Will/Did events.
            events.push_back(name.substr(0, 3));
            return;
        }
        std::string text = name;
        if (change->indexPath)
            text += " " + std::to_string(change->indexPath->row);
        if (change->newIndexPath)
            text += (change->indexPath ? ">" : " ") + std::to_string(change->newIndexPath->row);
        events.push_back(text);
        objects.push_back(change->object);
    }

    std::vector<platform::ObserverToken> m_tokens;
};

// A fresh home with the store services on it, a player and a download manager that
// the test controls, and dates that move one second per stamp.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ui::AlertPresenter::shared().resetForTesting();
        openServices();
    }

    void TearDown() override
    {
        // Allows up to 20 seconds for thumbnail fetches a test started to finish before the loop
        // is drained, so their callbacks don't land in the next test.
        m_env.mainLoop().runUntil([] { return thumbnailFetchesInFlightForTesting() == 0; }, std::chrono::seconds(20));
        m_env.mainLoop().runUntilIdle();
        platform::ui::AlertPresenter::shared().resetForTesting();
    }

    // As a restarted process would: a new stack on the same file.
    void openServices()
    {
        // Releases the previous services before a new stack is made on the same store.
        m_services = {};
        auto stack = std::make_shared<CoreDataStack>();
        // Each stamp is 50×365 days past the Date epoch plus the next counter value: the first
        // call gives +1 s, the second +2 s. The counter is a member, so stamps keep increasing
        // across openServices.
        stack->setDateSourceForTesting([this] { return platform::Date {} + std::chrono::hours(24 * 365 * 50) + std::chrono::seconds(++m_seconds); });
        m_services = StoreServices::create(stack);
        m_services.cache->setPlayingVideoQuery(m_player);
        m_services.cache->setVideoDownloadControl(m_downloads);
    }

    static std::string id(int n)
    {
        std::string text = "video" + std::to_string(n);
        // Pads with underscores to 11 characters: id(7) is "video7" plus five underscores.
        return text + std::string(11 - text.size(), '_');
    }

    // Inserted (queued) as a feed entry would be, then put in the state given.
    std::shared_ptr<KNVideo> addVideo(const std::string& videoID, std::int32_t state = KNVideoState::Queued)
    {
        auto video = m_services.cache->insertVideoOfGDataVideo({ videoID, "Title " + videoID, "Author", "", 60 }, "360p");
        // Records a non-fatal failure and returns nullptr, so the test continues and can check for
        // it.
        EXPECT_TRUE(video.ok());
        if (!video.ok())
            return nullptr;
        if (state != KNVideoState::Queued) {
            (*video)->setState(state);
            // Saves so a state other than Queued is persisted, not just set on the object.
            m_services.stack->saveContext();
        }
        return *video;
    }

    std::vector<std::string> alertTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& dialog : platform::ui::AlertPresenter::shared().history()) {
            // Every presented dialog is assumed to be an AlertView. Each entry reads "title |
            // message | first button title".
            auto alert = std::static_pointer_cast<platform::ui::AlertView>(dialog);
            texts.push_back(alert->title() + " | " + alert->message() + " | " + alert->buttonTitleAtIndex(0));
        }
        return texts;
    }

    AppEnvironment m_env;
    std::int64_t m_seconds { 0 };
    StoreServices m_services;
    // Made once per fixture, so the same fakes are handed to the cache service again after every
    // openServices.
    std::shared_ptr<FakePlayer> m_player = std::make_shared<FakePlayer>();
    std::shared_ptr<FakeDownloads> m_downloads = std::make_shared<FakeDownloads>();
};

} // namespace kinora::testing
