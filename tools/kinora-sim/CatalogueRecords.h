#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

// Plain records of the stand-in catalogue. The catalogue owns them; readers hold its
// lock while they look at them (see Catalogue).

// How "/get_video_info" answers for a video.
enum class Playability {
    Normal,          // a stream map in the middle of the answer
    Fails,           // "status=fail&reason=..."
    MapLast,         // the stream map is the answer's last pair
    UnsupportedOnly, // only formats the player does not use (5, 17, 43)
};

struct StreamFormat {
    int itag { 18 };
    std::uint64_t size { 0 }; // bytes of the stream's content
};

struct Video {
    std::string id; // 11 characters of [A-Za-z0-9_-]
    std::string title;
    std::string description;
    std::vector<std::string> keywords;
    std::string uploader;  // user ID of the uploading channel
    std::string category;  // category code
    std::string genre;     // movie genre code; empty for ordinary videos
    int durationSeconds { 0 };
    std::int64_t viewCount { 0 };
    std::int64_t favoriteCount { 0 };
    std::int64_t likes { 0 };
    std::int64_t dislikes { 0 };
    platform::Date published;
    Playability playability { Playability::Normal };
    std::vector<StreamFormat> streams;
    bool isMovie() const { return !genre.empty(); }
};

struct User {
    std::string id;          // the user name ("yt:username")
    std::string channelId;   // "UC" and 22 characters
    std::string displayName;
    std::string firstName;
    std::string lastName;
    std::string summary;
    std::string location;
    std::int64_t subscriberCount { 0 };
    std::int64_t viewCount { 0 };
    std::int64_t totalUploadViews { 0 };
    platform::Date joined;
};

struct Comment {
    std::string id;
    std::string videoId;
    std::string author;  // user ID
    std::string text;
    std::string replyTo; // comment ID this one answers, or empty
    platform::Date published;
};

// One video in a user's list (favorites, watch later, history) or in a playlist.
struct ListItem {
    std::string entryId;
    std::string videoId;
    platform::Date added;
};

struct Playlist {
    std::string id; // "PL" and 16 hexadecimal digits
    std::string owner;
    std::string title;
    std::string summary;
    platform::Date published;
    std::vector<ListItem> items; // in position order
};

struct Subscription {
    std::string id;
    std::string channel; // user ID of the channel subscribed to
    platform::Date added;
};

struct Activity {
    std::string id;
    std::string type;    // "video_uploaded", "user_subscription_added", ...
    std::string author;  // user ID whose activity it is
    std::string videoId; // for video events
    std::string channel; // for "user_subscription_added" and "friend_added"
    platform::Date updated;
};

// What belongs to one account: its lists, newest first where the service lists them so.
struct Account {
    std::vector<std::string> uploads; // video IDs, newest first
    std::vector<ListItem> favorites;
    std::vector<ListItem> watchLater; // in position order (oldest added first)
    std::vector<ListItem> watchHistory;
    std::vector<std::string> recommendations;
    std::vector<Subscription> subscriptions;
    std::vector<std::string> playlists; // playlist IDs
    std::vector<Activity> activities;   // newest first
    std::map<std::string, bool> ratings; // video ID -> liked
};

struct Genre {
    std::string name;
    std::string code;
};

struct Category {
    std::string title;
    std::string code;
};

} // namespace sim
