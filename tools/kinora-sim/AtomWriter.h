#pragma once

#include "tools/kinora-sim/Catalogue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Writes the feed interface's Atom documents (version 2): entries of every kind the
// client reads, and the feeds that page them. Links are absolute under the base URL.
// Reads the catalogue; the caller holds its lock.
class AtomWriter {
public:
    static constexpr const char* kKindScheme = "http://schemas.google.com/g/2005#kind";
    static constexpr const char* kSchemaRoot = "http://gdata.youtube.com/schemas/2007";

    // Where a video entry appears; list entries carry their own identity and edit link.
    struct VideoPlacement {
        std::string id;       // replaces the video's own atom:id when set
        std::string editLink; // an atom:link rel "edit" when set
        std::optional<int> position; // yt:position in playlists and watch later
    };

    struct FeedHeader {
        std::string id;
        std::string title;
        std::string kind;    // fragment of the kind term, "video", "comment", ...
        std::string selfUrl; // absolute, with its query
        std::string nextUrl;
        std::string previousUrl;
        std::string authorName { "YouTube" };
        std::size_t totalResults { 0 };
        std::size_t startIndex { 1 };
        std::size_t itemsPerPage { 25 };
    };

    AtomWriter(const Catalogue&, std::string baseUrl);

    std::string videoEntry(const Video&, const VideoPlacement& = {}) const;
    std::string channelEntry(const User&) const;
    std::string profileEntry(const User&) const;
    std::string subscriptionEntry(const User& owner, const Subscription&) const;
    std::string playlistEntry(const Playlist&) const;
    std::string commentEntry(const Comment&) const;
    std::string activityEntry(const Activity&, bool inlineVideo) const;
    std::string ratingEntry(const std::string& videoId, const std::string& user, bool like) const;

    // A whole feed document around already written entries.
    std::string feed(const FeedHeader&, const std::vector<std::string>& entries) const;
    // A single entry as a document of its own (namespaces declared on it).
    static std::string document(const std::string& entry);

    // The entity tag of an entry or document, from a key that changes when it changes.
    static std::string entityTag(std::string_view key);
    static std::string escape(std::string_view);
    static std::string formatDate(platform::Date);

    std::string userUri(const std::string& user) const;
    std::string videoUrl(const std::string& videoId) const;
    std::string commentsUrl(const std::string& videoId) const;
    std::string thumbnailUrl(const std::string& videoId, std::string_view name) const;
    std::string userThumbnailUrl(const std::string& user) const;

private:
    std::string author(const User*, const std::string& fallbackName) const;
    std::string mediaThumbnails(const std::string& videoId) const;

    const Catalogue& m_catalogue;
    const std::string m_base;
};

} // namespace sim
