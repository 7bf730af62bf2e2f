/*
 * Turns GData feed entries into display strings and optional values. Most methods read one entry
 * field; a few pick among thumbnails, strip a prefix from a URI or title, or format counts.
 * Missing data becomes std::nullopt or an empty string, depending on the method's return type.
 * Counts pass through YCStringUtil's decimal formatting, and some are wrapped in localized formats
 * looked up through the language switcher.
 */
#include "service/YCFeedStringGenerator.h"

#include "core/PreferenceTable.h"
#include "core/ServiceEndpoints.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/LanguageSwitcher.h"
#include "platform/foundation/Log.h"
#include "platform/gdata/Namespaces.h"
#include "service/YCStringUtil.h"

namespace kinora {

namespace {

// Turns an empty field into nothing, so callers can tell absence apart from text.
std::optional<std::string> nonEmpty(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    return text;
}

// Fills the single placeholder of the localized format for key with argument.
std::string localizedFormat(const char* key, const std::string& argument)
{
    return platform::formatPlaceholders(platform::LanguageSwitcher::shared().localizedString(key), { argument });
}

} // namespace

std::optional<std::string> YCFeedStringGenerator::videoIdOfVideo(const Entry& entry)
{
    return nonEmpty(entry.videoID());
}

std::optional<std::string> YCFeedStringGenerator::thumbnailUrlOfVideo(const Entry& entry)
{
    return thumbnailLargestUrlOfVideo(entry);
}

std::optional<std::string> YCFeedStringGenerator::thumbnailLargestUrlOfVideo(const Entry& entry)
{
    // Stays empty only when the entry has no thumbnails, because the first thumbnail always takes
    // it, whatever its width.
    std::optional<std::string> url;
    int widest = 0;
    for (const auto& thumbnail : entry.thumbnails()) {
        // ">=": the later of equal widths wins; a missing width counts as 0.
        const int width = thumbnail.width.value_or(0);
        // With widths 120, 480, 480 the third thumbnail wins. When no thumbnail has a width, the
        // last one wins, since 0 >= 0.
        if (!url || width >= widest) {
            url = thumbnail.url;
            widest = width;
        }
    }
    return url;
}

std::optional<std::string> YCFeedStringGenerator::thumbnailLongUrlOfVideo(const Entry& entry)
{
    if (entry.thumbnails().empty())
        return std::nullopt;
    // Chosen by position, not size: whichever thumbnail is listed last.
    return entry.thumbnails().back().url;
}

std::string YCFeedStringGenerator::titleOfVideo(const Entry& entry)
{
    return entry.title();
}

std::string YCFeedStringGenerator::authorOfVideo(const Entry& entry)
{
    return entry.uploaderDisplayName();
}

std::string YCFeedStringGenerator::authorIdOfVideo(const Entry& entry)
{
    return entry.uploaderUserID();
}

std::optional<std::int64_t> YCFeedStringGenerator::durationNumberOfVideo(const Entry& entry)
{
    return entry.durationSeconds();
}

std::string YCFeedStringGenerator::durationOfVideo(const Entry& entry)
{
    const auto seconds = entry.durationSeconds();
    // A missing duration reaches the formatter as nothing, which it shows as 00:00.
    return YCStringUtil::formatDurationWithNumber(seconds ? std::optional<double>(static_cast<double>(*seconds)) : std::nullopt);
}

std::string YCFeedStringGenerator::viewCountOfVideo(const Entry& entry)
{
    // A missing view count comes out of formatByDecimalStyle as "0".
    return localizedFormat("Number_Views", YCStringUtil::formatByDecimalStyle(entry.viewCount()));
}

std::string YCFeedStringGenerator::descriptionOfVideo(const Entry& entry)
{
    return entry.videoDescription();
}

std::optional<std::string> YCFeedStringGenerator::uploadDateOfVideo(const Entry& entry)
{
    const auto uploaded = entry.uploaded();
    if (!uploaded)
        return std::nullopt;
    return platform::DateFormatter(platform::DateFormatter::Style::Long).stringFromDate(*uploaded);
}

std::optional<std::string> YCFeedStringGenerator::commentURLOfVideo(const Entry& entry)
{
    return nonEmpty(entry.commentsFeedURL());
}

std::optional<std::int64_t> YCFeedStringGenerator::likeCountOfVideo(const Entry& entry)
{
    return entry.likes();
}

std::optional<std::int64_t> YCFeedStringGenerator::dislikeCountOfVideo(const Entry& entry)
{
    return entry.dislikes();
}

std::string YCFeedStringGenerator::thumbnailUrlOfChannel(const Entry& entry)
{
    return entry.thumbnailURL();
}

std::optional<std::string> YCFeedStringGenerator::titleOfChannel(const Entry& entry)
{
    // Only the first author counts; with no authors there is no title.
    if (entry.authors().empty())
        return std::nullopt;
    return entry.authors().front().name;
}

std::optional<std::string> YCFeedStringGenerator::authorOfChannel(const Entry& entry)
{
    if (entry.authors().empty())
        return std::nullopt;
    const auto& endpoints = ServiceEndpoints::current();
    // The prefix is built from the secure root, so a URI with another scheme or host yields
    // nothing. The prefix followed by "abc" gives "abc".
    const std::string prefix = endpoints.secureRoot(endpoints.feedHost) + "/feeds/api/users/";
    const std::string& uri = entry.authors().front().uri;
    // A URI shorter than the prefix compares unequal, so it also yields nothing.
    if (uri.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return uri.substr(prefix.size());
}

std::string YCFeedStringGenerator::descriptionOfChannel(const Entry& entry)
{
    return entry.summary();
}

std::optional<std::string> YCFeedStringGenerator::uploadCountOfChannel(const Entry& entry, bool unit)
{
    if (entry.feedLinks().empty())
        return std::nullopt;
    // Only the first feed link is read, whatever its rel; uploadCountOfUser instead searches for
    // the uploads link.
    const std::string count = YCStringUtil::formatByDecimalStyle(entry.feedLinks().front().countHint);
    return unit ? localizedFormat("Number_%@_Videos", count) : count;
}

std::string YCFeedStringGenerator::subscriberCountOfChannel(const Entry& entry)
{
    return YCStringUtil::formatByDecimalStyle(entry.channelSubscriberCount());
}

std::string YCFeedStringGenerator::viewCountOfChannel(const Entry& entry)
{
    return YCStringUtil::formatByDecimalStyle(entry.channelViewCount());
}

std::string YCFeedStringGenerator::uploadCountOfUser(const Entry& entry)
{
    // The first link with the uploads rel wins; any later ones are ignored.
    for (const auto& link : entry.feedLinks()) {
        if (link.rel == platform::gdata::kUserUploadsRel)
            return YCStringUtil::formatByDecimalStyle(link.countHint);
    }
    return {};
}

std::string YCFeedStringGenerator::thumbailUrlOfSubscription(const Entry& entry)
{
    return entry.thumbnailURL();
}

std::string YCFeedStringGenerator::titleOfSubscription(const Entry& entry)
{
    const std::string& title = entry.title();
    // Only the first ": " splits the title, so "a: b: c" gives "b: c".
    const auto at = title.find(": ");
    return at == std::string::npos ? title : title.substr(at + 2);
}

std::string YCFeedStringGenerator::thumbnailUrlOfPlaylist(const Entry& entry)
{
    // Chooses by the device kind; the two-argument form lets the choice be made without asking the
    // device.
    return thumbnailUrlOfPlaylist(entry, deviceIsTablet());
}

std::string YCFeedStringGenerator::thumbnailUrlOfPlaylist(const Entry& entry, bool tablet)
{
    const auto& thumbnails = entry.thumbnails();
    if (thumbnails.empty())
        return {};
    // Tablets take the last listed thumbnail and other devices the first; with a single thumbnail,
    // both get the same one.
    return tablet ? thumbnails.back().url : thumbnails.front().url;
}

std::string YCFeedStringGenerator::authorOfPlaylist(const Entry& entry)
{
    return entry.firstAuthorName();
}

std::string YCFeedStringGenerator::authorOfComment(const Entry& entry)
{
    return entry.firstAuthorName();
}

std::string YCFeedStringGenerator::authorIdOfComment(const Entry& entry)
{
    // Unlike authorOfChannel, the marker starts at the host rather than at the secure root, so the
    // scheme in front of it does not matter.
    return Entry::userIDAfterMarker(entry.firstAuthorURI(), ServiceEndpoints::current().feedHost + "/feeds/api/users/");
}

} // namespace kinora
