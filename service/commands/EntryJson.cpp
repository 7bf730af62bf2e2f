/*
 * Turns a feed entry into a JSON object or a text-table row, picking fields by a FeedEntryKind.
 * feedEntryKindOf maps the entry's own kind to a FeedEntryKind and uses the fallback for unknown
 * and rating entries. This lets a caller give each JSON object the entry's own kind, while table
 * rows use the list's kind so they match entryTableHeaders. Most kinds give a formatted text from
 * YCFeedStringGenerator or YCStringUtil beside the raw number or null, as "views" and "viewCount"
 * do. Activity entries nest their inline video as a video object.
 */
#include "service/commands/EntryJson.h"

#include "platform/cli/ValueJson.h"
#include "service/YCFeedStringGenerator.h"
#include "service/YCStringUtil.h"

namespace kinora {

namespace {

using G = YCFeedStringGenerator;
using platform::gdata::Entry;
using platform::gdata::EntryKind;

// An absent value becomes JSON null rather than a missing key, so every object of one kind carries
// the same keys.
template<typename T>
nlohmann::json optionalJson(const std::optional<T>& value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// Relative age text for a date, or an empty string rather than null, since it also fills table
// cells.
std::string age(const std::optional<platform::Date>& date)
{
    return date ? YCStringUtil::timeAgoSinceDate(*date) : std::string();
}

// A date as ISO 8601 text, or null.
nlohmann::json isoDate(const std::optional<platform::Date>& date)
{
    return date ? platform::cli::toJson(platform::Value(*date)) : nlohmann::json(nullptr);
}

// Shared by the Video kind and by the inline video of an activity entry; formatted texts such as
// "duration" sit beside raw values such as "durationSeconds".
nlohmann::json videoJson(const Entry& video)
{
    return {
        { "videoID", optionalJson(G::videoIdOfVideo(video)) },
        { "title", G::titleOfVideo(video) },
        { "author", G::authorOfVideo(video) },
        { "userID", G::authorIdOfVideo(video) },
        { "duration", G::durationOfVideo(video) },
        { "durationSeconds", optionalJson(G::durationNumberOfVideo(video)) },
        { "views", G::viewCountOfVideo(video) },
        { "viewCount", optionalJson(video.viewCount()) },
        { "likeCount", optionalJson(G::likeCountOfVideo(video)) },
        { "dislikeCount", optionalJson(G::dislikeCountOfVideo(video)) },
        { "uploaded", isoDate(video.uploaded()) },
        { "uploadDate", optionalJson(G::uploadDateOfVideo(video)) },
        { "thumbnail", optionalJson(G::thumbnailUrlOfVideo(video)) },
        { "commentsURL", optionalJson(G::commentURLOfVideo(video)) },
    };
}

} // namespace

// PlaylistLink and Playlist both map to Playlist; Unknown and Rating break out to the fallback.
FeedEntryKind feedEntryKindOf(const Entry& entry, FeedEntryKind fallback)
{
    switch (entry.kind()) {
    case EntryKind::Video: return FeedEntryKind::Video;
    case EntryKind::Channel: return FeedEntryKind::Channel;
    case EntryKind::UserProfile: return FeedEntryKind::Profile;
    case EntryKind::Subscription: return FeedEntryKind::Subscription;
    case EntryKind::PlaylistLink:
    case EntryKind::Playlist: return FeedEntryKind::Playlist;
    case EntryKind::Comment: return FeedEntryKind::Comment;
    case EntryKind::UserEvent: return FeedEntryKind::Activity;
    case EntryKind::Unknown:
    case EntryKind::Rating: break;
    }
    // Also reached when entry.kind() holds a value outside the listed enumerators.
    return fallback;
}

// The JSON keys differ per kind; a kind outside the enumerators ends in an empty object below.
nlohmann::json entryJson(const Entry& entry, FeedEntryKind kind)
{
    switch (kind) {
    case FeedEntryKind::Video:
        return videoJson(entry);
    case FeedEntryKind::Channel:
        // The JSON passes true to uploadCountOfChannel while the table row passes false.
        return {
            { "title", optionalJson(G::titleOfChannel(entry)) },
            { "userID", optionalJson(G::authorOfChannel(entry)) },
            { "description", G::descriptionOfChannel(entry) },
            { "uploads", optionalJson(G::uploadCountOfChannel(entry, true)) },
            { "uploadCount", optionalJson(entry.firstFeedLinkCountHint()) },
            { "subscribers", G::subscriberCountOfChannel(entry) },
            { "subscriberCount", optionalJson(entry.channelSubscriberCount()) },
            { "views", G::viewCountOfChannel(entry) },
            { "viewCount", optionalJson(entry.channelViewCount()) },
            { "thumbnail", G::thumbnailUrlOfChannel(entry) },
        };
    // The formatted counts come from formatByDecimalStyle applied to the same optional values that
    // the raw keys carry.
    case FeedEntryKind::Profile:
        return {
            { "title", entry.title() },
            { "userID", entry.username() },
            { "firstName", entry.firstName() },
            { "lastName", entry.lastName() },
            { "subscribers", YCStringUtil::formatByDecimalStyle(entry.subscriberCount()) },
            { "subscriberCount", optionalJson(entry.subscriberCount()) },
            { "views", YCStringUtil::formatByDecimalStyle(entry.viewCount()) },
            { "viewCount", optionalJson(entry.viewCount()) },
            { "uploadViews", YCStringUtil::formatByDecimalStyle(entry.totalUploadViews()) },
            { "uploadViewCount", optionalJson(entry.totalUploadViews()) },
            { "uploads", G::uploadCountOfUser(entry) },
            { "uploadCount", optionalJson(entry.uploadsCountHint()) },
            { "thumbnail", G::thumbnailUrlOfChannel(entry) },
        };
    case FeedEntryKind::Subscription:
        return {
            { "title", G::titleOfSubscription(entry) },
            { "userID", entry.username() },
            { "videoCountText", YCStringUtil::formatByDecimalStyle(entry.countHint()) },
            { "videoCount", optionalJson(entry.countHint()) },
            { "thumbnail", G::thumbailUrlOfSubscription(entry) },
        };
    case FeedEntryKind::Playlist:
        return {
            { "title", entry.title() },
            { "author", G::authorOfPlaylist(entry) },
            { "videoCountText", YCStringUtil::formatByDecimalStyle(entry.countHint()) },
            { "videoCount", optionalJson(entry.countHint()) },
            { "thumbnail", G::thumbnailUrlOfPlaylist(entry) },
            { "itemsURL", entry.contentSource() },
        };
    case FeedEntryKind::Comment:
        return {
            { "author", G::authorOfComment(entry) },
            { "userID", G::authorIdOfComment(entry) },
            { "text", entry.content() },
            { "published", isoDate(entry.published()) },
            { "age", age(entry.published()) },
            { "commentID", entry.commentID() },
        };
    // inlineVideo may be null; then "video" is JSON null, not an empty object.
    case FeedEntryKind::Activity: {
        const auto video = entry.inlineVideo();
        return {
            { "type", entry.userEventType() },
            { "updated", isoDate(entry.updated()) },
            { "age", age(entry.updated()) },
            { "video", video ? videoJson(*video) : nlohmann::json(nullptr) },
        };
    }
    }
    return nlohmann::json::object();
}

// The column order must match entryTableRow for the same kind: Video has five headers and five
// cells, ID first and Title last.
std::vector<std::string> entryTableHeaders(FeedEntryKind kind)
{
    switch (kind) {
    case FeedEntryKind::Video: return { "ID", "Duration", "Views", "Author", "Title" };
    case FeedEntryKind::Channel: return { "User", "Videos", "Subscribers", "Name" };
    case FeedEntryKind::Profile: return { "User", "Videos", "Subscribers", "Views", "Title" };
    case FeedEntryKind::Subscription: return { "User", "Videos", "Title" };
    case FeedEntryKind::Playlist: return { "Videos", "Author", "Title" };
    case FeedEntryKind::Comment: return { "Age", "Author", "Text" };
    case FeedEntryKind::Activity: return { "Age", "Type", "Video", "Title" };
    }
    return {};
}

// Absent optionals become empty cells through value_or(""), so every row has as many cells as its
// kind's headers.
std::vector<std::string> entryTableRow(const Entry& entry, FeedEntryKind kind)
{
    switch (kind) {
    case FeedEntryKind::Video:
        return { G::videoIdOfVideo(entry).value_or(""), G::durationOfVideo(entry), G::viewCountOfVideo(entry), G::authorOfVideo(entry),
            G::titleOfVideo(entry) };
    case FeedEntryKind::Channel:
        return { G::authorOfChannel(entry).value_or(""), G::uploadCountOfChannel(entry, false).value_or(""), G::subscriberCountOfChannel(entry),
            G::titleOfChannel(entry).value_or("") };
    case FeedEntryKind::Profile:
        return { entry.username(), G::uploadCountOfUser(entry), YCStringUtil::formatByDecimalStyle(entry.subscriberCount()),
            YCStringUtil::formatByDecimalStyle(entry.viewCount()), entry.title() };
    case FeedEntryKind::Subscription:
        return { entry.username(), YCStringUtil::formatByDecimalStyle(entry.countHint()), G::titleOfSubscription(entry) };
    case FeedEntryKind::Playlist:
        return { YCStringUtil::formatByDecimalStyle(entry.countHint()), G::authorOfPlaylist(entry), entry.title() };
    case FeedEntryKind::Comment:
        return { age(entry.published()), G::authorOfComment(entry), entry.content() };
    // Without an inline video the Video and Title cells are empty strings, which keeps the row at
    // four cells.
    case FeedEntryKind::Activity: {
        const auto video = entry.inlineVideo();
        return { age(entry.updated()), entry.userEventType(), video ? G::videoIdOfVideo(*video).value_or("") : std::string(),
            video ? G::titleOfVideo(*video) : std::string() };
    }
    }
    return {};
}

} // namespace kinora
