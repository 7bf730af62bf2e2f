#pragma once

#include "platform/foundation/Result.h"
#include "tools/kinora-sim/CatalogueRecords.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sim {

// Everything the stand-in service knows: videos, channels, playlists, comments and
// activity, generated from a seed at construction (nothing of it is compiled in, so a
// different seed gives a different but equally deterministic world).
//
// Not thread-safe by itself: the server guards one instance with a shared mutex, reads
// under a shared lock and writes (comments, ratings, lists) under an exclusive one.
class Catalogue {
public:
    // The category and genre tables the application ships, read from its resources.
    struct Tables {
        std::vector<Category> categories; // sorted by title
        std::vector<Genre> genres;        // in file order
    };
    static platform::Result<Tables> readTables(const std::filesystem::path& dataDirectory);

    // The fixed "now" of a catalogue: upload dates and the "time" filters count from it,
    // so the same seed answers the same on any day.
    static platform::Date defaultReferenceTime();

    Catalogue(std::uint64_t seed, Tables, platform::Date referenceTime = defaultReferenceTime());

    std::uint64_t seed() const { return m_seed; }
    platform::Date referenceTime() const { return m_referenceTime; }
    const std::vector<Category>& categories() const { return m_tables.categories; }
    const std::vector<Genre>& genres() const { return m_tables.genres; }

    // The account a sign-in through the stand-in's OAuth pages gets.
    const std::string& defaultUser() const { return m_users.front().id; }

    // The listed videos; video() also finds the unlisted ones of WebOnlyVideos.
    const std::vector<Video>& videos() const { return m_videos; }
    const Video* video(std::string_view id) const;
    Video* video(std::string_view id);

    const std::vector<User>& users() const { return m_users; }
    const User* user(std::string_view id) const;

    const Account* account(std::string_view user) const;
    Account* account(std::string_view user);

    const Playlist* playlist(std::string_view id) const;
    Playlist* playlist(std::string_view id);
    Playlist& addPlaylist(Playlist);
    void removePlaylist(std::string_view id);

    // A video's comments, oldest first; replies follow the comments they answer.
    const std::vector<Comment>& comments(std::string_view videoId) const;
    std::vector<Comment>& comments(std::string_view videoId);
    int replyCount(std::string_view videoId, std::string_view commentId) const;

    // A genre's trending chart, in chart order.
    std::vector<const Video*> movies(std::string_view genreCode) const;

    // A fresh identifier for an entry created by a write; never repeats within a catalogue.
    std::string makeIdentifier(std::string_view prefix);
    // How many identifiers makeIdentifier() gave out: the number of entries created.
    std::uint64_t createdCount() const { return m_createdCount; }

    // Sets a stream's size; false when the video has no stream of that format.
    bool setStreamSize(std::string_view videoId, int itag, std::uint64_t bytes);
    // Makes the video's streams real clips, with a new duration when one is given.
    bool setRealMedia(std::string_view videoId, int durationSeconds);

private:
    void generateUsers(class Random&);
    void generateVideos(class Random&);
    void generateMovies(class Random&);
    void generateComments(class Random&);
    void generateAccounts(class Random&);
    std::string uniqueVideoId(class Random&);

    std::uint64_t m_seed;
    Tables m_tables;
    platform::Date m_referenceTime;
    std::uint64_t m_createdCount { 0 };

    std::vector<User> m_users;
    std::unordered_map<std::string, std::size_t> m_userIndex;
    std::vector<Video> m_videos;
    std::unordered_map<std::string, std::size_t> m_videoIndex;
    std::vector<Video> m_webOnlyVideos;
    std::map<std::string, std::vector<Comment>, std::less<>> m_comments;
    std::map<std::string, Playlist, std::less<>> m_playlists;
    std::map<std::string, Account, std::less<>> m_accounts;
    std::map<std::string, std::vector<std::string>, std::less<>> m_charts; // genre -> video IDs
};

} // namespace sim
