/*
 * Tests of the store services on StoreTest's fixture. They cover the video cache with its change
 * notifications and delegate, folders with dense ordering and the cache-destination preference,
 * and deletion refused while a video plays or routed to the download control. They also cover
 * playlist items and the viewing history. Each test works through m_services and calls
 * openServices where a change must be shown to persist. Alerts, the playing videos and the
 * download control's calls are read from records the fixture keeps.
 */
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "cache/KNFolder.h"
#include "cache/KNHistoryVideo.h"
#include "cache/KNPBPlaylist.h"
#include "cache/KNPBVideo.h"
#include "platform/foundation/FileSystem.h"
#include "platform/store/ManagedObjectContext.h"
#include "tests/cache/StoreTestSupport.h"

using namespace platform;

namespace kinora::testing {
namespace {

// An alert as alertTexts reports it: title, message and button joined by " | ".
const std::string kPlayingAlert = "Video Is Playing | This video is playing in the player. Stop playback before deleting it. | OK";

std::vector<std::string> idsOf(const std::vector<std::shared_ptr<KNVideo>>& videos)
{
    std::vector<std::string> ids;
    for (const auto& video : videos)
        ids.push_back(video->videoID());
    return ids;
}

// Tests use these to check that positions run 0 to n-1 with no gaps.
std::vector<int> ordersOf(const std::vector<std::shared_ptr<KNVideo>>& videos)
{
    std::vector<int> orders;
    for (const auto& video : videos)
        orders.push_back(video->folderOrder());
    return orders;
}

// Title, author and duration are fixed fillers; only the ID differs between entries.
FeedVideoFields entry(const std::string& videoID)
{
    return { videoID, "Title", "Author", "", 10 };
}

// Logs each delegate callback as "will", "change" plus the numeric change type, or "did", so a
// test compares the whole sequence.
class Delegate : public FetchedResultsControllerDelegate {
public:
    void controllerWillChangeContent(FetchedResultsController&) override { calls.push_back("will"); }
    void didChangeObject(FetchedResultsController&, const std::shared_ptr<ManagedObject>&, std::optional<IndexPath>, FetchedResultsChangeType type,
        std::optional<IndexPath>) override
    {
        calls.push_back("change " + std::to_string(static_cast<int>(type)));
    }
    void controllerDidChangeContent(FetchedResultsController&) override { calls.push_back("did"); }
    std::vector<std::string> calls;
};

using StoreServicesTest = StoreTest;

TEST_F(StoreServicesTest, NotificationsThenDelegateForEveryChangeOfTheList)
{
    auto a = addVideo(id(1));
    auto b = addVideo(id(2));
    ChangeRecorder recorder(*m_services.cache);
    auto delegate = std::make_shared<Delegate>();
    m_services.cache->setDelegate(delegate);

    // Newest first: b, a. A new video enters at the top.
    auto c = addVideo(id(3));
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "Wil", "Inserted 0", "Did" }));
    EXPECT_EQ(recorder.objects, (std::vector<std::shared_ptr<ManagedObject>> { c }));
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "will", "change 1", "did" }));

    // A mixed batch: a rename in place, a move to the top, a delete.
    recorder.events.clear();
    recorder.objects.clear();
    b->setTitle("renamed");
    a->setLastModified(m_services.stack->now());
    m_services.cache->deleteObject(c);
    // Trace: after the insert the list is c, b, a. Deleting c frees row 0, renewing a moves it
    // from row 2 to row 0, and b's rename keeps it at row 1.
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "Wil", "Deleted 0", "Moved 2>0", "Updated 1>1", "Did" }));
    // Objects in event order: the deleted c, the moved a, the updated b.
    EXPECT_EQ(recorder.objects, (std::vector<std::shared_ptr<ManagedObject>> { c, a, b }));
    EXPECT_EQ(idsOf(m_services.cache->videos()), (std::vector<std::string> { id(1), id(2) }));

    // Changes not yet saved are announced at the end of the run-loop turn.
    recorder.events.clear();
    b->setTitle("again");
    EXPECT_TRUE(recorder.events.empty());
    // Draining the loop ends the turn and delivers the pending update.
    m_env.mainLoop().runUntilIdle();
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "Wil", "Updated 1>1", "Did" }));

    // A delegate that has gone is not called.
    delegate.reset();
    addVideo(id(4));
    // The recorder still gets the full sequence; only the released delegate is skipped.
    EXPECT_EQ(recorder.events.back(), "Did");
}

TEST_F(StoreServicesTest, CacheInsertsGoToTheDestinationAndAppend)
{
    m_services.folder->creatFolderNamed("Music");
    Preferences::setString("Music", keys::kCacheDestination);
    auto first = addVideo(id(1));
    auto second = addVideo(id(2));
    EXPECT_EQ(first->folder()->name(), "Music");
    // Appended in insert order: first at 0, second at 1.
    EXPECT_EQ(ordersOf(m_services.folder->orderedVideosInFolder(*first->folder())), (std::vector<int> { 0, 1 }));
    EXPECT_EQ(first->state(), KNVideoState::Queued);
    EXPECT_EQ(first->quality(), "360p");
    EXPECT_EQ(first->duration(), 60);

    // A watched video is cached into the default folder, whatever the destination.
    ASSERT_TRUE(m_services.history->insertVideoOfGDataVideo({ id(3), "Watched", "Someone", "", 30 }).ok());
    auto fromHistory = m_services.cache->insertVideoOfHistoryVideo(*m_services.history->videoForID(id(3)));
    ASSERT_TRUE(fromHistory.ok());
    EXPECT_EQ((*fromHistory)->folder(), m_services.folder->defaultFolder());
    EXPECT_EQ((*fromHistory)->title(), "Watched");
    // A history record carries no quality, so the cached copy has none.
    EXPECT_EQ((*fromHistory)->quality(), std::nullopt);

    // A destination that names no folder leaves the video without one.
    Preferences::setString("Gone", keys::kCacheDestination);
    EXPECT_EQ(addVideo(id(4))->folder(), nullptr);

    // Refused: a second record of a video, an ID that is not the service's.
    EXPECT_FALSE(m_services.cache->insertVideoOfGDataVideo({ id(1), "Again", "", "", 0 }, std::nullopt).ok());
    EXPECT_FALSE(m_services.cache->insertVideoOfGDataVideo({ "../../x/abcd", "Bad", "", "", 0 }, std::nullopt).ok());
    // Four stored, ids 1, 2 and 4 plus the one from history; neither refusal added a record.
    EXPECT_EQ(m_services.cache->videoCount(), 4u);

    EXPECT_TRUE(m_services.cache->isVideoWithIDAdded(id(1)));
    // Added but not counted as cached until its state is Finished.
    EXPECT_FALSE(m_services.cache->isVideoWithIDCached(id(1)));
    first->setState(KNVideoState::Finished);
    EXPECT_TRUE(m_services.cache->isVideoCached(entry(id(1))));
    // Newest first across all four, so first, inserted earliest, sits at index 3.
    EXPECT_EQ(m_services.cache->indexOfVideo(*first), 3u);
    m_services.cache->renameVideo(first, "New title");
    // Reopening the services shows the rename reached the store.
    openServices();
    EXPECT_EQ(m_services.cache->videoOfID(id(1))->title(), "New title");
}

TEST_F(StoreServicesTest, APlayingVideoKeepsEveryVideoOfTheBatch)
{
    auto a = addVideo(id(1));
    auto b = addVideo(id(2));
    auto c = addVideo(id(3));
    m_player->playing = { id(2) };

    // One playing video refuses the whole batch, with a single alert rather than one per video.
    m_services.cache->deleteObjects({ a, b, c });
    EXPECT_EQ(m_services.cache->videoCount(), 3u);
    EXPECT_EQ(alertTexts(), (std::vector<std::string> { kPlayingAlert }));

    // Deleting the playing video alone is refused too, adding a second alert, and the object stays
    // live.
    m_services.cache->deleteObject(b);
    EXPECT_EQ(m_services.cache->videoCount(), 3u);
    EXPECT_EQ(alertTexts().size(), 2u);
    EXPECT_FALSE(b->hasBeenDeleted());

    m_player->playing.clear();
    // With nothing playing, a and b go and only c is left.
    m_services.cache->deleteObjects({ a, b });
    EXPECT_EQ(idsOf(m_services.cache->videos()), (std::vector<std::string> { id(3) }));
    EXPECT_TRUE(a->hasBeenDeleted());
}

TEST_F(StoreServicesTest, DeletingStopsTheDownloadOrRemovesTheFiles)
{
    // Each video's ID is made from its own state, so the expected lists below name states by
    // number.
    for (const std::int32_t state : { KNVideoState::Queued, KNVideoState::Downloading, KNVideoState::Finished, KNVideoState::Failed, KNVideoState::Paused })
        addVideo(id(state), state);
    m_services.cache->deleteAll();
    EXPECT_EQ(m_services.cache->videoCount(), 0u);
    // Sorted so the comparison does not depend on the order deleteAll walks the videos.
    std::sort(m_downloads->cancelled.begin(), m_downloads->cancelled.end());
    std::sort(m_downloads->deleted.begin(), m_downloads->deleted.end());
    // Queued and Downloading videos (ids 0 and 1) have their downloads cancelled; Finished, Failed
    // and Paused ones (ids 2 to 4) have their files deleted through the download control.
    EXPECT_EQ(m_downloads->cancelled, (std::vector<std::string> { id(0), id(1) }));
    EXPECT_EQ(m_downloads->deleted, (std::vector<std::string> { id(2), id(3), id(4) }));
}

TEST_F(StoreServicesTest, WithoutADownloadManagerOnlyTheFinishedFileAndThumbnailGo)
{
    // With no download control, the cache service removes files itself.
    m_services.cache->setVideoDownloadControl({});
    const auto& directories = Directories::current();
    struct Case {
        int state;
        bool finishedFile;
        bool thumbnailRemoved;
    };
    // A Finished video loses its finished file and thumbnail; a Paused one keeps its thumbnail;
    // both keep their partial file.
    const std::vector<Case> cases { { KNVideoState::Finished, true, true }, { KNVideoState::Paused, false, false } };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        auto video = addVideo(id(++n), c.state);
        // Gives the video a partial-file name so tempPath resolves to a path.
        ASSERT_TRUE(video->setTemp("123").ok());
        std::filesystem::create_directories(directories.caches / "videos");
        ASSERT_TRUE(writeFileAtomically(**video->tempPath(), "partial").ok());
        ASSERT_TRUE(writeFileAtomically(*video->destFilePath(), "jpeg").ok());
        if (c.finishedFile) {
            std::filesystem::create_directories(directories.documents / "videos");
            ASSERT_TRUE(writeFileAtomically(*video->path(), "movie").ok());
        }
        const auto partial = **video->tempPath();
        const auto thumbnail = *video->thumbnailPath();
        m_services.cache->deleteObject(video);
        EXPECT_TRUE(std::filesystem::exists(partial)) << "a paused download's partial file is not the cache service's";
        // In the Paused case no finished file was written, so this holds in both cases.
        EXPECT_FALSE(std::filesystem::exists(*video->path()));
        EXPECT_EQ(std::filesystem::exists(thumbnail), !c.thumbnailRemoved);
    }
}

TEST_F(StoreServicesTest, DeletedVideosLeaveTheirPlaylistsNumberedWithoutGaps)
{
    std::vector<std::shared_ptr<KNVideo>> videos;
    for (int n = 0; n < 4; ++n)
        videos.push_back(addVideo(id(n)));
    auto playlist = m_services.playlist->createPlaylistWithName("Mix");
    auto items = YCCoreDataPBVideoService::create(m_services.stack, playlist);
    items->setVideos(videos, playlist);

    // Deleting video 1 removes its item, and the remaining items are renumbered 0 to 2.
    m_services.cache->deleteObject(videos[1]);
    auto orders = [&] {
        std::vector<std::pair<int, std::string>> result;
        for (const auto& item : items->items())
            result.emplace_back(item->order(), item->video()->videoID());
        return result;
    };
    EXPECT_EQ(orders(), (std::vector<std::pair<int, std::string>> { { 0, id(0) }, { 1, id(2) }, { 2, id(3) } }));

    // Removing an item from the playlist closes its gap too, and the video stays.
    items->deleteObject(items->findPBVideoForKNVideo(*videos[0]));
    EXPECT_EQ(orders(), (std::vector<std::pair<int, std::string>> { { 0, id(2) }, { 1, id(3) } }));
    EXPECT_TRUE(m_services.cache->isVideoWithIDAdded(id(0)));

    // Positions match rows, so a move after a delete lands where asked.
    items->moveVideo(items->findPBVideoForKNVideo(*videos[3]), 0);
    // After the delete videos[3] sat at position 1; moving it to 0 puts it ahead of id(2).
    EXPECT_EQ(orders(), (std::vector<std::pair<int, std::string>> { { 0, id(3) }, { 1, id(2) } }));
}

TEST_F(StoreServicesTest, FolderStartRepairsTheStore)
{
    // An empty store gets the default folder, dated at the epoch.
    ASSERT_EQ(m_services.folder->count(), 1u);
    auto defaultFolder = m_services.folder->defaultFolder();
    EXPECT_EQ(defaultFolder->name(), "Cache");
    EXPECT_EQ(defaultFolder->dateCreated(), Date {});

    // Videos whose folder was lost are filed into the default folder at the next start.
    m_services.folder->creatFolderNamed("Lost");
    Preferences::setString("Lost", keys::kCacheDestination);
    // kept is inserted into Lost, then moved straight to the default folder.
    auto kept = addVideo(id(0));
    kept->setFolder(defaultFolder);
    Preferences::setString("Cache", keys::kCacheDestination);
    // Goes into the default folder, named Cache.
    addVideo(id(1));
    Preferences::setString("Lost", keys::kCacheDestination);
    addVideo(id(2));
    addVideo(id(3));
    auto context = m_services.stack->managedObjectContext();
    // Deleted through the context rather than the folder service, so id(2) and id(3) are left with
    // no folder.
    ASSERT_TRUE(context->deleteObject(m_services.folder->folderNamed("Lost")).ok());
    ASSERT_TRUE(context->save().ok());

    // Reopening runs the folder service's start, which files the two orphans after the two videos
    // already in the default folder, giving orders 0 to 3.
    openServices();
    const auto videos = m_services.folder->orderedVideosInFolder(*m_services.folder->defaultFolder());
    EXPECT_EQ(idsOf(videos).size(), 4u);
    EXPECT_EQ(ordersOf(videos), (std::vector<int> { 0, 1, 2, 3 }));
    for (const auto& video : m_services.cache->videos())
        EXPECT_EQ(video->folder(), m_services.folder->defaultFolder());
    EXPECT_EQ(m_services.folder->count(), 1u);
}

TEST_F(StoreServicesTest, MovingVideosBetweenFoldersKeepsPositionsDense)
{
    m_services.folder->creatFolderNamed("Source");
    m_services.folder->creatFolderNamed("Target");
    Preferences::setString("Target", keys::kCacheDestination);
    for (int n = 0; n < 5; ++n)
        addVideo(id(n));
    Preferences::setString("Source", keys::kCacheDestination);
    std::vector<std::shared_ptr<KNVideo>> source;
    for (int n = 10; n < 14; ++n)
        source.push_back(addVideo(id(n)));

    auto a = source[1];
    auto b = source[3];
    // a (source position 1) and b (position 3) are appended after Target's five videos at 5 and 6,
    // and the source closes its gaps: id(10) and id(12) become 0 and 1.
    m_services.folder->addVideos({ a, b }, "Source", "Target");
    auto target = m_services.folder->folderNamed("Target");
    EXPECT_EQ(a->folderOrder(), 5);
    EXPECT_EQ(b->folderOrder(), 6);
    EXPECT_EQ(a->folder(), target);
    const auto remaining = m_services.folder->orderedVideosInFolder(*m_services.folder->folderNamed("Source"));
    EXPECT_EQ(idsOf(remaining), (std::vector<std::string> { id(10), id(12) }));
    EXPECT_EQ(ordersOf(remaining), (std::vector<int> { 0, 1 }));
    // The moved videos were renewed, so they head the newest-first list.
    const auto newest = idsOf(m_services.cache->videos());
    EXPECT_EQ(std::set<std::string>(newest.begin(), newest.begin() + 2), (std::set<std::string> { id(11), id(13) }));
}

TEST_F(StoreServicesTest, ReorderingWithinAFolder)
{
    struct Case {
        int from;
        int to;
        std::vector<std::string> order;
    };
    // Each case moves the video at position from to position to while the rest shift to fill; 4 to
    // 1 lifts id(4) ahead of id(1), and 2 to 2 changes nothing.
    const std::vector<Case> cases {
        { 4, 1, { id(0), id(4), id(1), id(2), id(3) } },
        { 1, 3, { id(0), id(2), id(3), id(1), id(4) } },
        { 2, 2, { id(0), id(1), id(2), id(3), id(4) } },
        { 0, 4, { id(1), id(2), id(3), id(4), id(0) } },
    };
    m_services.folder->creatFolderNamed("Sorted");
    Preferences::setString("Sorted", keys::kCacheDestination);
    for (int n = 0; n < 5; ++n)
        addVideo(id(n));
    auto folder = m_services.folder->folderNamed("Sorted");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // Back to 0..4 in ID order.
        for (int n = 0; n < 5; ++n)
            m_services.cache->videoOfID(id(n))->setFolderOrder(n);
        auto sorted = m_services.folder->orderedVideosInFolder(*folder);
        // moveVideo takes the sorted list the positions refer to.
        m_services.folder->moveVideo(sorted[static_cast<std::size_t>(c.from)], c.to, sorted);
        const auto after = m_services.folder->orderedVideosInFolder(*folder);
        EXPECT_EQ(idsOf(after), c.order);
        EXPECT_EQ(ordersOf(after), (std::vector<int> { 0, 1, 2, 3, 4 }));
    }
}

TEST_F(StoreServicesTest, DeletingVideosOfAFolderClosesTheGaps)
{
    m_services.folder->creatFolderNamed("Box");
    Preferences::setString("Box", keys::kCacheDestination);
    std::vector<std::shared_ptr<KNVideo>> videos;
    for (int n = 0; n < 4; ++n)
        videos.push_back(addVideo(id(n)));
    auto folder = m_services.folder->folderNamed("Box");

    m_player->playing = { id(3) };
    // id(3) is playing, so the batch is refused and the folder keeps all four.
    m_services.folder->deleteVideos({ videos[0], videos[3] }, folder);
    EXPECT_EQ(folder->videoCount(), 4u);
    EXPECT_EQ(alertTexts(), (std::vector<std::string> { kPlayingAlert }));

    // Removing positions 0 and 2 leaves id(1) and id(3), renumbered 0 and 1.
    m_services.folder->deleteVideos({ videos[0], videos[2] }, folder);
    const auto remaining = m_services.folder->orderedVideosInFolder(*folder);
    EXPECT_EQ(idsOf(remaining), (std::vector<std::string> { id(1), id(3) }));
    EXPECT_EQ(ordersOf(remaining), (std::vector<int> { 0, 1 }));
}

TEST_F(StoreServicesTest, DeletingFolders)
{
    // The default folder is refused with its alert.
    m_services.folder->deleteObject(m_services.folder->defaultFolder());
    EXPECT_EQ(m_services.folder->count(), 1u);
    EXPECT_EQ(alertTexts(), (std::vector<std::string> { "Cannot Delete Folder | The default folder “Cache” cannot be deleted. | OK" }));

    m_services.folder->creatFolderNamed("Box");
    Preferences::setString("Box", keys::kCacheDestination);
    addVideo(id(1));
    addVideo(id(2));
    addVideo(id(3));
    ChangeRecorder folderChanges(*m_services.folder);

    // One playing video keeps the folder and all its videos.
    m_player->playing = { id(2) };
    EXPECT_TRUE(folderChanges.events.empty());
    // Refused without any change notification on the folder list.
    m_services.folder->deleteObject(m_services.folder->folderNamed("Box"));
    EXPECT_TRUE(folderChanges.events.empty());
    EXPECT_TRUE(m_services.folder->folderExists("Box"));
    EXPECT_EQ(m_services.folder->folderNamed("Box")->videoCount(), 3u);
    EXPECT_EQ(alertTexts().size(), 2u);
    EXPECT_EQ(alertTexts().back(), kPlayingAlert);

    m_player->playing.clear();
    m_services.folder->deleteObject(m_services.folder->folderNamed("Box"));
    EXPECT_FALSE(m_services.folder->folderExists("Box"));
    EXPECT_EQ(m_services.cache->videoCount(), 0u);
    // Its videos go first (the folder's contents change), then the folder.
    EXPECT_EQ(folderChanges.events, (std::vector<std::string> { "Wil", "Updated 1>1", "Did", "Wil", "Deleted 1", "Did" }));
}

TEST_F(StoreServicesTest, RenamingFolders)
{
    auto music = m_services.folder->creatFolderNamed("Music");
    m_services.folder->creatFolderNamed("Talks");
    // A second folder of an existing name is refused with nullptr.
    EXPECT_EQ(m_services.folder->creatFolderNamed("Music"), nullptr);
    EXPECT_EQ(m_services.folder->folderNameList(), (std::vector<std::string> { "Cache", "Music", "Talks" }));
    // The index is the destination's position in folderNameList; before this test sets a
    // destination it is 0, the default folder.
    EXPECT_EQ(m_services.folder->selectedFolderIndex(), 0);

    Preferences::setString("Music", keys::kCacheDestination);
    EXPECT_EQ(m_services.folder->selectedFolderIndex(), 1);
    ASSERT_TRUE(m_services.folder->renameFolder(music, "Songs").ok());
    // Renaming the destination folder rewrites the preference to the new name, and the index stays
    // 1.
    EXPECT_EQ(Preferences::stringForKey(keys::kCacheDestination), "Songs");
    EXPECT_EQ(m_services.folder->selectedFolderIndex(), 1);
    addVideo(id(1));
    // The video lands in the renamed folder, the same object as music.
    EXPECT_EQ(m_services.cache->videoOfID(id(1))->folder(), music);

    // Renaming another folder leaves the destination alone.
    ASSERT_TRUE(m_services.folder->renameFolder(m_services.folder->folderNamed("Talks"), "Lectures").ok());
    EXPECT_EQ(Preferences::stringForKey(keys::kCacheDestination), "Songs");

    // Folders are found by name: no second folder may take one, and the default keeps its own.
    EXPECT_FALSE(m_services.folder->renameFolder(music, "Lectures").ok());
    EXPECT_FALSE(m_services.folder->renameFolder(music, "").ok());
    EXPECT_FALSE(m_services.folder->renameFolder(m_services.folder->defaultFolder(), "Other").ok());
    // The refused renames changed nothing; the list keeps creation order, so Songs comes before
    // Lectures.
    EXPECT_EQ(m_services.folder->folderNameList(), (std::vector<std::string> { "Cache", "Songs", "Lectures" }));
    Preferences::setString("Nowhere", keys::kCacheDestination);
    // -1 when the destination names no folder.
    EXPECT_EQ(m_services.folder->selectedFolderIndex(), -1);
}

TEST_F(StoreServicesTest, HistoryKeepsTheLatestHundredViewings)
{
    for (int n = 0; n < 100; ++n)
        ASSERT_TRUE(m_services.history->insertVideoOfGDataVideo({ id(n), "T", "A", "", 10 }).ok());
    // Stores a playback position on the history entry of that video.
    m_services.history->updatePosition(42.5, entry(id(0)));
    EXPECT_EQ(m_services.history->lastPlayedPositionOfVideo(entry(id(0))), 42.5);

    // Viewing one again moves it to the top with its position, the count stays.
    ASSERT_TRUE(m_services.history->insertVideoOfGDataVideo({ id(0), "T2", "A", "", 10 }).ok());
    EXPECT_EQ(m_services.history->count(), 100u);
    EXPECT_EQ(m_services.history->videos().front()->videoID(), id(0));
    EXPECT_EQ(m_services.history->videos().front()->title(), "T2");
    EXPECT_EQ(m_services.history->lastPlayedPositionOfVideo(entry(id(0))), 42.5);

    // The 101st distinct viewing drops the oldest (now video 1).
    ASSERT_TRUE(m_services.history->insertVideoOfGDataVideo({ id(100), "T", "A", "", 10 }).ok());
    EXPECT_EQ(m_services.history->count(), 100u);
    EXPECT_EQ(m_services.history->videoForID(id(1)), nullptr);
    EXPECT_NE(m_services.history->videoForID(id(2)), nullptr);
    // The cap of one hundred holds after reopening.
    openServices();
    EXPECT_EQ(m_services.history->count(), 100u);

    EXPECT_FALSE(m_services.history->insertVideoOfGDataVideo({ "not/an/id", "T", "A", "", 10 }).ok());
    // id(1) was dropped, so the update finds no entry and its position reads 0.
    m_services.history->updatePosition(3, entry(id(1)));
    EXPECT_EQ(m_services.history->lastPlayedPositionOfVideo(entry(id(1))), 0);
}

TEST_F(StoreServicesTest, HistorySwitch)
{
    int posted = 0;
    // Counts only notifications sent by this history service.
    auto token = NotificationCenter::defaultCenter().addObserver(YCCoreDataHistoryEnableChangedNotification, [&](const Notification&) { ++posted; },
        static_cast<const YCCoreDataService*>(m_services.history.get()));

    // The first read stores YES through setEnabled.
    EXPECT_FALSE(m_env.defaults().hasKey(keys::kHistoryEnabled));
    EXPECT_TRUE(m_services.history->enabled());
    EXPECT_TRUE(m_env.defaults().hasKey(keys::kHistoryEnabled));
    EXPECT_EQ(posted, 1);
    // Later reads find the key and do not post again.
    EXPECT_TRUE(m_services.history->enabled());
    EXPECT_EQ(posted, 1);

    ASSERT_TRUE(m_services.history->insertVideoOfGDataVideo({ id(1), "T", "A", "", 10 }).ok());
    m_services.history->setEnabled(false);
    EXPECT_FALSE(m_services.history->enabled());
    EXPECT_EQ(m_services.history->count(), 1u) << "switching off keeps the history";
    m_services.history->setEnabled(true);
    EXPECT_EQ(m_services.history->count(), 0u) << "switching on after off starts empty";
    // Three posts: the first read, switching off, switching on.
    EXPECT_EQ(posted, 3);
}

TEST_F(StoreServicesTest, Playlists)
{
    EXPECT_EQ(m_services.playlist->createPlaylistWithName(""), nullptr);
    ASSERT_NE(m_services.playlist->createPlaylistWithName("Road"), nullptr);
    EXPECT_EQ(m_services.playlist->createPlaylistWithName("Road"), nullptr);
    const std::string refusal = "Name Not Available | Please enter a name that no other playlist uses. | OK";
    // The empty name and the duplicate both raise the same alert.
    EXPECT_EQ(alertTexts(), (std::vector<std::string> { refusal, refusal }));
    auto beach = m_services.playlist->createPlaylistWithName("Beach");
    EXPECT_TRUE(m_services.playlist->isPlaylistExist("Beach"));
    // Name lookup is case-sensitive.
    EXPECT_FALSE(m_services.playlist->isPlaylistExist("beach"));
    EXPECT_EQ(m_services.playlist->playlists().front(), beach);

    auto a = addVideo(id(1));
    auto b = addVideo(id(2));
    auto c = addVideo(id(3));
    auto road = m_services.playlist->playlistNamed("Road");
    auto items = YCCoreDataPBVideoService::create(m_services.stack, road);
    // A repeated video keeps only its first place: c, a, c, b gives c, a, b numbered 0 to 2.
    items->setVideos({ c, a, c, b }, road);
    auto listed = [&](YCCoreDataPBVideoService& service) {
        std::vector<std::string> ids;
        for (const auto& item : service.items())
            ids.push_back(std::to_string(item->order()) + ":" + item->video()->videoID());
        return ids;
    };
    EXPECT_EQ(listed(*items), (std::vector<std::string> { "0:" + id(3), "1:" + id(1), "2:" + id(2) }));

    // Another playlist's service lists only its own items; setPlaylist switches lists.
    auto beachItems = YCCoreDataPBVideoService::create(m_services.stack, beach);
    beachItems->setVideos({ b }, beach);
    EXPECT_EQ(listed(*beachItems), (std::vector<std::string> { "0:" + id(2) }));
    EXPECT_EQ(beachItems->findPBVideoForKNVideo(*a), nullptr);
    // Points this service at Road, so it now counts Road's three items.
    beachItems->setPlaylist(road);
    EXPECT_EQ(beachItems->count(), 3u);

    // b moves from 2 to 0 and c and a shift down; moving it back to 2 restores the order.
    items->moveVideo(items->findPBVideoForKNVideo(*b), 0);
    EXPECT_EQ(listed(*items), (std::vector<std::string> { "0:" + id(2), "1:" + id(3), "2:" + id(1) }));
    items->moveVideo(items->findPBVideoForKNVideo(*b), 2);
    EXPECT_EQ(listed(*items), (std::vector<std::string> { "0:" + id(3), "1:" + id(1), "2:" + id(2) }));

    // Replacing the items, and deleting the playlist with them; the videos stay.
    items->setVideos({ b }, road);
    EXPECT_EQ(listed(*items), (std::vector<std::string> { "0:" + id(2) }));
    m_services.playlist->deleteObject(road);
    // Deleting the playlist takes its items with it, while the videos stay.
    EXPECT_EQ(items->count(), 0u);
    EXPECT_EQ(m_services.cache->videoCount(), 3u);
}

TEST_F(StoreServicesTest, SeparateLiveListsForScreens)
{
    addVideo(id(1), KNVideoState::Finished);
    addVideo(id(2), KNVideoState::Queued);
    auto delegate = std::make_shared<Delegate>();
    // Filtered to unfinished videos, so only id(2) matches at first.
    auto unfinished = m_services.cache->fetchedResultsControllerWithSortDescriptors(std::nullopt, *Predicate::parse("state != %d", { Value(std::int32_t { KNVideoState::Finished }) }), delegate);
    ASSERT_NE(unfinished, nullptr);
    EXPECT_EQ(unfinished->count(), 1u);
    addVideo(id(3), KNVideoState::Queued);
    // The new matching video joins the live list, and the delegate hears one insert.
    EXPECT_EQ(unfinished->count(), 2u);
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "will", "change 1", "did" }));

    auto byTitle = m_services.cache->fetchedResultsControllerWithSortDescriptors(std::vector<SortDescriptor> { { "title", SortOrder::Ascending } }, delegate);
    EXPECT_EQ(std::static_pointer_cast<KNVideo>(byTitle->fetchedObjects().front())->videoID(), id(1));
    // A predicate on a key videos do not have yields no controller.
    EXPECT_EQ(m_services.cache->fetchedResultsControllerWithSortDescriptors(std::nullopt, *Predicate::parse("nothing == %d", { Value(1) }), delegate), nullptr);
}

} // namespace
} // namespace kinora::testing
