/*
 * Keeps the user's playlists as KNPBPlaylist records sorted by name. Creates new ones only under a
 * non-empty name that no playlist has yet, and finds a playlist by a linear scan of the fetched
 * list.
 */
#include "cache/YCCoreDataPBPlaylistService.h"

#include "cache/detail/StoreAlert.h"

namespace kinora {

std::shared_ptr<YCCoreDataPBPlaylistService> YCCoreDataPBPlaylistService::create(std::shared_ptr<CoreDataStack> stack)
{
    return make<YCCoreDataPBPlaylistService>(std::move(stack));
}

std::vector<platform::SortDescriptor> YCCoreDataPBPlaylistService::sortDescriptors() const
{
    return { { "name", platform::SortOrder::Ascending } };
}

std::vector<std::shared_ptr<KNPBPlaylist>> YCCoreDataPBPlaylistService::playlists()
{
    std::vector<std::shared_ptr<KNPBPlaylist>> result;
    for (const auto& object : objects())
        result.push_back(std::static_pointer_cast<KNPBPlaylist>(object));
    return result;
}

std::shared_ptr<KNPBPlaylist> YCCoreDataPBPlaylistService::playlistNamed(const std::string& name)
{
    for (const auto& object : objects()) {
        auto playlist = std::static_pointer_cast<KNPBPlaylist>(object);
        if (playlist->name() == name)
            return playlist;
    }
    return nullptr;
}

std::shared_ptr<KNPBPlaylist> YCCoreDataPBPlaylistService::createPlaylistWithName(const std::string& name)
{
    // Both refusals show the same name-exists alert and return null, so an empty name is reported
    // the same way as a name already taken.
    if (name.empty() || isPlaylistExist(name)) {
        detail::showStoreAlert("Error_Name_Exists_Title", "Error_Name_Exists_Message");
        return nullptr;
    }
    auto playlist = context()->insertNewObject<KNPBPlaylist>("KNPBPlaylist");
    playlist->setName(name);
    // Saved at once, so the new playlist shows in the name-sorted list.
    save();
    return playlist;
}

} // namespace kinora
