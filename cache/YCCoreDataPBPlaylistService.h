#pragma once

#include "cache/KNPBPlaylist.h"
#include "cache/YCCoreDataService.h"

#include <memory>
#include <string>

namespace kinora {

// The local playlists, by name. Names are unique and not empty. Main thread only.
class YCCoreDataPBPlaylistService : public YCCoreDataService {
public:
    static std::shared_ptr<YCCoreDataPBPlaylistService> create(std::shared_ptr<CoreDataStack>);

    std::string entityName() const override { return "KNPBPlaylist"; }
    std::vector<platform::SortDescriptor> sortDescriptors() const override;

    std::vector<std::shared_ptr<KNPBPlaylist>> playlists();
    // The new playlist, saved; none, after an alert, for an empty or existing name.
    std::shared_ptr<KNPBPlaylist> createPlaylistWithName(const std::string& name);
    bool isPlaylistExist(const std::string& name) { return playlistNamed(name) != nullptr; }
    std::shared_ptr<KNPBPlaylist> playlistNamed(const std::string& name);

private:
    friend class YCCoreDataService;
    using YCCoreDataService::YCCoreDataService;
};

} // namespace kinora
