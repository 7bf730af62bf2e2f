#pragma once

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStore.h"

#include <filesystem>
#include <memory>

namespace kinora::testing {

// A small library model exercising every attribute type, an ordered to-many, cascade,
// nullify and deny rules:
//   Library --folders(deny)--> Folder --videos(ordered, nullify)--> Video
//   Playlist --items(cascade)--> Item --video(nullify)--> Video --items(cascade)--> Item
// Version 1 is the same without Video.rating, Video.watched and the Playlist and Item
// entities, as an older release would have written it.
std::shared_ptr<platform::ManagedObjectModel> makeTestModel(int version = 2);

struct OpenStore {
    std::shared_ptr<platform::PersistentStore> store;
    std::shared_ptr<platform::ManagedObjectContext> context;
};

// Opens (creating if needed) the store at path; fails the test on error.
OpenStore openTestStore(const std::filesystem::path&, int version = 2);

} // namespace kinora::testing
