#include "platform/store/Database.h"
#include "tests/platform/store/TestModel.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform;

namespace kinora::testing {
namespace {

TEST(MigrationTest, OlderStoreOpensWithItsDataAndGainsTheNewSchema)
{
    AppEnvironment env;
    const auto path = env.home() / "store.sqlite";
    {
        auto old = openTestStore(path, 1);
        auto folder = old.context->insertNewObject("Folder");
        ASSERT_TRUE(folder->setValueForKey("name", Value("Cache")).ok());
        auto video = old.context->insertNewObject("Video");
        ASSERT_TRUE(video->setValueForKey("title", Value("old")).ok());
        ASSERT_TRUE(video->setValueForKey("state", Value(2)).ok());
        ASSERT_TRUE(video->setToOne("folder", folder).ok());
        ASSERT_TRUE(old.context->save().ok());
        EXPECT_EQ(old.store->versionBeforeOpen(), 0);
    }

    auto current = openTestStore(path, 2);
    ASSERT_TRUE(current.context);
    EXPECT_EQ(current.store->versionBeforeOpen(), 1);
    auto videos = current.context->executeFetchRequest({ "Video" });
    ASSERT_TRUE(videos.ok());
    ASSERT_EQ(videos->size(), 1u);
    const auto& video = (*videos)[0];
    EXPECT_EQ(video->valueForKey("title"), Value("old"));
    EXPECT_EQ(video->valueForKey("state").integerValue(), 2);
    EXPECT_EQ(video->toOne("folder")->valueForKey("name"), Value("Cache"));
    // Attributes added since read as zero and NO.
    EXPECT_EQ(video->valueForKey("rating"), Value(0.0));
    EXPECT_EQ(video->valueForKey("watched"), Value(false));
    auto rated = current.context->executeFetchRequest({ "Video", *Predicate::parse("watched == %d", { Value(0) }) });
    ASSERT_TRUE(rated.ok());
    EXPECT_EQ(rated->size(), 1u);

    // New entities work and relate to the old rows.
    auto playlist = current.context->insertNewObject("Playlist");
    auto item = current.context->insertNewObject("Item");
    ASSERT_TRUE(item->setToOne("playlist", playlist).ok());
    ASSERT_TRUE(item->setToOne("video", video).ok());
    ASSERT_TRUE(current.context->save().ok());
    current = {};

    // Opening it again is not a migration.
    auto again = openTestStore(path, 2);
    EXPECT_EQ(again.store->versionBeforeOpen(), 2);
    again = {};

    // A store from a newer release is refused rather than misread.
    auto newer = PersistentStore::open(makeTestModel(1), path);
    ASSERT_FALSE(newer.ok());
    EXPECT_EQ(newer.error().userInfo().at("storeVersion"), Value(2));
}

// A file whose tables gave row IDs again after the newest row was deleted (as files written
// before did) is given keys that are never reused, with its rows, keys and links kept.
TEST(MigrationTest, OlderTablesStopReusingKeys)
{
    AppEnvironment env;
    const auto path = env.home() / "store.sqlite";
    {
        auto open = openTestStore(path);
        auto folder = open.context->insertNewObject("Folder");
        for (const char* title : { "a", "b", "c" }) {
            auto video = open.context->insertNewObject("Video");
            ASSERT_TRUE(video->setValueForKey("title", Value(title)).ok());
            ASSERT_TRUE(video->setToOne("folder", folder).ok());
        }
        ASSERT_TRUE(open.context->save().ok());
    }
    {
        // Rewrite the Video table as it used to be declared.
        auto database = Database::open(path);
        ASSERT_TRUE(database.ok());
        auto definition = (*database)->prepare("SELECT sql FROM sqlite_master WHERE name = 'Video'");
        ASSERT_TRUE(definition.ok());
        ASSERT_TRUE(definition->step().ok());
        std::string sql = definition->textColumn(0);
        definition = Statement();
        const std::string key = "Z_PK INTEGER PRIMARY KEY AUTOINCREMENT";
        ASSERT_NE(sql.find(key), std::string::npos) << sql;
        sql.replace(sql.find(key), key.size(), "Z_PK INTEGER PRIMARY KEY");
        sql.replace(sql.find("\"Video\""), 7, "\"Video_old\"");
        ASSERT_TRUE((*database)->execute(sql + "; INSERT INTO \"Video_old\" SELECT * FROM \"Video\"; DROP TABLE \"Video\"; "
                                                   "ALTER TABLE \"Video_old\" RENAME TO \"Video\"").ok());
    }

    auto open = openTestStore(path);
    ASSERT_TRUE(open.context);
    auto videos = open.context->executeFetchRequest({ "Video", std::nullopt, { { "title" } } });
    ASSERT_TRUE(videos.ok());
    ASSERT_EQ(videos->size(), 3u);
    EXPECT_EQ((*videos)[1]->valueForKey("title").stringValue(), "b");
    EXPECT_EQ((*videos)[1]->primaryKey(), 2);
    ASSERT_TRUE((*videos)[1]->toOne("folder"));
    EXPECT_EQ((*videos)[1]->toOne("folder")->toManyCount("videos"), 3u);

    // Without AUTOINCREMENT the newest row's key would be given again.
    ASSERT_TRUE(open.context->deleteObject((*videos)[2]).ok());
    ASSERT_TRUE(open.context->save().ok());
    auto added = open.context->insertNewObject("Video");
    ASSERT_TRUE(open.context->save().ok());
    EXPECT_EQ(added->primaryKey(), 4) << "the deleted row's key 3 is not given again";
}

} // namespace
} // namespace kinora::testing
