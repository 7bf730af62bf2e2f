#pragma once

#include "cache/KNPBPlaylist.h"
#include "cache/KNPBVideo.h"
#include "cache/KNVideo.h"
#include "cache/YCCoreDataService.h"

#include <memory>
#include <vector>

namespace kinora {

// The items of one local playlist, by position. A playlist screen makes one for the
// playlist it shows. Positions (order) stay 0, 1, 2, ... so that they match the rows.
// Main thread only.
class YCCoreDataPBVideoService : public YCCoreDataService {
public:
    static std::shared_ptr<YCCoreDataPBVideoService> create(std::shared_ptr<CoreDataStack>, std::shared_ptr<KNPBPlaylist> playlist = nullptr);

    std::string entityName() const override { return "KNPBVideo"; }
    std::vector<platform::SortDescriptor> sortDescriptors() const override;
    // The playlist's items; every playlist's while there is none.
    std::optional<platform::Predicate> predicate() const override;

    const std::shared_ptr<KNPBPlaylist>& playlist() const { return m_playlist; }
    void setPlaylist(std::shared_ptr<KNPBPlaylist>);

    std::vector<std::shared_ptr<KNPBVideo>> items();
    // Replaces the playlist's items by the videos, in order; a video listed twice gets one item.
    void setVideos(const std::vector<std::shared_ptr<KNVideo>>&, const std::shared_ptr<KNPBPlaylist>& inPlaylist);
    void moveVideo(const std::shared_ptr<KNPBVideo>&, int toOrder);
    std::shared_ptr<KNPBVideo> findPBVideoForKNVideo(const KNVideo&);

    // Removes an item and closes the gap it leaves.
    void deleteObject(const std::shared_ptr<platform::ManagedObject>&, bool save = true) override;

    // Numbers the playlist's remaining items 0, 1, 2, ... in their current order.
    static void renumberItemsOfPlaylist(const KNPBPlaylist&);

private:
    friend class YCCoreDataService;
    using YCCoreDataService::YCCoreDataService;

    std::shared_ptr<KNPBPlaylist> m_playlist;
};

} // namespace kinora
