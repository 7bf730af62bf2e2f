/*
 * Builds the cache store's object model once and hands the same instance to every caller, then
 * gives the entity classes typed access to their relationships. The model declares five entities,
 * each bound to its class, with attributes and named relationships that name each other as
 * inverses and carry delete rules. `finalize` checks the whole model before it is returned. The
 * accessors read a relationship by name from the generic managed object and cast the result to the
 * entity class. The history video's ID setter validates the ID before storing it.
 */
#include "cache/CacheModel.h"

#include "cache/KNFolder.h"
#include "cache/KNHistoryVideo.h"
#include "cache/KNPBPlaylist.h"
#include "cache/KNPBVideo.h"
#include "cache/KNVideo.h"
#include "core/VideoID.h"

#include <cassert>

namespace kinora {

using platform::AttributeType;
using platform::DeleteRule;
using platform::Ordering;

std::shared_ptr<const platform::ManagedObjectModel> cacheModel()
{
    // A function-local static, so the model is built once, on the first call, and shared read-only
    // afterwards.
    static const std::shared_ptr<const platform::ManagedObjectModel> model = [] {
        auto model = std::make_shared<platform::ManagedObjectModel>(2);
        // Attribute order matches each class's Attribute enum.
        model->addEntity("KNVideo")
            .setObjectClass<KNVideo>()
            .addAttribute("videoID", AttributeType::String)
            .addAttribute("title", AttributeType::String)
            .addAttribute("author", AttributeType::String)
            .addAttribute("duration", AttributeType::Integer64)
            .addAttribute("thumbnailUrl", AttributeType::String)
            .addAttribute("thumbnailCached", AttributeType::Boolean)
            .addAttribute("quality", AttributeType::String)
            .addAttribute("state", AttributeType::Integer32)
            .addAttribute("size", AttributeType::Integer64)
            .addAttribute("extension", AttributeType::String)
            .addAttribute("temp", AttributeType::String)
            .addAttribute("lastModified", AttributeType::Date)
            .addAttribute("folderOrder", AttributeType::Integer32)
            // Version 2: why the last attempt failed, in the user's terms.
            .addAttribute("downloadError", AttributeType::String)
            .addToOne("folder", "KNFolder", "videos", DeleteRule::Nullify)
            // Playlist items go with their video, so no playlist ever lists an item
            // whose video is gone.
            .addToMany("playlistItems", "KNPBVideo", "video", DeleteRule::Cascade, Ordering::Unordered);
        // A folder's videos are the inverse of KNVideo's folder and keep an order. With Nullify,
        // deleting a folder leaves its videos without one.
        model->addEntity("KNFolder")
            .setObjectClass<KNFolder>()
            .addAttribute("name", AttributeType::String)
            .addAttribute("dateCreated", AttributeType::Date)
            .addToMany("videos", "KNVideo", "folder", DeleteRule::Nullify, Ordering::Ordered);
        model->addEntity("KNHistoryVideo")
            .setObjectClass<KNHistoryVideo>()
            .addAttribute("videoID", AttributeType::String)
            .addAttribute("title", AttributeType::String)
            .addAttribute("author", AttributeType::String)
            .addAttribute("thumbnailUrl", AttributeType::String)
            .addAttribute("duration", AttributeType::Integer64)
            .addAttribute("lastView", AttributeType::Date)
            .addAttribute("position", AttributeType::Double);
        // Deleting a playlist cascades to its items, while each item's own to-one links only
        // nullify.
        model->addEntity("KNPBPlaylist")
            .setObjectClass<KNPBPlaylist>()
            .addAttribute("name", AttributeType::String)
            .addToMany("videos", "KNPBVideo", "playlist", DeleteRule::Cascade, Ordering::Unordered);
        model->addEntity("KNPBVideo")
            .setObjectClass<KNPBVideo>()
            .addAttribute("order", AttributeType::Integer32)
            .addToOne("video", "KNVideo", "playlistItems", DeleteRule::Nullify)
            .addToOne("playlist", "KNPBPlaylist", "videos", DeleteRule::Nullify);
        // The assert stops debug builds on an inconsistent model. The void cast keeps release
        // builds, where the assert disappears, free of an unused-variable warning.
        const auto status = model->finalize();
        assert(status.ok());
        (void)status;
        return model;
    }();
    return model;
}

namespace {

// Objects that are not a T are dropped, so the result can be shorter than the input; the rest keep
// their order.
template<typename T>
std::vector<std::shared_ptr<T>> cast(const std::vector<std::shared_ptr<platform::ManagedObject>>& objects)
{
    std::vector<std::shared_ptr<T>> result;
    result.reserve(objects.size());
    for (const auto& object : objects) {
        if (auto typed = std::dynamic_pointer_cast<T>(object))
            result.push_back(std::move(typed));
    }
    return result;
}

} // namespace

std::vector<std::shared_ptr<KNVideo>> KNFolder::videos() const { return cast<KNVideo>(toMany("videos")); }
std::vector<std::shared_ptr<KNPBVideo>> KNPBPlaylist::videos() const { return cast<KNPBVideo>(toMany("videos")); }
std::shared_ptr<KNVideo> KNPBVideo::video() const { return std::dynamic_pointer_cast<KNVideo>(toOne("video")); }
// These setters discard the status that the generic setter returns.
void KNPBVideo::setVideo(const std::shared_ptr<KNVideo>& v) { (void)setToOne("video", v); }
std::shared_ptr<KNPBPlaylist> KNPBVideo::playlist() const { return std::dynamic_pointer_cast<KNPBPlaylist>(toOne("playlist")); }
void KNPBVideo::setPlaylist(const std::shared_ptr<KNPBPlaylist>& p) { (void)setToOne("playlist", p); }

platform::Status KNHistoryVideo::setVideoID(const std::string& id)
{
    // An ID that fails validation returns its status and leaves the stored value unchanged.
    if (auto status = validateVideoID(id); !status)
        return status;
    return setValue(VideoID, platform::Value(id));
}

} // namespace kinora
