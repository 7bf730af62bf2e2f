/*
 * Manages the folders that group cached videos and the position of each video inside its folder.
 * init makes sure a folder with the default name exists and attaches every video without a folder
 * to it. Folders are looked up by name, so creating and renaming refuse names already taken. Every
 * path that adds, moves or removes videos ends by making the affected folder's positions dense
 * through renumberVideosOfFolder. Every video deletion goes through the shared cache service
 * rather than the base class, so the cache service's playing check and download handling apply.
 */
#include "cache/YCCoreDataFolderService.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/ProductSwitches.h"
#include "cache/CoreDataStack.h"
#include "core/VideoID.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/detail/StoreAlert.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>

namespace kinora {

std::shared_ptr<YCCoreDataFolderService> YCCoreDataFolderService::create(std::shared_ptr<CoreDataStack> stack, std::shared_ptr<YCCoreDataCacheService> cacheService)
{
    return make<YCCoreDataFolderService>(std::move(stack), std::move(cacheService));
}

// The cache service is held strongly, and all video deletions are routed through it.
YCCoreDataFolderService::YCCoreDataFolderService(std::shared_ptr<CoreDataStack> stack, std::shared_ptr<YCCoreDataCacheService> cacheService)
    : YCCoreDataService(std::move(stack))
    , m_cacheService(std::move(cacheService))
{
}

std::vector<platform::SortDescriptor> YCCoreDataFolderService::sortDescriptors() const
{
    return { { "dateCreated", platform::SortOrder::Ascending } };
}

void YCCoreDataFolderService::init()
{
    // Base setup runs first, because defaultFolder() below reads this service's fetched folders.
    YCCoreDataService::init();
    if (!defaultFolder()) {
        auto folder = context()->insertNewObject<KNFolder>("KNFolder");
        folder->setName(ProductSwitches::defaultFolderName);
        // The epoch sorts it before every folder a person makes.
        folder->setDateCreated(platform::Date {});
        save();
        // Cached, so the orphan step and later calls skip the lookup by name.
        m_defaultFolder = folder;
    }

    // Videos whose folder went missing join the default folder, oldest first, after the
    // videos it already holds.
    std::vector<std::shared_ptr<KNVideo>> orphans;
    auto withoutFolder = platform::Predicate::parse("folder == nil");
    // Sorted by oldest lastModified first, so the earliest video gets the lowest new position.
    for (const auto& object : fetch("KNVideo", std::move(*withoutFolder), { { "lastModified", platform::SortOrder::Ascending } }))
        orphans.push_back(std::static_pointer_cast<KNVideo>(object));
    if (orphans.empty())
        return;
    // If the default folder holds positions 0, 1 and 4, three orphans get 5, 6 and 7. The existing
    // gap stays until the folder is next renumbered.
    std::int32_t last = -1;
    for (const auto& video : m_defaultFolder->videos())
        last = std::max(last, video->folderOrder());
    for (const auto& video : orphans) {
        video->setFolder(m_defaultFolder);
        video->setFolderOrder(++last);
    }
    save();
}

std::vector<std::shared_ptr<KNFolder>> YCCoreDataFolderService::folders()
{
    std::vector<std::shared_ptr<KNFolder>> result;
    for (const auto& object : objects())
        result.push_back(std::static_pointer_cast<KNFolder>(object));
    return result;
}

std::shared_ptr<KNFolder> YCCoreDataFolderService::defaultFolder()
{
    // A folder that has been deleted is dropped and looked up again by name. The result can be
    // null if no folder has that name.
    if (!m_defaultFolder || m_defaultFolder->isDeleted())
        m_defaultFolder = folderNamed(ProductSwitches::defaultFolderName);
    return m_defaultFolder;
}

std::shared_ptr<KNFolder> YCCoreDataFolderService::folderNamed(const std::string& name)
{
    for (const auto& object : objects()) {
        auto folder = std::static_pointer_cast<KNFolder>(object);
        // creatFolderNamed and renameFolder refuse names already taken, so the first match is the
        // folder.
        if (folder->name() == name)
            return folder;
    }
    return nullptr;
}

platform::Status YCCoreDataFolderService::checkFolderName(const std::string& name)
{
    // The reason text from the property-list check becomes part of the message, with error code
    // 14.
    if (auto problem = platform::PropertyList::textProblem(name))
        return platform::Error(kCacheErrorDomain, 14, "a folder name cannot hold " + *problem);
    return platform::success();
}

std::shared_ptr<KNFolder> YCCoreDataFolderService::creatFolderNamed(const std::string& name)
{
    // Returns null, with no alert and no error, both when the name exists and when it is refused,
    // so a caller cannot tell the two cases apart.
    if (folderExists(name) || !checkFolderName(name))
        return nullptr;
    auto folder = context()->insertNewObject<KNFolder>("KNFolder");
    folder->setName(name);
    // Stamped now, so it sorts after the epoch-dated default folder and after every earlier
    // folder.
    folder->setDateCreated(stack()->now());
    save();
    return folder;
}

platform::Status YCCoreDataFolderService::renameFolder(const std::shared_ptr<KNFolder>& folder, const std::string& toName)
{
    if (!folder)
        return platform::Error(kCacheErrorDomain, 10, "no folder to rename");
    const std::string oldName = folder->name();
    // An unchanged name succeeds before any other check, so even the default folder accepts a
    // rename to its own name.
    if (oldName == toName)
        return platform::success();
    // The default folder is found again by name whenever its cached pointer is gone, so renaming
    // it would lose it.
    if (folder == defaultFolder())
        return platform::Error(kCacheErrorDomain, 11, "the default folder cannot be renamed");
    if (toName.empty())
        return platform::Error(kCacheErrorDomain, 12, "a folder needs a name");
    if (auto checked = checkFolderName(toName); !checked)
        return checked;
    if (folderExists(toName))
        return platform::Error(kCacheErrorDomain, 13, "a folder named \"" + toName + "\" exists already");
    // Downloads keep going into this folder under its new name.
    if (oldName == Preferences::stringForKey(keys::kCacheDestination))
        Preferences::setString(toName, keys::kCacheDestination);
    folder->setName(toName);
    save();
    return platform::success();
}

std::vector<std::string> YCCoreDataFolderService::folderNameList()
{
    std::vector<std::string> names;
    // Names come in folders() order, dateCreated ascending, with the epoch-dated default folder
    // first.
    for (const auto& folder : folders())
        names.push_back(folder->name());
    return names;
}

int YCCoreDataFolderService::selectedFolderIndex()
{
    // Indexes the same order as folderNameList, so a picker built from that list can select the
    // entry. Returns -1 when the destination names no folder.
    const std::string destination = Preferences::stringForKey(keys::kCacheDestination);
    const auto all = folders();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i]->name() == destination)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::shared_ptr<KNVideo>> YCCoreDataFolderService::orderedVideosInFolder(const KNFolder& folder)
{
    // Matched by folder name, which works because folder names are kept unique. A failed parse
    // gives an empty list.
    auto filter = platform::Predicate::parse("folder.name == %@", { platform::Value(folder.name()) });
    if (!filter)
        return {};
    std::vector<std::shared_ptr<KNVideo>> videos;
    for (const auto& object : fetch("KNVideo", std::move(*filter), { { "folderOrder", platform::SortOrder::Ascending } }))
        videos.push_back(std::static_pointer_cast<KNVideo>(object));
    return videos;
}

void YCCoreDataFolderService::renumberVideosOfFolder(const KNFolder& folder)
{
    // Deleted videos are removed first, so they take no position, even while still in the unsaved
    // relationship.
    auto videos = folder.videos();
    std::erase_if(videos, [](const auto& video) { return video->isDeleted(); });
    // The order of orderedVideosInFolder: by position, ties by age of the row.
    std::sort(videos.begin(), videos.end(), [](const auto& a, const auto& b) {
        return std::make_pair(a->folderOrder(), a->primaryKey()) < std::make_pair(b->folderOrder(), b->primaryKey());
    });
    std::int32_t order = 0;
    // Positions 0, 3, 3 and 7 become 0, 1, 2 and 3, with the two 3s in primary-key order. Only the
    // rows whose number changes are set.
    for (const auto& video : videos) {
        if (video->folderOrder() != order)
            video->setFolderOrder(order);
        ++order;
    }
}

void YCCoreDataFolderService::addVideos(const std::vector<std::shared_ptr<KNVideo>>& videos, const std::string& fromFolderNamed, const std::string& toFolderNamed)
{
    auto destination = folderNamed(toFolderNamed);
    // An unknown destination name does nothing, and the source folder is not touched either.
    if (!destination)
        return;
    std::int32_t last = -1;
    for (const auto& video : destination->videos())
        last = std::max(last, video->folderOrder());
    // All moved videos share one timestamp, so together they rise to the top of the cache list,
    // which is sorted by lastModified.
    const auto now = stack()->now();
    for (const auto& video : videos) {
        video->setFolder(destination);
        video->setFolderOrder(++last);
        video->setLastModified(now);
    }
    // Positions the destination had wrong (gaps, twins) are made right with the move.
    renumberVideosOfFolder(*destination);
    save();
    // The source is renumbered only when it exists and is not the destination. A move within one
    // folder was already renumbered above.
    if (auto source = folderNamed(fromFolderNamed); source && source != destination) {
        renumberVideosOfFolder(*source);
        save();
    }
}

void YCCoreDataFolderService::moveVideo(const std::shared_ptr<KNVideo>& video, int toOrder, const std::vector<std::shared_ptr<KNVideo>>& sortedVideos)
{
    // The rows show positions 0, 1, 2, ...; the stored ones must be those.
    for (std::size_t i = 0; i < sortedVideos.size(); ++i) {
        // Stored positions 0, 2, 2 and 5 for four rows become 0, 1, 2 and 3, and from below reads
        // the renumbered value.
        if (sortedVideos[i]->folderOrder() != static_cast<std::int32_t>(i))
            sortedVideos[i]->setFolderOrder(static_cast<std::int32_t>(i));
    }
    const int from = video->folderOrder();
    // Moving to a lower position shifts the rows from the target up to the old place one step
    // back. For example, moving from 3 to 1 turns the rows at 1 and 2 into 2 and 3, and the video
    // takes 1. Moving higher mirrors this, and an equal target changes nothing beyond the
    // renumbering.
    if (toOrder < from) {
        for (const auto& other : sortedVideos) {
            if (other->folderOrder() >= toOrder && other->folderOrder() < from)
                other->setFolderOrder(other->folderOrder() + 1);
        }
        video->setFolderOrder(toOrder);
    } else if (toOrder > from) {
        for (const auto& other : sortedVideos) {
            if (other->folderOrder() > from && other->folderOrder() <= toOrder)
                other->setFolderOrder(other->folderOrder() - 1);
        }
        video->setFolderOrder(toOrder);
    }
    save();
}

void YCCoreDataFolderService::deleteVideos(const std::vector<std::shared_ptr<KNVideo>>& videos, const std::shared_ptr<KNFolder>& folder)
{
    // Checked once for the whole batch, so one playing video keeps them all and only one alert is
    // shown. Each deleteObject below defers its save.
    if (m_cacheService->refuseDeletingPlayingVideos(videos))
        return;
    for (const auto& video : videos)
        m_cacheService->deleteObject(video, false);
    // The given folder is renumbered once more after all the deletions, on top of the renumbering
    // each deletion does for the video's own folder.
    if (folder)
        renumberVideosOfFolder(*folder);
    save();
}

void YCCoreDataFolderService::deleteObject(const std::shared_ptr<platform::ManagedObject>& object, bool saveNow)
{
    auto folder = std::dynamic_pointer_cast<KNFolder>(object);
    if (!folder)
        return;
    // The default folder is recognised by name and refused with an alert, and its videos are kept.
    if (folder->name() == ProductSwitches::defaultFolderName) {
        detail::showStoreAlert("Delete_Folder_Named_Cache_Title", "Delete_Folder_Named_Cache_Message");
        return;
    }
    const auto videos = folder->videos();
    // The videos go through the cache service so its playing check and download handling apply. If
    // one of them is playing, none of them is deleted.
    m_cacheService->deleteObjects(std::vector<std::shared_ptr<platform::ManagedObject>>(videos.begin(), videos.end()));
    save();
    // A playing video kept the folder's videos; the folder stays with them.
    if (folder->videoCount() == 0)
        YCCoreDataService::deleteObject(folder, saveNow);
}

} // namespace kinora
