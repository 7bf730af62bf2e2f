/*
 * Tests the cache data model directly, without the command line. It covers the file paths derived
 * from a video ID, the rules for accepted IDs, the quality table and its selection, player-queue
 * entries, playlist items removed with their video, and unsaved properties surviving a fetch.
 * SetUp opens a persistent store with the cache model in the documents directory and creates a
 * context on it. The video helper inserts a KNVideo with an ID, a state and a title of the form
 * "title of <id>". Listing a video for the player can start a thumbnail fetch, so TearDown waits
 * for those fetches to end.
 */
#include "cache/CacheModel.h"
#include "cache/KNFolder.h"
#include "cache/KNPBPlaylist.h"
#include "cache/KNPBVideo.h"
#include "cache/KNVideo.h"
#include "cache/ThumbnailFetch.h"
#include "core/VideoID.h"
#include "platform/net/FileURL.h"
#include "platform/store/ManagedObjectContext.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform;

namespace kinora::testing {
namespace {

class CacheModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto store = PersistentStore::open(cacheModel(), Directories::current().documents / "Kinoraview.CDBStore");
        ASSERT_TRUE(store.ok());
        m_context = ManagedObjectContext::create(*store);
    }
    void TearDown() override
    {
        // Listing a video's thumbnail starts its fetch; let it end before the run loop goes.
        m_env.mainLoop().runUntil([] { return thumbnailFetchesInFlightForTesting() == 0; }, std::chrono::seconds(20));
        // Once no fetch is in flight, the loop is drained, so the fetches' completions run before
        // the environment goes.
        m_env.mainLoop().runUntilIdle();
    }
    std::shared_ptr<KNVideo> video(const std::string& id, std::int32_t state = KNVideoState::Finished)
    {
        auto video = m_context->insertNewObject<KNVideo>("KNVideo");
        // EXPECT rather than ASSERT, so an ID that is refused is reported while the video is still
        // returned.
        EXPECT_TRUE(video->setVideoID(id).ok());
        video->setState(state);
        video->setTitle("title of " + id);
        return video;
    }

    AppEnvironment m_env;
    std::shared_ptr<ManagedObjectContext> m_context;
};

TEST_F(CacheModelTest, FilePaths)
{
    const auto& directories = Directories::current();
    auto v = video("abcdefghijk");
    // The file path is documents/videos/<id> with ".mp4" until an extension is set; with no temp
    // value set, there is no temp path.
    EXPECT_EQ(*v->path(), directories.documents / "videos" / "abcdefghijk.mp4");
    EXPECT_EQ(*v->thumbnailPath(), directories.documents / "thumbnails" / "abcdefghijk");
    EXPECT_EQ(*v->tempPath(), std::nullopt);
    ASSERT_TRUE(v->setExtension("3gp").ok());
    ASSERT_TRUE(v->setTemp("12345").ok());
    EXPECT_EQ(*v->path(), directories.documents / "videos" / "abcdefghijk.3gp");
    // The temp value goes into the file name in the caches directory: "12345" gives
    // <id>_12345.mp4.
    EXPECT_EQ(*v->tempPath(), directories.caches / "videos" / "abcdefghijk_12345.mp4");
}

TEST_F(CacheModelTest, OnlyServiceVideoIDsBecomeFileNames)
{
    // Every accepted ID here has 11 characters drawn from letters, digits, '-' and '_'. The
    // refused ones are too short, too long, path-like, end in a dot, are empty or hold a non-ASCII
    // letter.
    const std::vector<std::pair<std::string, bool>> ids {
        { "dQw4w9WgXcQ", true }, { "a-b_c-d_e-f", true }, { "abc", false }, { "abcdefghijkl", false }, { "../../etc/x", false },
        { "abc/def/ghi", false }, { "abcdefghij.", false }, { "", false }, { "abcdéfghij", false },
    };
    for (const auto& [id, valid] : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(isValidVideoID(id), valid);
        auto v = m_context->insertNewObject<KNVideo>("KNVideo");
        EXPECT_EQ(v->setVideoID(id).ok(), valid);
    }
    // A row that holds a bad ID (written by other means) still never names a file.
    auto forged = m_context->insertNewObject<KNVideo>("KNVideo");
    // setValueForKey writes the ID without the check that setVideoID makes.
    ASSERT_TRUE(forged->setValueForKey("videoID", Value("../../../x")).ok());
    EXPECT_FALSE(forged->path().ok());
    EXPECT_FALSE(forged->tempPath().ok());
    EXPECT_FALSE(forged->thumbnailPath().ok());
    // The player queue leaves out the forged video rather than giving it a file.
    EXPECT_TRUE(KNVideo::playerVideosOfVideos({ forged }).empty());

    auto fromFeed = m_context->insertNewObject<KNVideo>("KNVideo");
    // A refused ID leaves the other feed fields unwritten: the title stays empty.
    EXPECT_FALSE(fromFeed->setFeedFields({ "../evil/../x", "Title", "Author", "https://i/x.jpg", 60 }).ok());
    EXPECT_EQ(fromFeed->title(), "");
    ASSERT_TRUE(fromFeed->setFeedFields({ "dQw4w9WgXcQ", "Title", "Author", "https://i/x.jpg", 60 }).ok());
    EXPECT_EQ(fromFeed->duration(), 60);

    auto v = video("abcdefghijk");
    // The extension and the temp value are refused when they could reach another directory, and
    // the extension stays unset.
    EXPECT_FALSE(v->setExtension("../mp4").ok());
    EXPECT_FALSE(v->setTemp("a/b").ok());
    EXPECT_EQ(v->extension(), std::nullopt);
}

TEST_F(CacheModelTest, QualityTableAndSelection)
{
    // "480p" is not in the table and gives -1; code 4 has no label.
    EXPECT_EQ(KNVideo::qualityCodeofQuality("720p"), 2);
    EXPECT_EQ(KNVideo::qualityCodeofQuality("480p"), -1);
    EXPECT_EQ(KNVideo::qualityOfQualityCode(3), "1080p");
    EXPECT_EQ(KNVideo::qualityOfQualityCode(4), std::nullopt);

    auto records = [](std::vector<std::string> labels) {
        std::vector<Dictionary> list;
        for (const auto& label : labels)
            list.push_back({ { "title", Value(label) }, { "url", Value("https://example/" + label) } });
        return list;
    };
    struct Case {
        std::vector<std::string> labels;
        int code;
        std::optional<std::string> chosen;
    };
    // Code 3 with no 1080p record gives 720p; code 1 with no 360p record also gives 720p; an empty
    // list gives nothing.
    const std::vector<Case> cases {
        { { "240p", "360p", "720p" }, 3, "720p" },
        { { "240p", "720p" }, 1, "720p" },
        { { "240p", "360p", "720p" }, 1, "360p" },
        { { "240p", "hd", "720p" }, 2, "hd" }, // an unknown label counts as the best
        { {}, 1, std::nullopt },
    };
    for (const auto& c : cases) {
        const auto chosen = KNVideo::selectQualityInfo(records(c.labels), c.code);
        EXPECT_EQ(chosen ? std::optional<std::string>(chosen->at("title").stringValue()) : std::nullopt, c.chosen);
    }
}

TEST_F(CacheModelTest, PlayerVideos)
{
    // A video still downloading plays from its temp file in the caches directory.
    auto downloading = video("aaaaaaaaaaa", KNVideoState::Downloading);
    ASSERT_TRUE(downloading->setTemp("777").ok());
    auto single = KNVideo::playerVideosOfVideos({ downloading });
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(platform::net::pathOfFileURL(single[0].contentURL), Directories::current().caches / "videos" / "aaaaaaaaaaa_777.mp4");
    EXPECT_EQ(single[0].video, downloading);

    auto finished = video("bbbbbbbbbbb", KNVideoState::Finished);
    // Nothing listens there: the thumbnail fetch this starts fails at once.
    finished->setThumbnailUrl("http://127.0.0.1:9/b.jpg");
    // In this mixed queue, only the finished video gets an entry.
    const auto queue = KNVideo::playerVideosOfVideos({ finished, downloading });
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].title, "title of bbbbbbbbbbb");
    EXPECT_EQ(queue[0].thumbnailUrl, "http://127.0.0.1:9/b.jpg");
    // Once the thumbnail is cached, its URL points to the local thumbnail file instead of the
    // remote one.
    finished->setThumbnailCached(true);
    EXPECT_EQ(platform::net::pathOfFileURL(KNVideo::playerVideosOfVideos({ finished })[0].thumbnailUrl),
        Directories::current().documents / "thumbnails" / "bbbbbbbbbbb");
}

TEST_F(CacheModelTest, DeletingAVideoDeletesItsPlaylistItems)
{
    auto playlist = m_context->insertNewObject<KNPBPlaylist>("KNPBPlaylist");
    auto kept = video("keptkeptkep");
    auto gone = video("gonegonegon");
    for (const auto& v : { kept, gone }) {
        auto item = m_context->insertNewObject<KNPBVideo>("KNPBVideo");
        item->setPlaylist(playlist);
        item->setVideo(v);
    }
    ASSERT_TRUE(m_context->save().ok());
    // Deleting the video removes its playlist item too: after the save, only kept's item is left.
    ASSERT_TRUE(m_context->deleteObject(gone).ok());
    ASSERT_TRUE(m_context->save().ok());
    const auto items = playlist->videos();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->video(), kept);
}

TEST_F(CacheModelTest, InMemoryPropertiesStayWithTheObject)
{
    auto folder = m_context->insertNewObject<KNFolder>("KNFolder");
    folder->setName("Cache");
    auto v = video("abcdefghijk");
    v->setFolder(folder);
    v->setBytesWrtten(4096);
    v->setHasBeenDeleted(true);
    ASSERT_TRUE(m_context->save().ok());
    // A fetch by folder name returns the same object already in the context, not a fresh copy.
    auto fetched = m_context->executeFetchRequest({ "KNVideo", *Predicate::parse("folder.name == %@", { Value("Cache") }) });
    ASSERT_TRUE(fetched.ok());
    ASSERT_EQ(fetched->size(), 1u);
    auto same = std::dynamic_pointer_cast<KNVideo>((*fetched)[0]);
    ASSERT_EQ(same, v);
    // Bytes written and the deleted flag are read back from that same object after the save and
    // the fetch.
    EXPECT_EQ(same->bytesWrtten(), 4096);
    EXPECT_TRUE(same->hasBeenDeleted());
    EXPECT_EQ(folder->videos(), (std::vector<std::shared_ptr<KNVideo>> { v }));
}

} // namespace
} // namespace kinora::testing
