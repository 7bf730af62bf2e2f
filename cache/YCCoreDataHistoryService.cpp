/*
 * Keeps the watch history as KNHistoryVideo records sorted by lastView, newest first, with one
 * record per video ID and at most kHistoryLimit records. Recording a viewing updates or creates
 * the record and then trims the oldest records beyond the limit. Playback positions are read and
 * written by video ID. Whether the history is enabled is stored in the user defaults, and each
 * change to it is announced with a notification.
 */
#include "cache/YCCoreDataHistoryService.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "cache/CoreDataStack.h"
#include "core/VideoID.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace kinora {

std::shared_ptr<YCCoreDataHistoryService> YCCoreDataHistoryService::create(std::shared_ptr<CoreDataStack> stack)
{
    return make<YCCoreDataHistoryService>(std::move(stack));
}

std::vector<platform::SortDescriptor> YCCoreDataHistoryService::sortDescriptors() const
{
    return { { "lastView", platform::SortOrder::Descending } };
}

std::vector<std::shared_ptr<KNHistoryVideo>> YCCoreDataHistoryService::videos()
{
    std::vector<std::shared_ptr<KNHistoryVideo>> result;
    for (const auto& object : objects())
        result.push_back(std::static_pointer_cast<KNHistoryVideo>(object));
    return result;
}

platform::Status YCCoreDataHistoryService::insertVideoOfGDataVideo(const FeedVideoFields& entry)
{
    if (auto valid = validateVideoID(entry.videoID); !valid)
        return valid;
    // An existing record is reused, so a repeat viewing refreshes that record and keeps its
    // position instead of adding a second one.
    auto watched = videoForID(entry.videoID);
    if (!watched)
        watched = context()->insertNewObject<KNHistoryVideo>("KNHistoryVideo");
    (void)watched->setVideoID(entry.videoID);
    watched->setTitle(entry.title);
    watched->setAuthor(entry.author);
    watched->setThumbnailUrl(entry.thumbnailUrl);
    watched->setDuration(entry.duration);
    watched->setLastView(stack()->now());
    save();

    // The save brought the live list up to date, newest first: what lies beyond the
    // limit is the oldest.
    if (count() > kHistoryLimit) {
        // With 101 records after the save, only the one at index 100, the oldest, is deleted. Each
        // deletion defers its save to the single save after the loop.
        const std::vector<std::shared_ptr<platform::ManagedObject>> oldest(objects().begin() + kHistoryLimit, objects().end());
        for (const auto& object : oldest)
            deleteObject(object, false);
        save();
    }
    return platform::success();
}

std::shared_ptr<KNHistoryVideo> YCCoreDataHistoryService::videoForID(const std::string& videoID)
{
    for (const auto& object : objects()) {
        auto watched = std::static_pointer_cast<KNHistoryVideo>(object);
        if (watched->videoID() == videoID)
            return watched;
    }
    return nullptr;
}

double YCCoreDataHistoryService::lastPlayedPositionOfVideo(const FeedVideoFields& entry)
{
    auto watched = videoForID(entry.videoID);
    // A video that is not in the history starts from position 0.
    return watched ? watched->position() : 0;
}

void YCCoreDataHistoryService::updatePosition(double position, const FeedVideoFields& video)
{
    auto watched = videoForID(video.videoID);
    // A position for a video that is not in the history is dropped.
    if (!watched)
        return;
    watched->setPosition(position);
    save();
}

bool YCCoreDataHistoryService::enabled()
{
    // Asked of the store itself: the preference accessor would store its default on
    // this first read, and the first read must go through setEnabled().
    if (!platform::UserDefaults::standardUserDefaults().hasKey(keys::kHistoryEnabled)) {
        setEnabled(true);
        return true;
    }
    return Preferences::boolForKey(keys::kHistoryEnabled);
}

void YCCoreDataHistoryService::setEnabled(bool enabled)
{
    const auto stored = platform::UserDefaults::standardUserDefaults().objectForKey(keys::kHistoryEnabled);
    // The history is emptied whenever the stored value is off, whatever the new value is. When
    // nothing is stored yet, nothing is emptied.
    if (!stored.isNone() && !stored.boolValue())
        deleteAll();
    Preferences::setBool(enabled, keys::kHistoryEnabled);
    // Posted after the preference is written, with this service as the notification's object.
    platform::NotificationCenter::defaultCenter().post(YCCoreDataHistoryEnableChangedNotification, static_cast<const YCCoreDataService*>(this));
}

} // namespace kinora
