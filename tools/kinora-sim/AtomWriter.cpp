/*
 * Builds the Atom XML text of the simulated feed interface as plain strings. Each entry method
 * looks up related records in the catalogue reference it holds and derives a weak entity tag from
 * a key that changes with the entry's counters. It then concatenates elements whose links are
 * absolute URLs built on the base URL, passing most text and URLs through escape(). Entries carry
 * no namespace declarations, so feed() can splice them between its header and the closing tag,
 * while document() adds the declarations to a lone entry. The catalogue must outlive the writer,
 * because only a reference is stored.
 */
#include "tools/kinora-sim/AtomWriter.h"

#include "tools/kinora-sim/Random.h"

#include <cstdio>
#include <ctime>

namespace sim {

namespace {

// Each declaration starts with a space so the whole string can be pasted right after a root
// element's name, as both feed() and document() do; entry methods use these prefixes without
// declaring them.
constexpr const char* kNamespaces =
    " xmlns='http://www.w3.org/2005/Atom'"
    " xmlns:app='http://www.w3.org/2007/app'"
    " xmlns:media='http://search.yahoo.com/mrss/'"
    " xmlns:openSearch='http://a9.com/-/spec/opensearch/1.1/'"
    " xmlns:gd='http://schemas.google.com/g/2005'"
    " xmlns:yt='http://gdata.youtube.com/schemas/2007'";

// One size of still image listed for every video; the name serves both as the file name under
// /vi/<id>/ and as the yt:name attribute.
struct Thumbnail {
    const char* name;
    int width;
    int height;
};
// Widths grow through the list except for the last, as the service listed them.
constexpr Thumbnail kThumbnails[] = {
    { "default", 120, 90 }, { "mqdefault", 320, 180 }, { "hqdefault", 480, 360 }, { "sddefault", 640, 480 },
};

// Builds the kind category; kind "video" gives the term kSchemaRoot + "#video". The kind is
// inserted unescaped, so callers pass plain fragments only.
std::string kindCategory(std::string_view kind)
{
    return "<category scheme='" + std::string(AtomWriter::kKindScheme) + "' term='" + AtomWriter::kSchemaRoot + "#" + std::string(kind) + "'/>";
}

// Prints zero-padded hours, minutes and seconds: 3725 gives "01:02:05". Hours do not wrap at 24,
// and snprintf truncates rather than overruns the 16-byte buffer.
std::string clockTime(int seconds)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

} // namespace

// Keeps only a reference to the catalogue, so the catalogue must live at least as long as this
// writer.
AtomWriter::AtomWriter(const Catalogue& catalogue, std::string baseUrl)
    : m_catalogue(catalogue)
    , m_base(std::move(baseUrl))
{
}

// Replaces the five XML special characters with entities, so the result fits in element text and
// in attribute values quoted either way. Bytes at or above 0x80 are copied unchanged, which keeps
// multibyte UTF-8 intact.
std::string AtomWriter::escape(std::string_view text)
{
    std::string out;
    // The output is at least as long as the input; entities and replaced control bytes make it
    // longer.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters other than tab and line breaks are not allowed in XML 1.0.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
    }
    return out;
}

// Truncates the date to whole seconds, splits it into UTC fields with POSIX gmtime_r and prints
// ISO 8601 with a fixed ".000Z". Sub-second precision is dropped, so the Unix epoch prints as
// "1970-01-01T00:00:00.000Z".
std::string AtomWriter::formatDate(platform::Date date)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
    const std::time_t time = static_cast<std::time_t>(seconds);
    // Zero-initialized so that strftime reads defined fields even if gmtime_r fails.
    std::tm parts {};
    gmtime_r(&time, &parts);
    char text[32];
    // A four-digit year yields 24 characters, well inside the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &parts);
    return text;
}

// Spells a 64-bit hash of the key as 22 characters from a 62-letter alphabet, wrapped as W/"…." to
// form a weak entity tag. The tag depends only on the key and on what Random::hash and Random::mix
// return for it.
std::string AtomWriter::entityTag(std::string_view key)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    auto h = Random::hash(key);
    std::string tag = "W/\"";
    for (int i = 0; i < 22; ++i) {
        // h % 62 always indexes one of the 62 letters, never the terminating null.
        tag += alphabet[h % 62];
        // Dividing by 62 consumes one digit per step, and 64 bits hold only about ten base-62
        // digits. After the eighth and sixteenth characters (i = 7 and 15) the state is remixed
        // with the index instead, so later characters do not run into zeros.
        h = i % 8 == 7 ? Random::mix(h + static_cast<std::uint64_t>(i)) : h / 62;
    }
    return tag + ".\"";
}

std::string AtomWriter::document(const std::string& entry)
{
    // Entries are written for their place in a feed; alone they declare the namespaces.
    const auto afterName = entry.rfind("<entry", 0) == 0 ? 6 : 0;
    // When the entry starts with "<entry", the namespaces go after those six characters and before
    // its attributes, so "<entry gd:etag=…" becomes "<entry xmlns=… gd:etag=…". Any other text
    // gets them directly after the XML declaration.
    return "<?xml version='1.0' encoding='UTF-8'?>" + entry.substr(0, afterName) + kNamespaces + entry.substr(afterName);
}

std::string AtomWriter::userUri(const std::string& user) const
{
    // The user id is joined unescaped; callers escape the whole URL when they place it in an
    // attribute.
    return m_base + "/feeds/api/users/" + user;
}

std::string AtomWriter::videoUrl(const std::string& videoId) const
{
    return m_base + "/feeds/api/videos/" + videoId;
}

std::string AtomWriter::commentsUrl(const std::string& videoId) const
{
    // A video's comments collection lives under the video's own feed URL.
    return videoUrl(videoId) + "/comments";
}

std::string AtomWriter::thumbnailUrl(const std::string& videoId, std::string_view name) const
{
    return m_base + "/vi/" + videoId + "/" + std::string(name) + ".jpg";
}

std::string AtomWriter::userThumbnailUrl(const std::string& user) const
{
    return m_base + "/i/" + user + "/photo.jpg";
}

// Without a catalogue user, only a name element is written, from the fallback (usually the raw
// id). With a user, it adds the profile URI and a yt:userId made from channelId minus its first
// two characters, so "UCabc…" gives "abc…". channelId must have at least two characters, or substr
// throws std::out_of_range.
std::string AtomWriter::author(const User* user, const std::string& fallbackName) const
{
    if (!user)
        return "<author><name>" + escape(fallbackName) + "</name></author>";
    return "<author><name>" + escape(user->displayName) + "</name><uri>" + escape(userUri(user->id)) + "</uri><yt:userId>"
        + user->channelId.substr(2) + "</yt:userId></author>";
}

std::string AtomWriter::mediaThumbnails(const std::string& videoId) const
{
    std::string out;
    // One media:thumbnail per kThumbnails row, in list order and without a time attribute;
    // videoEntry adds that attribute to the first one afterwards.
    for (const auto& thumbnail : kThumbnails)
        out += "<media:thumbnail url='" + escape(thumbnailUrl(videoId, thumbnail.name)) + "' height='" + std::to_string(thumbnail.height)
            + "' width='" + std::to_string(thumbnail.width) + "' yt:name='" + thumbnail.name + "'/>";
    return out;
}

std::string AtomWriter::videoEntry(const Video& video, const VideoPlacement& placement) const
{
    // Either lookup may miss: a null uploader makes the author and credit fall back to the raw
    // uploader string and drops yt:uploaderId, and a video without comments gets an empty list.
    const auto* uploader = m_catalogue.user(video.uploader);
    const auto& comments = m_catalogue.comments(video.id);
    // A list placement supplies its own atom:id; otherwise the id is built from the video id.
    const auto id = placement.id.empty() ? "tag:youtube.com,2008:video:" + video.id : placement.id;
    // The key joins the id with views, likes, dislikes and comment count, so any change to them
    // changes the tag. For example, id "x" with 10 views, 2 likes, 0 dislikes and 3 comments
    // hashes "x10:2:0:3".
    const auto tag = entityTag(id + std::to_string(video.viewCount) + ":" + std::to_string(video.likes) + ":"
        + std::to_string(video.dislikes) + ":" + std::to_string(comments.size()));
    const auto watch = m_base + "/watch?v=" + video.id;
    // Set when any stream has format 22 or 37, the two high-resolution formats that streamsFor
    // produces.
    bool hd = false;
    for (const auto& stream : video.streams)
        hd = hd || stream.itag == 22 || stream.itag == 37;

    std::string out;
    out.reserve(4096);
    out += "<entry gd:etag='" + escape(tag) + "'>";
    out += "<id>" + escape(id) + "</id>";
    out += "<published>" + formatDate(video.published) + "</published>";
    // No separate edit time is kept for videos, so updated repeats the publication date.
    out += "<updated>" + formatDate(video.published) + "</updated>";
    out += kindCategory("video");
    // The category code serves as both term and label.
    out += "<category scheme='" + std::string(kSchemaRoot) + "/categories.cat' term='" + escape(video.category) + "' label='" + escape(video.category) + "'/>";
    for (const auto& keyword : video.keywords)
        out += "<category scheme='" + std::string(kSchemaRoot) + "/keywords.cat' term='" + escape(keyword) + "'/>";
    out += "<title>" + escape(video.title) + "</title>";
    out += "<content type='text/html' src='" + escape(watch) + "'/>";
    // The "&" joining the query parameter becomes "&amp;" through escape().
    out += "<link rel='alternate' type='text/html' href='" + escape(watch + "&feature=youtube_gdata") + "'/>";
    out += "<link rel='" + std::string(kSchemaRoot) + "#video.related' type='application/atom+xml' href='" + escape(videoUrl(video.id) + "/related") + "'/>";
    out += "<link rel='" + std::string(kSchemaRoot) + "#mobile' type='text/html' href='" + escape(watch) + "'/>";
    out += "<link rel='self' type='application/atom+xml' href='" + escape(videoUrl(video.id)) + "'/>";
    if (!placement.editLink.empty())
        out += "<link rel='edit' type='application/atom+xml' href='" + escape(placement.editLink) + "'/>";
    out += author(uploader, video.uploader);
    out += "<yt:accessControl action='comment' permission='allowed'/><yt:accessControl action='rate' permission='allowed'/>";
    out += "<gd:comments><gd:feedLink rel='" + std::string(kSchemaRoot) + "#comments' href='" + escape(commentsUrl(video.id))
        + "' countHint='" + std::to_string(comments.size()) + "'/></gd:comments>";
    if (hd)
        out += "<yt:hd/>";
    out += "<media:group>";
    out += "<media:category label='" + escape(video.category) + "' scheme='" + std::string(kSchemaRoot) + "/categories.cat'>" + escape(video.category) + "</media:category>";
    // The duration comes from durationSeconds, which setRealMedia can overwrite with a measured
    // value.
    out += "<media:content url='" + escape(m_base + "/v/" + video.id) + "' type='application/x-shockwave-flash' medium='video' isDefault='true' expression='full' duration='"
        + std::to_string(video.durationSeconds) + "' yt:format='5'/>";
    out += "<media:credit role='uploader' scheme='urn:youtube' yt:display='" + escape(uploader ? uploader->displayName : video.uploader) + "'>"
        + escape(video.uploader) + "</media:credit>";
    out += "<media:description type='plain'>" + escape(video.description) + "</media:description>";
    std::string keywords;
    // Keywords are joined with ", " only between items, so {"a", "b"} gives "a, b".
    for (const auto& keyword : video.keywords)
        keywords += (keywords.empty() ? "" : ", ") + keyword;
    out += "<media:keywords>" + escape(keywords) + "</media:keywords>";
    out += "<media:player url='" + escape(watch + "&feature=youtube_gdata_player") + "'/>";
    std::string thumbnails = mediaThumbnails(video.id);
    // The first thumbnail is a frame from the middle of the video.
    thumbnails.insert(thumbnails.find("/>"), " time='" + clockTime(video.durationSeconds / 2) + "'");
    out += thumbnails;
    out += "<media:title type='plain'>" + escape(video.title) + "</media:title>";
    out += "<yt:duration seconds='" + std::to_string(video.durationSeconds) + "'/>";
    out += "<yt:uploaded>" + formatDate(video.published) + "</yt:uploaded>";
    if (uploader)
        out += "<yt:uploaderId>" + uploader->channelId + "</yt:uploaderId>";
    out += "<yt:videoid>" + video.id + "</yt:videoid>";
    out += "</media:group>";
    const auto raters = video.likes + video.dislikes;
    // gd:rating is omitted when nobody voted, which also keeps the average below from dividing by
    // zero.
    if (raters > 0) {
        char average[16];
        // Maps the share of likes onto the range 1 to 5: 30 likes and 10 dislikes give 1 + 4 ×
        // 0.75 = "4.000000".
        std::snprintf(average, sizeof average, "%.6f", 1.0 + 4.0 * static_cast<double>(video.likes) / static_cast<double>(raters));
        out += "<gd:rating average='" + std::string(average) + "' max='5' min='1' numRaters='" + std::to_string(raters)
            + "' rel='http://schemas.google.com/g/2005#overall'/>";
    }
    out += "<yt:statistics favoriteCount='" + std::to_string(video.favoriteCount) + "' viewCount='" + std::to_string(video.viewCount) + "'/>";
    out += "<yt:rating numDislikes='" + std::to_string(video.dislikes) + "' numLikes='" + std::to_string(video.likes) + "'/>";
    // Written only when the placement carries a position, as playlist and watch-later items do.
    if (placement.position)
        out += "<yt:position>" + std::to_string(*placement.position) + "</yt:position>";
    out += "</entry>";
    return out;
}

// The upload count comes from the user's account and is 0 when the catalogue has none. The tag
// changes only with the id and the subscriber count.
std::string AtomWriter::channelEntry(const User& user) const
{
    const auto* account = m_catalogue.account(user.id);
    const auto uploads = account ? account->uploads.size() : 0;
    std::string out = "<entry gd:etag='" + escape(entityTag("channel:" + user.id + std::to_string(user.subscriberCount))) + "'>";
    out += "<id>tag:youtube.com,2008:channel:" + user.channelId + "</id>";
    // The catalogue's reference time is used instead of the clock, so repeated requests produce
    // identical documents.
    out += "<updated>" + formatDate(m_catalogue.referenceTime()) + "</updated>";
    out += kindCategory("channel");
    out += "<title>" + escape(user.displayName) + "</title>";
    out += "<summary>" + escape(user.summary) + "</summary>";
    out += "<link rel='alternate' type='text/html' href='" + escape(m_base + "/channel/" + user.channelId) + "'/>";
    out += "<link rel='self' type='application/atom+xml' href='" + escape(m_base + "/feeds/api/channels/" + user.channelId) + "'/>";
    // The user is never null here, so the fallback name goes unused.
    out += author(&user, user.id);
    out += "<yt:channelId>" + user.channelId + "</yt:channelId>";
    out += "<yt:channelStatistics subscriberCount='" + std::to_string(user.subscriberCount) + "' viewCount='" + std::to_string(user.viewCount) + "'/>";
    out += "<gd:feedLink rel='" + std::string(kSchemaRoot) + "#channel.content' href='" + escape(userUri(user.id) + "/uploads") + "' countHint='"
        + std::to_string(uploads) + "'/>";
    out += "<media:thumbnail url='" + escape(userThumbnailUrl(user.id)) + "'/>";
    out += "</entry>";
    return out;
}

// Besides the id and subscriber count, the tag key includes the upload and playlist counts when an
// account exists, so uploading or creating a playlist changes it.
std::string AtomWriter::profileEntry(const User& user) const
{
    const auto* account = m_catalogue.account(user.id);
    auto count = [&](std::size_t n) { return std::to_string(n); };
    std::string out = "<entry gd:etag='" + escape(entityTag("user:" + user.id + std::to_string(user.subscriberCount)
                          + (account ? ":" + count(account->uploads.size()) + ":" + count(account->playlists.size()) : ""))) + "'>";
    out += "<id>tag:youtube.com,2008:user:" + escape(user.id) + "</id>";
    out += "<published>" + formatDate(user.joined) + "</published>";
    out += "<updated>" + formatDate(m_catalogue.referenceTime()) + "</updated>";
    out += kindCategory("userProfile");
    out += "<category scheme='" + std::string(kSchemaRoot) + "/channeltypes.cat' term='STANDARD'/>";
    out += "<title>" + escape(user.displayName) + "</title>";
    out += "<summary>" + escape(user.summary) + "</summary>";
    out += "<link rel='alternate' type='text/html' href='" + escape(m_base + "/channel/" + user.channelId) + "'/>";
    out += "<link rel='self' type='application/atom+xml' href='" + escape(userUri(user.id)) + "'/>";
    out += author(&user, user.id);
    out += "<yt:channelId>" + user.channelId + "</yt:channelId>";
    // The uploads link is deliberately not first: readers must pick it by its relation.
    const std::pair<const char*, std::size_t> links[] = {
        { "favorites", account ? account->favorites.size() : 0 },
        { "playlists", account ? account->playlists.size() : 0 },
        { "subscriptions", account ? account->subscriptions.size() : 0 },
        { "uploads", account ? account->uploads.size() : 0 },
    };
    // Each name yields rel "#user.<name>" and href "<user URI>/<name>"; for example "favorites"
    // gives rel kSchemaRoot + "#user.favorites" and href "…/users/<id>/favorites".
    for (const auto& [name, hint] : links)
        out += "<gd:feedLink rel='" + std::string(kSchemaRoot) + "#user." + name + "' href='" + escape(userUri(user.id) + "/" + name)
            + "' countHint='" + count(hint) + "'/>";
    // This link has no count, so it carries no countHint.
    out += "<gd:feedLink rel='" + std::string(kSchemaRoot) + "#user.newsubscriptionvideos' href='" + escape(userUri(user.id) + "/newsubscriptionvideos") + "'/>";
    out += "<yt:firstName>" + escape(user.firstName) + "</yt:firstName>";
    out += "<yt:lastName>" + escape(user.lastName) + "</yt:lastName>";
    out += "<yt:location>" + escape(user.location) + "</yt:location>";
    // lastWebAccess reports the reference time rather than any recorded access.
    out += "<yt:statistics lastWebAccess='" + formatDate(m_catalogue.referenceTime()) + "' subscriberCount='" + std::to_string(user.subscriberCount)
        + "' videoWatchCount='" + count(account ? account->watchHistory.size() : 0) + "' viewCount='" + std::to_string(user.viewCount)
        + "' totalUploadViews='" + std::to_string(user.totalUploadViews) + "'/>";
    out += "<media:thumbnail url='" + escape(userThumbnailUrl(user.id)) + "'/>";
    out += "<yt:username display='" + escape(user.displayName) + "'>" + escape(user.id) + "</yt:username>";
    out += "</entry>";
    return out;
}

// The channel's user and account are looked up separately and either may be missing. The display
// name then falls back to the raw channel string, the alternate link and yt:channelId are omitted,
// and the countHint becomes 0.
std::string AtomWriter::subscriptionEntry(const User& owner, const Subscription& subscription) const
{
    const auto* channel = m_catalogue.user(subscription.channel);
    const auto* account = m_catalogue.account(subscription.channel);
    // The same URL serves as both the self and the edit link, addressed by the subscription id
    // under the owner's feed.
    const auto self = userUri(owner.id) + "/subscriptions/" + subscription.id;
    const auto display = channel ? channel->displayName : subscription.channel;
    std::string out = "<entry gd:etag='" + escape(entityTag("subscription:" + subscription.id)) + "'>";
    out += "<id>tag:youtube.com,2008:user:" + escape(owner.id) + ":subscription:" + escape(subscription.id) + "</id>";
    out += "<published>" + formatDate(subscription.added) + "</published>";
    out += "<updated>" + formatDate(subscription.added) + "</updated>";
    out += kindCategory("subscription");
    out += "<category scheme='" + std::string(kSchemaRoot) + "/subscriptiontypes.cat' term='channel'/>";
    out += "<title>Activity of: " + escape(display) + "</title>";
    out += "<content type='application/atom+xml;type=feed' src='" + escape(userUri(subscription.channel) + "/uploads") + "'/>";
    out += "<link rel='related' type='application/atom+xml' href='" + escape(userUri(subscription.channel)) + "'/>";
    if (channel)
        out += "<link rel='alternate' type='text/html' href='" + escape(m_base + "/channel/" + channel->channelId) + "'/>";
    out += "<link rel='self' type='application/atom+xml' href='" + escape(self) + "'/>";
    out += "<link rel='edit' type='application/atom+xml' href='" + escape(self) + "'/>";
    out += author(&owner, owner.id);
    if (channel)
        out += "<yt:channelId>" + channel->channelId + "</yt:channelId>";
    out += "<yt:countHint>" + std::to_string(account ? account->uploads.size() : 0) + "</yt:countHint>";
    out += "<media:thumbnail url='" + escape(userThumbnailUrl(subscription.channel)) + "'/>";
    out += "<yt:username display='" + escape(display) + "'>" + escape(subscription.channel) + "</yt:username>";
    out += "</entry>";
    return out;
}

// The tag key includes the title and the item count, so renaming, adding or removing changes the
// tag, while reordering items of the same count does not.
std::string AtomWriter::playlistEntry(const Playlist& playlist) const
{
    const auto* owner = m_catalogue.user(playlist.owner);
    const auto self = userUri(playlist.owner) + "/playlists/" + playlist.id;
    std::string out = "<entry gd:etag='" + escape(entityTag("playlist:" + playlist.id + ":" + playlist.title + ":" + std::to_string(playlist.items.size()))) + "'>";
    out += "<id>tag:youtube.com,2008:user:" + escape(playlist.owner) + ":playlist:" + playlist.id + "</id>";
    out += "<published>" + formatDate(playlist.published) + "</published>";
    out += "<updated>" + formatDate(playlist.published) + "</updated>";
    out += kindCategory("playlistLink");
    out += "<title>" + escape(playlist.title) + "</title>";
    out += "<summary>" + escape(playlist.summary) + "</summary>";
    out += "<content type='application/atom+xml;type=feed' src='" + escape(m_base + "/feeds/api/playlists/" + playlist.id) + "'/>";
    out += "<link rel='related' type='application/atom+xml' href='" + escape(userUri(playlist.owner)) + "'/>";
    out += "<link rel='alternate' type='text/html' href='" + escape(m_base + "/playlist?list=" + playlist.id) + "'/>";
    out += "<link rel='self' type='application/atom+xml' href='" + escape(self) + "'/>";
    out += "<link rel='edit' type='application/atom+xml' href='" + escape(self) + "'/>";
    out += author(owner, playlist.owner);
    out += "<yt:countHint>" + std::to_string(playlist.items.size()) + "</yt:countHint>";
    out += "<media:group>";
    // Thumbnails come from the first item's video; an empty playlist gets an empty media:group.
    if (!playlist.items.empty())
        out += mediaThumbnails(playlist.items.front().videoId);
    out += "</media:group>";
    out += "<yt:playlistId>" + playlist.id + "</yt:playlistId>";
    out += "</entry>";
    return out;
}

std::string AtomWriter::commentEntry(const Comment& comment) const
{
    const auto* user = m_catalogue.user(comment.author);
    const auto self = commentsUrl(comment.videoId) + "/" + comment.id;
    // The title is the start of the text, cut on a character boundary.
    auto title = comment.text.substr(0, 40);
    // A byte of the form 10xxxxxx right after the cut is a UTF-8 continuation byte, meaning the
    // cut split a character, so bytes are dropped until the next one starts a character. For
    // example, if a three-byte character starts at index 39, the 40-byte cut loses one byte and
    // stops at 39, leaving that character out.
    while (!title.empty() && title.size() < comment.text.size() && (static_cast<unsigned char>(comment.text[title.size()]) & 0xC0) == 0x80)
        title.pop_back();
    std::string out = "<entry gd:etag='" + escape(entityTag("comment:" + comment.id)) + "'>";
    out += "<id>tag:youtube.com,2008:video:" + comment.videoId + ":comment:" + escape(comment.id) + "</id>";
    out += "<published>" + formatDate(comment.published) + "</published>";
    out += "<updated>" + formatDate(comment.published) + "</updated>";
    out += kindCategory("comment");
    out += "<title>" + escape(title) + "</title>";
    out += "<content>" + escape(comment.text) + "</content>";
    out += "<link rel='related' type='application/atom+xml' href='" + escape(videoUrl(comment.videoId)) + "'/>";
    if (!comment.replyTo.empty())
        out += "<link rel='" + std::string(kSchemaRoot) + "#in-reply-to' type='application/atom+xml' href='"
            + escape(commentsUrl(comment.videoId) + "/" + comment.replyTo) + "'/>";
    out += "<link rel='alternate' type='text/html' href='" + escape(m_base + "/watch?v=" + comment.videoId) + "'/>";
    out += "<link rel='self' type='application/atom+xml' href='" + escape(self) + "'/>";
    out += "<link rel='edit' type='application/atom+xml' href='" + escape(self) + "'/>";
    out += author(user, comment.author);
    if (user)
        out += "<yt:channelId>" + user->channelId + "</yt:channelId>";
    // replyCount scans the video's whole comment list, so writing every comment of a video costs
    // its list length squared.
    out += "<yt:replyCount>" + std::to_string(m_catalogue.replyCount(comment.videoId, comment.id)) + "</yt:replyCount>";
    out += "<yt:videoid>" + comment.videoId + "</yt:videoid>";
    out += "</entry>";
    return out;
}

std::string AtomWriter::activityEntry(const Activity& activity, bool inlineVideo) const
{
    const auto* user = m_catalogue.user(activity.author);
    // The video is looked up only when the activity names one; an unknown id also yields null,
    // which drops the video link and the videoid element.
    const auto* video = activity.videoId.empty() ? nullptr : m_catalogue.video(activity.videoId);
    const auto name = user ? user->displayName : activity.author;
    std::string out = "<entry gd:etag='" + escape(entityTag("event:" + activity.id)) + "'>";
    out += "<id>tag:youtube.com,2008:event:" + escape(activity.id) + "</id>";
    out += "<updated>" + formatDate(activity.updated) + "</updated>";
    out += kindCategory("userEvent");
    out += "<category scheme='" + std::string(kSchemaRoot) + "/userevents.cat' term='" + escape(activity.type) + "'/>";
    out += "<title>" + escape(name + " " + activity.type) + "</title>";
    if (user)
        out += "<link rel='alternate' type='text/html' href='" + escape(m_base + "/channel/" + user->channelId) + "'/>";
    if (video) {
        out += "<link rel='" + std::string(kSchemaRoot) + "#video' type='application/atom+xml' href='" + escape(videoUrl(video->id)) + "'>";
        // With inlineVideo, the link element contains a complete video entry with default
        // placement; otherwise the link is left empty.
        if (inlineVideo)
            out += videoEntry(*video);
        out += "</link>";
    }
    if (!activity.channel.empty())
        out += "<link rel='" + std::string(kSchemaRoot) + "#user' type='application/atom+xml' href='" + escape(userUri(activity.channel)) + "'/>";
    out += author(user, activity.author);
    if (user)
        out += "<yt:groupId>" + user->channelId.substr(2, 12) + "</yt:groupId>";
    out += "<yt:userEventType>" + escape(activity.type) + "</yt:userEventType>";
    if (!activity.channel.empty())
        out += "<yt:username>" + escape(activity.channel) + "</yt:username>";
    if (video)
        out += "<yt:videoid>" + video->id + "</yt:videoid>";
    out += "</entry>";
    return out;
}

std::string AtomWriter::ratingEntry(const std::string& videoId, const std::string& user, bool like) const
{
    // The key joins video id, user and "like" or "dislike" without separators; switching the vote
    // changes the tag.
    std::string out = "<entry gd:etag='" + escape(entityTag("rating:" + videoId + user + (like ? "like" : "dislike"))) + "'>";
    out += "<id>tag:youtube.com,2008:video:" + videoId + ":rating:" + escape(user) + "</id>";
    out += "<updated>" + formatDate(m_catalogue.referenceTime()) + "</updated>";
    out += kindCategory("rating");
    out += "<link rel='related' type='application/atom+xml' href='" + escape(videoUrl(videoId)) + "'/>";
    out += author(m_catalogue.user(user), user);
    out += std::string("<yt:rating value='") + (like ? "like" : "dislike") + "'/>";
    out += "</entry>";
    return out;
}

std::string AtomWriter::feed(const FeedHeader& header, const std::vector<std::string>& entries) const
{
    // 2048 bytes are reserved for the header plus the total size of the entries, so appending the
    // entries does not reallocate.
    std::size_t size = 2048;
    for (const auto& entry : entries)
        size += entry.size();
    std::string out;
    out.reserve(size);
    out += "<?xml version='1.0' encoding='UTF-8'?><feed";
    out += kNamespaces;
    out += ">";
    out += "<id>" + escape(header.id) + "</id>";
    out += "<updated>" + formatDate(m_catalogue.referenceTime()) + "</updated>";
    out += kindCategory(header.kind);
    out += "<title>" + escape(header.title) + "</title>";
    out += "<link rel='alternate' type='text/html' href='" + escape(m_base + "/") + "'/>";
    // Strips the query to give the feed's own URL: "…/feeds/api/videos?start-index=26" becomes
    // "…/feeds/api/videos". Without a "?", find returns npos and the whole URL is kept.
    const auto feedUrl = header.selfUrl.substr(0, header.selfUrl.find('?'));
    out += "<link rel='http://schemas.google.com/g/2005#feed' type='application/atom+xml' href='" + escape(feedUrl) + "'/>";
    out += "<link rel='http://schemas.google.com/g/2005#post' type='application/atom+xml' href='" + escape(feedUrl) + "'/>";
    out += "<link rel='self' type='application/atom+xml' href='" + escape(header.selfUrl) + "'/>";
    if (!header.previousUrl.empty())
        out += "<link rel='previous' type='application/atom+xml' href='" + escape(header.previousUrl) + "'/>";
    if (!header.nextUrl.empty())
        out += "<link rel='next' type='application/atom+xml' href='" + escape(header.nextUrl) + "'/>";
    out += "<author><name>" + escape(header.authorName) + "</name><uri>" + escape(m_base + "/") + "</uri></author>";
    out += "<generator version='2.1' uri='" + escape(m_base + "/") + "'>YouTube data API</generator>";
    // The openSearch counts are written exactly as the caller set them; startIndex defaults to
    // 1-based.
    out += "<openSearch:totalResults>" + std::to_string(header.totalResults) + "</openSearch:totalResults>";
    out += "<openSearch:startIndex>" + std::to_string(header.startIndex) + "</openSearch:startIndex>";
    out += "<openSearch:itemsPerPage>" + std::to_string(header.itemsPerPage) + "</openSearch:itemsPerPage>";
    for (const auto& entry : entries)
        out += entry;
    out += "</feed>";
    return out;
}

} // namespace sim
