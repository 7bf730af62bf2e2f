#pragma once

#include "cache/KNHistoryVideo.h"
#include "cache/KNVideo.h"
#include "cache/YCCoreDataService.h"

#include <memory>
#include <string>

namespace kinora {

// Posted by the history service (object: the service) after every setEnabled().
inline constexpr const char* YCCoreDataHistoryEnableChangedNotification = "YCCoreDataHistoryEnableChangedNotification";

// The watch history, newest viewing first, at most kHistoryLimit entries, one per video.
// Main thread only.
class YCCoreDataHistoryService : public YCCoreDataService {
public:
    static constexpr std::size_t kHistoryLimit = 100;

    static std::shared_ptr<YCCoreDataHistoryService> create(std::shared_ptr<CoreDataStack>);

    std::string entityName() const override { return "KNHistoryVideo"; }
    std::vector<platform::SortDescriptor> sortDescriptors() const override;

    std::vector<std::shared_ptr<KNHistoryVideo>> videos();
    // Records a viewing: the entry's fields and the time, keeping the position of an
    // entry already there; the oldest entries beyond the limit go. Refuses an ID that is
    // not the service's.
    platform::Status insertVideoOfGDataVideo(const FeedVideoFields& entry);
    std::shared_ptr<KNHistoryVideo> videoForID(const std::string& videoID);
    double lastPlayedPositionOfVideo(const FeedVideoFields& entry);
    void updatePosition(double position, const FeedVideoFields& video);

    // Whether the history screen shows the history; YES (and stored) until first set.
    bool enabled();
    // Turning the history on after it was off empties it first; turning it off keeps it.
    void setEnabled(bool);

private:
    friend class YCCoreDataService;
    using YCCoreDataService::YCCoreDataService;
};

} // namespace kinora
