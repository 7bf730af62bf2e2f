/*
 * Builds the test library model and opens a store file with it. makeTestModel adds the version 1
 * entities and attributes, then the version 2 extras, and finalizes the model. openTestStore
 * builds a new model for each call and opens the file with it. It then creates a context on that
 * store and returns both. On an open failure it returns an empty OpenStore, so callers check
 * context before using it.
 */
#include "tests/platform/store/TestModel.h"

#include <gtest/gtest.h>

using namespace platform;

namespace kinora::testing {

// Each relationship's third argument names its counterpart on the destination entity, and the
// pairs here name each other, for example Folder.library and Library.folders.
std::shared_ptr<ManagedObjectModel> makeTestModel(int version)
{
    auto model = std::make_shared<ManagedObjectModel>(version);
    model->addEntity("Library").addAttribute("name", AttributeType::String).addToMany("folders", "Folder", "library", DeleteRule::Deny, Ordering::Unordered);
    model->addEntity("Folder")
        .addAttribute("name", AttributeType::String)
        .addAttribute("dateCreated", AttributeType::Date)
        .addToMany("videos", "Video", "folder", DeleteRule::Nullify, Ordering::Ordered)
        .addToOne("library", "Library", "folders", DeleteRule::Nullify);
    auto& video = model->addEntity("Video");
    video.addAttribute("title", AttributeType::String)
        .addAttribute("author", AttributeType::String)
        .addAttribute("state", AttributeType::Integer32)
        .addAttribute("size", AttributeType::Integer64)
        .addAttribute("lastModified", AttributeType::Date);
    // Version 2 adds rating and watched to Video, a to-many from Video to Item, and the Playlist
    // and Item entities. This lets tests open a version 1 file with the version 2 model.
    if (version >= 2)
        video.addAttribute("rating", AttributeType::Double).addAttribute("watched", AttributeType::Boolean);
    video.addToOne("folder", "Folder", "videos", DeleteRule::Nullify);
    if (version >= 2) {
        video.addToMany("items", "Item", "video", DeleteRule::Cascade, Ordering::Unordered);
        model->addEntity("Playlist").addAttribute("name", AttributeType::String).addToMany("items", "Item", "playlist", DeleteRule::Cascade, Ordering::Unordered);
        model->addEntity("Item")
            .addAttribute("order", AttributeType::Integer32)
            .addToOne("playlist", "Playlist", "items", DeleteRule::Nullify)
            .addToOne("video", "Video", "items", DeleteRule::Nullify);
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. A model that fails to finalize is still returned.
    EXPECT_TRUE(model->finalize().ok());
    return model;
}

OpenStore openTestStore(const std::filesystem::path& path, int version)
{
    auto store = PersistentStore::open(makeTestModel(version), path);
    EXPECT_TRUE(store.ok()) << (store.ok() ? "" : store.error().localizedDescription());
    // The empty result has null store and context; tests detect failure by asserting on context.
    if (!store)
        return {};
    auto context = ManagedObjectContext::create(*store);
    return { *store, context };
}

} // namespace kinora::testing
