/*
 * Lists the items of one playlist, KNPBVideo records sorted by order and filtered to the playlist
 * by its name. Keeps their orders dense (0, 1, 2, ...) through replacement, moves and deletions.
 * The playlist is chosen with setPlaylist, which rebuilds the fetch filter and fetches again;
 * until a playlist is set, predicate() supplies no filter. renumberItemsOfPlaylist is static and
 * works on the playlist's own relationship, so the cache service can close the gaps left in
 * playlists that lose a deleted video.
 */
#include "cache/YCCoreDataPBVideoService.h"

#include "platform/foundation/Log.h"
#include "platform/store/UnresolvedError.h"

#include <algorithm>
#include <set>

namespace kinora {

std::shared_ptr<YCCoreDataPBVideoService> YCCoreDataPBVideoService::create(std::shared_ptr<CoreDataStack> stack, std::shared_ptr<KNPBPlaylist> playlist)
{
    auto service = make<YCCoreDataPBVideoService>(std::move(stack));
    if (playlist)
        service->setPlaylist(std::move(playlist));
    return service;
}

std::vector<platform::SortDescriptor> YCCoreDataPBVideoService::sortDescriptors() const
{
    return { { "order", platform::SortOrder::Ascending } };
}

std::optional<platform::Predicate> YCCoreDataPBVideoService::predicate() const
{
    if (!m_playlist)
        return std::nullopt;
    // Filters by the playlist's name, which createPlaylistWithName keeps unique and non-empty.
    auto filter = platform::Predicate::parse("playlist.name == %@", { platform::Value(m_playlist->name()) });
    if (!filter)
        return std::nullopt;
    return std::move(*filter);
}

void YCCoreDataPBVideoService::setPlaylist(std::shared_ptr<KNPBPlaylist> playlist)
{
    m_playlist = std::move(playlist);
    const auto& controller = fetchedResultsController();
    controller->fetchRequest().predicate = predicate();
    // A failed fetch ends the program through terminateWithUnresolvedError rather than leaving a
    // stale list.
    if (auto fetched = controller->performFetch(); !fetched)
        platform::terminateWithUnresolvedError(fetched.error());
}

std::vector<std::shared_ptr<KNPBVideo>> YCCoreDataPBVideoService::items()
{
    std::vector<std::shared_ptr<KNPBVideo>> result;
    for (const auto& object : objects())
        result.push_back(std::static_pointer_cast<KNPBVideo>(object));
    return result;
}

void YCCoreDataPBVideoService::setVideos(const std::vector<std::shared_ptr<KNVideo>>& videos, const std::shared_ptr<KNPBPlaylist>& playlist)
{
    // The items replaced are this service's list, so it must list that playlist.
    if (playlist != m_playlist)
        setPlaylist(playlist);
    deleteAll();
    std::set<const KNVideo*> added;
    std::int32_t order = 0;
    for (const auto& video : videos) {
        // Skips null videos, videos for which findPBVideoForKNVideo finds an item, and repeats in
        // the list. For A, null, A, B the items are A at 0 and B at 1.
        if (!video || findPBVideoForKNVideo(*video) || !added.insert(video.get()).second)
            continue;
        auto item = context()->insertNewObject<KNPBVideo>("KNPBVideo");
        item->setPlaylist(playlist);
        item->setVideo(video);
        item->setOrder(order++);
    }
    save();
}

void YCCoreDataPBVideoService::moveVideo(const std::shared_ptr<KNPBVideo>& item, int toOrder)
{
    // Expects dense orders. With orders 0 to 4, moving 1 to 3 turns the items at 2 and 3 into 1
    // and 2, and then the item takes 3.
    const int from = item->order();
    if (toOrder < from) {
        for (const auto& other : items()) {
            if (other->order() >= toOrder && other->order() < from)
                other->setOrder(other->order() + 1);
        }
        item->setOrder(toOrder);
    } else if (toOrder > from) {
        for (const auto& other : items()) {
            if (other->order() > from && other->order() <= toOrder)
                other->setOrder(other->order() - 1);
        }
        item->setOrder(toOrder);
    }
    save();
}

std::shared_ptr<KNPBVideo> YCCoreDataPBVideoService::findPBVideoForKNVideo(const KNVideo& video)
{
    for (const auto& item : items()) {
        // Matches by pointer identity of the video object, not by video ID.
        if (item->video().get() == &video)
            return item;
    }
    return nullptr;
}

void YCCoreDataPBVideoService::deleteObject(const std::shared_ptr<platform::ManagedObject>& object, bool saveNow)
{
    auto item = std::dynamic_pointer_cast<KNPBVideo>(object);
    if (!item)
        return;
    auto playlist = item->playlist();
    // Deleted without saving, so the renumbering joins the same save.
    YCCoreDataService::deleteObject(item, false);
    if (playlist)
        renumberItemsOfPlaylist(*playlist);
    if (saveNow)
        save();
}

void YCCoreDataPBVideoService::renumberItemsOfPlaylist(const KNPBPlaylist& playlist)
{
    auto items = playlist.videos();
    std::erase_if(items, [](const auto& item) { return item->isDeleted(); });
    // The sort is stable, so items that share an order keep their relationship order; orders 0, 2,
    // 2 become 0, 1, 2 in that sequence.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->order() < b->order(); });
    std::int32_t order = 0;
    for (const auto& item : items) {
        if (item->order() != order)
            item->setOrder(order);
        ++order;
    }
}

} // namespace kinora
