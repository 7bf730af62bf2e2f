#pragma once

#include "platform/gdata/Entry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kinora {

// Ready-to-show strings and values taken from feed entries. Screens, the store services
// and the commands never read entry fields themselves. std::nullopt is "nothing" (the
// caller shows an empty label); "" is the empty string. Stateless; any thread, though
// the localized formats follow the language switcher and the current locale.
class YCFeedStringGenerator {
public:
    using Entry = platform::gdata::Entry;

    // Video entries (video feeds, single videos, playlist items, inline in activities).
    static std::optional<std::string> videoIdOfVideo(const Entry&);
    static std::optional<std::string> thumbnailUrlOfVideo(const Entry&);
    // The widest thumbnail; among equal widths the later one.
    static std::optional<std::string> thumbnailLargestUrlOfVideo(const Entry&);
    // The last thumbnail.
    static std::optional<std::string> thumbnailLongUrlOfVideo(const Entry&);
    static std::string titleOfVideo(const Entry&);
    // The first media credit's display name, "" without credits.
    static std::string authorOfVideo(const Entry&);
    // The first media credit's text (the uploader's user ID), "" without credits.
    static std::string authorIdOfVideo(const Entry&);
    static std::optional<std::int64_t> durationNumberOfVideo(const Entry&);
    static std::string durationOfVideo(const Entry&);
    // "Number_Views" filled with the decimal-style count.
    static std::string viewCountOfVideo(const Entry&);
    static std::string descriptionOfVideo(const Entry&);
    // The upload date in the current locale's long date style, without time.
    static std::optional<std::string> uploadDateOfVideo(const Entry&);
    static std::optional<std::string> commentURLOfVideo(const Entry&);
    static std::optional<std::int64_t> likeCountOfVideo(const Entry&);
    static std::optional<std::int64_t> dislikeCountOfVideo(const Entry&);

    // Channel entries (channel search) and user profiles.
    static std::string thumbnailUrlOfChannel(const Entry&);
    static std::optional<std::string> titleOfChannel(const Entry&);
    // The channel's user ID from the first author's URI.
    static std::optional<std::string> authorOfChannel(const Entry&);
    static std::string descriptionOfChannel(const Entry&);
    // The first feed link's count hint; with unit, inside "Number_%@_Videos".
    static std::optional<std::string> uploadCountOfChannel(const Entry&, bool unit);
    static std::string subscriberCountOfChannel(const Entry&);
    static std::string viewCountOfChannel(const Entry&);
    // The count hint of the "#user.uploads" feed link, "" without one.
    static std::string uploadCountOfUser(const Entry&);

    // Subscription entries.
    static std::string thumbailUrlOfSubscription(const Entry&);
    // The title after the first ": ", or the whole title.
    static std::string titleOfSubscription(const Entry&);

    // Playlist entries: the first thumbnail, the last one on a tablet; "" without any.
    static std::string thumbnailUrlOfPlaylist(const Entry&);
    static std::string thumbnailUrlOfPlaylist(const Entry&, bool tablet);
    static std::string authorOfPlaylist(const Entry&);

    // Comment entries.
    static std::string authorOfComment(const Entry&);
    // The first author's URI after "<feed host>/feeds/api/users/", any scheme; "".
    static std::string authorIdOfComment(const Entry&);
};

} // namespace kinora
