/*
 * Answers opens from tables the test fills, and keeps weak references to every player it makes.
 * Players are held weakly, so the catalog never keeps one alive, and dead ones are pruned each
 * time a player is made.
 */
#include "platform/media/ManualMediaCatalog.h"

#include "platform/media/ManualMediaPlayer.h"
#include "platform/media/MediaPlayerFactory.h"

#include <algorithm>

namespace platform::media {

void ManualMediaCatalog::setDuration(const std::string& url, double seconds)
{
    m_durations[url] = seconds;
    // Setting a duration clears an earlier failure for the address. A failure set later does not
    // clear the duration, but open() checks failures first.
    m_failures.erase(url);
}

void ManualMediaCatalog::setOpenFailure(const std::string& url, Error error)
{
    m_failures[url] = std::move(error);
}

ManualMediaCatalog::Opening ManualMediaCatalog::open(const std::string& url) const
{
    if (const auto failure = m_failures.find(url); failure != m_failures.end())
        return { -1.0, failure->second };
    if (const auto known = m_durations.find(url); known != m_durations.end())
        return { known->second, std::nullopt };
    if (m_defaultDuration)
        return { *m_defaultDuration, std::nullopt };
    // With no failure, duration or default, the address fails with code 404.
    return { -1.0, Error("ManualMediaCatalog", 404, "No media at " + url) };
}

std::shared_ptr<ManualMediaPlayer> ManualMediaCatalog::makePlayer()
{
    // The player holds the catalog through shared_from_this, so the catalog must already be owned
    // by a shared_ptr.
    auto player = std::make_shared<ManualMediaPlayer>(shared_from_this());
    std::erase_if(m_players, [](const auto& weak) { return weak.expired(); });
    m_players.push_back(player);
    return player;
}

void ManualMediaCatalog::installAsFactory()
{
    // The factory holds the catalog weakly: a test's catalog ends with the test.
    setMediaPlayerFactory([weak = weak_from_this()]() -> std::shared_ptr<MediaPlayer> {
        const auto catalog = weak.lock();
        return catalog ? catalog->makePlayer() : nullptr;
    });
}

std::vector<std::shared_ptr<ManualMediaPlayer>> ManualMediaCatalog::players() const
{
    std::vector<std::shared_ptr<ManualMediaPlayer>> alive;
    for (const auto& weak : m_players) {
        if (auto player = weak.lock())
            alive.push_back(std::move(player));
    }
    return alive;
}

std::shared_ptr<ManualMediaPlayer> ManualMediaCatalog::lastPlayer() const
{
    const auto alive = players();
    // players() keeps creation order, so the back is the newest living player.
    return alive.empty() ? nullptr : alive.back();
}

} // namespace platform::media
