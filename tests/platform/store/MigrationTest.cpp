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

} // namespace
} // namespace kinora::testing
