/*
 * Checks that a player screen built over a queue of two stored videos reports those two as playing
 * and a third as not. It also checks that the cache, once given the screen as its playing-video
 * query, refuses any deletion batch that includes a queued video.
 */
#include "platform/media/ManualMediaCatalog.h"
#include "platform/media/ManualMediaPlayer.h"
#include "playback/screens/YCAVPlayerViewController.h"
#include "tests/cache/StoreTestSupport.h"

namespace kinora::testing {
namespace {

// The store asks the player before it deletes a video: the answer follows the queue's
// stored videos by ID.
TEST_F(StoreTest, ThePlayerAnswersForTheVideosOfItsQueue)
{
    const auto first = addVideo(id(1), KNVideoState::Finished);
    const auto second = addVideo(id(2), KNVideoState::Finished);
    const auto other = addVideo(id(3), KNVideoState::Finished);
    auto catalog = std::make_shared<platform::media::ManualMediaCatalog>();
    catalog->setDefaultDuration(60.0);
    const auto screen = YCAVPlayerViewController::make(YCAVPlayerController::make(KNVideo::playerVideosOfVideos({ first, second }), 0, catalog->makePlayer()));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isPlayingVideo(*first));
    EXPECT_TRUE(screen->isPlayingVideo(*second));
    EXPECT_FALSE(screen->isPlayingVideo(*other));

    m_services.cache->setPlayingVideoQuery(std::static_pointer_cast<const PlayingVideoQuery>(screen));
    // The batch holds one queued video, so the whole request is refused. The next batch holds
    // none, so it is not.
    EXPECT_TRUE(m_services.cache->refuseDeletingPlayingVideos({ other, second }));
    EXPECT_FALSE(m_services.cache->refuseDeletingPlayingVideos({ other }));
}

} // namespace
} // namespace kinora::testing
