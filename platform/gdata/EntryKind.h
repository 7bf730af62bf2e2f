#pragma once

#include <string>
#include <string_view>

namespace platform::gdata {

// The kind of an entry, from its kind category (term "<schema root>#<kind>").
enum class EntryKind {
    Unknown,      // no kind category, or one this client does not know
    Video,        // "#video": video feeds, single videos, playlist items, favorites...
    Channel,      // "#channel": channel search results
    UserProfile,  // "#userProfile": users/{user}
    Subscription, // "#subscription": users/{user}/subscriptions
    PlaylistLink, // "#playlistLink": users/{user}/playlists
    Playlist,     // "#playlist": the kind posted to create a playlist
    Comment,      // "#comment"
    UserEvent,    // "#userEvent": activity (events?author=)
    Rating,       // "#rating"
};

// "video", "channel", ... ("" for Unknown).
std::string_view kindName(EntryKind);
// The kind category's term: kSchemaRoot, "#" and the name.
std::string kindTerm(EntryKind);
// The kind of a category term; Unknown for any other.
EntryKind kindFromTerm(std::string_view term);

} // namespace platform::gdata
