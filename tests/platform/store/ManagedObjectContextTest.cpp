/*
 * Tests a managed object context backed by an SQLite file. A fixture opens a test store per test
 * and offers helpers to fetch, insert titled videos, collect titles and parse predicates. Each
 * test drives the context through inserts, relationship edits, deletes and saves, and many then
 * reopen the file to check what was written. Reopening replaces the open store, so tests fetch
 * again afterwards rather than trusting objects held from before; the last tests reach the file
 * through raw SQLite or open stores directly to exercise the failure and terminate paths.
 */
#include "platform/store/Database.h"
#include "platform/store/FetchedResultsController.h"
#include "platform/store/UnresolvedError.h"
#include "tests/platform/store/TestModel.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace platform;
using namespace std::chrono_literals;

namespace kinora::testing {
namespace {

class ManagedObjectContextTest : public ::testing::Test {
protected:
    void SetUp() override { reopen(); }

    // Clearing m_open before opening releases the previous store before the same file is opened
    // again. The ASSERT_TRUE inside this void helper ends only the helper, so SetUp still returns
    // normally when opening fails.
    void reopen()
    {
        m_open = {};
        m_open = openTestStore(path());
        ASSERT_TRUE(m_open.context);
    }
    // Both reopen and the tests that open a second connection use this one path, so they all see
    // the same file.
    std::filesystem::path path() const { return m_env.home() / "library.sqlite"; }
    ManagedObjectContext& context() { return *m_open.context; }

    // A failed fetch records a nonfatal failure with the error's description and yields an empty
    // vector. Callers that index the result, as in fetch("Folder")[0], rely on the fetch
    // succeeding and returning rows.
    std::vector<std::shared_ptr<ManagedObject>> fetch(const std::string& entity, std::optional<Predicate> predicate = std::nullopt,
        std::vector<SortDescriptor> sort = {})
    {
        auto result = context().executeFetchRequest({ entity, std::move(predicate), std::move(sort) });
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().localizedDescription());
        return result ? *result : std::vector<std::shared_ptr<ManagedObject>> {};
    }
    // The folder link is set only when a folder is passed, so a null folder leaves the video
    // without one.
    std::shared_ptr<ManagedObject> insertVideo(const std::string& title, std::shared_ptr<ManagedObject> folder = nullptr)
    {
        auto video = context().insertNewObject("Video");
        EXPECT_TRUE(video->setValueForKey("title", Value(title)).ok());
        if (folder) {
            EXPECT_TRUE(video->setToOne("folder", folder).ok());
        }
        return video;
    }
    std::vector<std::string> titles(const std::vector<std::shared_ptr<ManagedObject>>& objects)
    {
        std::vector<std::string> result;
        for (const auto& object : objects)
            result.push_back(object->valueForKey("title").stringValue());
        return result;
    }
    // Arguments fill the format's placeholders in order, as "state == %d" with Value(2).
    static Predicate predicate(std::string_view format, std::vector<Value> arguments = {})
    {
        auto parsed = Predicate::parse(format, std::move(arguments));
        EXPECT_TRUE(parsed.ok());
        return *parsed;
    }

    AppEnvironment m_env;
    OpenStore m_open;
};

// A watched store takes in another connection's commit as soon as the file changes: no
// timer needs to come round (the manual clock never moves here).
TEST_F(ManagedObjectContextTest, AWatchedStoreHearsAnotherConnectionsCommitWithoutATimer)
{
    // Watching is started before the fetch so the controller's list can be refreshed from the
    // file.
    context().watchStore(m_env.mainLoop(), std::chrono::seconds(1));
    auto list = FetchedResultsController::create(m_open.context, { "Video", std::nullopt, { { "title", SortOrder::Ascending } } });
    ASSERT_TRUE(list->performFetch());
    ASSERT_EQ(list->count(), 0u);

    // A second connection to the same file, with its own context, writes the row the first context
    // must pick up.
    auto other = openTestStore(path());
    ASSERT_TRUE(other.context);
    auto video = other.context->insertNewObject("Video");
    ASSERT_TRUE(video->setValueForKey("title", Value("From elsewhere")).ok());
    ASSERT_TRUE(other.context->save().ok());

    // runUntil turns the main loop until the list holds the new row or ten seconds pass; the
    // change has to arrive through that loop.
    EXPECT_TRUE(m_env.mainLoop().runUntil([&] { return list->count() == 1; }, std::chrono::seconds(10)));
}

TEST_F(ManagedObjectContextTest, EveryAttributeTypeSurvivesSaveAndReopen)
{
    // The extra 789 nanoseconds fall below microsecond precision, so after reopening only
    // 1700000000 s plus 123456 µs is expected back.
    const Date when = Date(std::chrono::seconds(1700000000) + std::chrono::microseconds(123456) + std::chrono::nanoseconds(789));
    auto video = context().insertNewObject("Video");
    ASSERT_TRUE(video->setValueForKey("title", Value("Crème brûlée")).ok());
    ASSERT_TRUE(video->setValueForKey("state", Value(4)).ok());
    // Five billion does not fit in 32 bits, so this checks that integers are stored at 64-bit
    // width.
    ASSERT_TRUE(video->setValueForKey("size", Value(std::int64_t { 5'000'000'000 })).ok());
    ASSERT_TRUE(video->setValueForKey("rating", Value(4.25)).ok());
    ASSERT_TRUE(video->setValueForKey("watched", Value(true)).ok());
    ASSERT_TRUE(video->setValueForKey("lastModified", Value(when)).ok());
    // A string for an integer attribute and an unknown key both fail without aborting, and the
    // later save still succeeds.
    EXPECT_FALSE(video->setValueForKey("state", Value("four")).ok());
    EXPECT_FALSE(video->setValueForKey("nonsense", Value(1)).ok());
    ASSERT_TRUE(context().save().ok());

    reopen();
    const auto videos = fetch("Video");
    ASSERT_EQ(videos.size(), 1u);
    const auto& stored = *videos[0];
    EXPECT_EQ(stored.valueForKey("title"), Value("Crème brûlée"));
    EXPECT_EQ(stored.valueForKey("state").integerValue(), 4);
    EXPECT_EQ(stored.valueForKey("size").integerValue(), 5'000'000'000);
    EXPECT_DOUBLE_EQ(stored.valueForKey("rating").doubleValue(), 4.25);
    EXPECT_TRUE(stored.valueForKey("watched").boolValue());
    // Dates keep microseconds.
    EXPECT_EQ(*stored.valueForKey("lastModified").asDate(), Date(std::chrono::seconds(1700000000) + std::chrono::microseconds(123456)));
    // Unset attributes read as none, zero or NO.
    EXPECT_TRUE(stored.valueForKey("author").isNone());
}

TEST_F(ManagedObjectContextTest, OneInstancePerRowAndHasChangesFollowsSaves)
{
    EXPECT_FALSE(context().hasChanges());
    auto folder = context().insertNewObject("Folder");
    auto video = insertVideo("a", folder);
    EXPECT_TRUE(context().hasChanges());
    ASSERT_TRUE(context().save().ok());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_FALSE(video->isInserted());

    // Fetching yields the very instance that was inserted, not a copy, because each row has one
    // object per context.
    EXPECT_EQ(fetch("Video")[0], video);
    EXPECT_EQ(video->toOne("folder"), folder);
    ASSERT_TRUE(video->setValueForKey("title", Value("a")).ok());
    EXPECT_FALSE(context().hasChanges()) << "setting the same value is no change";
    ASSERT_TRUE(video->setValueForKey("title", Value("b")).ok());
    EXPECT_TRUE(context().hasChanges());
    EXPECT_TRUE(video->isUpdated());

    // Reopening drops the unsaved change of title to "b", so the reread title is still "a".
    reopen();
    const auto reread = fetch("Video");
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_EQ(reread[0]->toOne("folder"), fetch("Folder")[0]);
    EXPECT_EQ(reread[0]->valueForKey("title"), Value("a")) << "the unsaved change is gone";
}

TEST_F(ManagedObjectContextTest, FetchSeesUnsavedChanges)
{
    insertVideo("saved-kept");
    auto changed = insertVideo("saved-changed");
    auto removed = insertVideo("saved-deleted");
    ASSERT_TRUE(context().save().ok());

    insertVideo("new");
    ASSERT_TRUE(changed->setValueForKey("state", Value(2)).ok());
    ASSERT_TRUE(context().deleteObject(removed).ok());

    const std::vector<SortDescriptor> byTitle { { "title" } };
    // The deleted video is left out and the unsaved insert is included, sorted ascending by title.
    EXPECT_EQ(titles(fetch("Video", std::nullopt, byTitle)), (std::vector<std::string> { "new", "saved-changed", "saved-kept" }));
    EXPECT_EQ(titles(fetch("Video", predicate("state == %d", { Value(2) }), byTitle)), (std::vector<std::string> { "saved-changed" }));
    EXPECT_EQ(titles(fetch("Video", predicate("state != %d", { Value(2) }), byTitle)), (std::vector<std::string> { "new", "saved-kept" }));

    // The fourth field limits the result to 2, applied after sorting: from new, saved-changed and
    // saved-kept only the first two remain.
    auto limited = context().executeFetchRequest({ "Video", std::nullopt, byTitle, 2 });
    ASSERT_TRUE(limited.ok());
    EXPECT_EQ(titles(*limited), (std::vector<std::string> { "new", "saved-changed" }));
}

TEST_F(ManagedObjectContextTest, OrderedToManyKeepsItsOrderAndInverse)
{
    auto inbox = context().insertNewObject("Folder");
    auto archive = context().insertNewObject("Folder");
    auto a = insertVideo("a", inbox);
    auto b = insertVideo("b", inbox);
    auto c = insertVideo("c", inbox);
    ASSERT_TRUE(context().save().ok());

    reopen();
    auto folders = fetch("Folder");
    ASSERT_EQ(folders.size(), 2u);
    // The folders are told apart by fetch position, which assumes an unsorted fetch returns them
    // in insertion order.
    inbox = folders[0];
    archive = folders[1];
    // Appending to a list nobody has loaded still lands at its end.
    auto d = insertVideo("d", inbox);
    ASSERT_TRUE(context().save().ok());
    EXPECT_EQ(titles(inbox->toMany("videos")), (std::vector<std::string> { "a", "b", "c", "d" }));

    // Insert at an index moves an existing member; moving to another folder updates both sides.
    ASSERT_TRUE(inbox->addToMany("videos", d, 0).ok());
    // After d moved to index 0 the list is d, a, b, c, so index 2 is b; adding it to archive also
    // takes it out of inbox.
    ASSERT_TRUE(archive->addToMany("videos", inbox->toMany("videos")[2]).ok()); // b
    EXPECT_EQ(titles(inbox->toMany("videos")), (std::vector<std::string> { "d", "a", "c" }));
    EXPECT_EQ(titles(archive->toMany("videos")), (std::vector<std::string> { "b" }));
    EXPECT_EQ(inbox->toManyCount("videos"), 3u);
    ASSERT_TRUE(context().save().ok());

    reopen();
    folders = fetch("Folder");
    EXPECT_EQ(titles(folders[0]->toMany("videos")), (std::vector<std::string> { "d", "a", "c" }));
    EXPECT_EQ(titles(folders[1]->toMany("videos")), (std::vector<std::string> { "b" }));
    EXPECT_EQ(folders[1]->toMany("videos")[0]->toOne("folder"), folders[1]);
}

// New objects get their keys from SQLite when saved; references between them, in either
// order of creation, and the lists holding them follow.
TEST_F(ManagedObjectContextTest, NewObjectsKeepTheirRelationshipsThroughTheirFirstSave)
{
    auto item = context().insertNewObject("Item"); // made before the objects it points at
    auto playlist = context().insertNewObject("Playlist");
    auto folder = context().insertNewObject("Folder");
    auto video = insertVideo("new", folder);
    ASSERT_TRUE(item->setToOne("video", video).ok());
    ASSERT_TRUE(item->setToOne("playlist", playlist).ok());
    // The key before the first save is temporary and is replaced by the one SQLite assigns.
    const auto temporary = video->primaryKey();
    ASSERT_TRUE(context().save().ok());

    EXPECT_NE(video->primaryKey(), temporary);
    EXPECT_EQ(item->toOne("video"), video);
    EXPECT_EQ(playlist->toMany("items"), std::vector<std::shared_ptr<ManagedObject>> { item });
    EXPECT_EQ(folder->toMany("videos"), std::vector<std::shared_ptr<ManagedObject>> { video });
    // Looking up the new permanent key finds the same instance, so the context's map of instances
    // was updated to the new key.
    auto found = context().existingObject(video->entity(), video->primaryKey());
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(*found, video);

    reopen();
    const auto items = fetch("Item");
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(items[0]->toOne("video"));
    EXPECT_EQ(items[0]->toOne("video")->valueForKey("title").stringValue(), "new");
    EXPECT_EQ(items[0]->toOne("playlist"), fetch("Playlist")[0]);
    EXPECT_EQ(titles(fetch("Folder")[0]->toMany("videos")), std::vector<std::string> { "new" });
}

TEST_F(ManagedObjectContextTest, DeleteRules)
{
    auto library = context().insertNewObject("Library");
    auto folder = context().insertNewObject("Folder");
    ASSERT_TRUE(folder->setToOne("library", library).ok());
    auto video = insertVideo("v", folder);
    auto playlist = context().insertNewObject("Playlist");
    auto item = context().insertNewObject("Item");
    ASSERT_TRUE(item->setToOne("playlist", playlist).ok());
    ASSERT_TRUE(item->setToOne("video", video).ok());
    auto otherItem = context().insertNewObject("Item");
    ASSERT_TRUE(otherItem->setToOne("playlist", playlist).ok());
    ASSERT_TRUE(otherItem->setToOne("video", insertVideo("w")).ok());
    ASSERT_TRUE(context().save().ok());

    // Deny: a library that still has folders stays, and nothing else changes.
    auto denied = context().deleteObject(library);
    // The denied delete leaves the library and the rest of the graph unchanged, so hasChanges
    // stays false.
    ASSERT_FALSE(denied.ok());
    EXPECT_FALSE(library->isDeleted());
    EXPECT_FALSE(context().hasChanges());

    // Cascade: deleting a video deletes the playlist items that play it.
    ASSERT_TRUE(context().deleteObject(video).ok());
    EXPECT_TRUE(item->isDeleted());
    // The playlist held two items; the one playing the deleted video cascades away, leaving
    // otherItem.
    EXPECT_EQ(playlist->toManyCount("items"), 1u);
    // Nullify: the folder stays and no longer lists the video.
    EXPECT_EQ(folder->toManyCount("videos"), 0u);
    ASSERT_TRUE(context().save().ok());

    // Nullify the other way: a deleted folder leaves its videos without a folder.
    auto kept = insertVideo("kept", folder);
    ASSERT_TRUE(context().deleteObject(folder).ok());
    EXPECT_EQ(kept->toOne("folder"), nullptr);
    EXPECT_EQ(library->toManyCount("folders"), 0u);
    // The library's folders relationship is empty by now, so the deny rule no longer blocks the
    // delete.
    ASSERT_TRUE(context().deleteObject(library).ok()) << "an empty deny relationship allows the delete";
    // Cascade from a playlist.
    ASSERT_TRUE(context().deleteObject(playlist).ok());
    ASSERT_TRUE(context().save().ok());

    reopen();
    EXPECT_EQ(fetch("Item").size(), 0u);
    EXPECT_EQ(fetch("Folder").size(), 0u);
    // Video v went with the first delete; kept lost its folder and w never had one, and both
    // remain.
    EXPECT_EQ(titles(fetch("Video", std::nullopt, { { "title" } })), (std::vector<std::string> { "kept", "w" }));
}

// No save happens here; an object inserted and deleted before saving leaves no pending change at
// all.
TEST_F(ManagedObjectContextTest, InsertedThenDeletedNeverReachesTheFile)
{
    auto video = insertVideo("ghost");
    ASSERT_TRUE(context().deleteObject(video).ok());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(fetch("Video").empty());
}

TEST_F(ManagedObjectContextTest, FailedSaveReportsTheErrorAndKeepsTheChanges)
{
    insertVideo("pending");
    // Another connection breaks the schema behind the context's back.
    sqlite3* other = nullptr;
    // A raw SQLite connection to the same file changes the schema outside the context.
    ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "DROP TABLE \"Video\"", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // Saving fails on the missing table, reports an error in the store domain, and the context
    // still holds the unsaved insert.
    const auto status = context().save();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().domain(), kStoreErrorDomain);
    EXPECT_TRUE(context().hasChanges());
}

TEST_F(ManagedObjectContextTest, UnopenableStoreIsAnError)
{
    // Opening a path that is a directory fails, and so does opening a path whose parent directory
    // does not exist.
    std::filesystem::create_directories(m_env.home() / "adirectory");
    EXPECT_FALSE(PersistentStore::open(makeTestModel(), m_env.home() / "adirectory").ok());
    EXPECT_FALSE(PersistentStore::open(makeTestModel(), m_env.home() / "missing" / "store.sqlite").ok());
}

TEST(UnresolvedErrorDeathTest, LogsTheErrorAndTerminates)
{
    const Error error(kStoreErrorDomain, 14, "unable to open database file", Dictionary { { "path", Value("/nowhere") } });
    // The pattern is a regular expression, so parentheses and braces are escaped; it expects the
    // description, then the domain and code in parentheses, then the user info as key = value
    // pairs.
    EXPECT_DEATH(terminateWithUnresolvedError(error),
        "Unresolved error unable to open database file \\(PlatformStoreErrorDomain 14\\), \\{path = /nowhere\\}");
}

} // namespace
} // namespace kinora::testing
