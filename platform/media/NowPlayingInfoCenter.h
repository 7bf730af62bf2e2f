#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::media {

// What plays now, for the desktop's media controls.
struct NowPlayingInfo {
    std::string title;
    std::string album;
    std::string artist;
    int albumTrackNumber { 0 };
    int albumTrackCount { 0 };
    double duration { -1.0 }; // seconds, -1 unknown
    std::string artworkPath; // a local picture file, or empty
    std::string artworkUrl; // a picture's address when there is no file, or empty
    std::string url; // the address of what plays (a video's page), or empty
    friend bool operator==(const NowPlayingInfo&, const NowPlayingInfo&) = default;
};

enum class NowPlayingState { Stopped, Playing, Paused };

class MediaPlayer;

// The one place players publish what they play and whether it plays; the media-control
// service shows it. Main thread only; listeners are told synchronously on every change.
class NowPlayingInfoCenter {
public:
    static NowPlayingInfoCenter& defaultCenter();

    const std::optional<NowPlayingInfo>& nowPlayingInfo() const { return m_info; }
    void setNowPlayingInfo(std::optional<NowPlayingInfo>);
    NowPlayingState playbackState() const { return m_state; }
    void setPlaybackState(NowPlayingState);
    // The player of what plays, for the media controls' position, seeking, volume and
    // rate; none when nothing plays.
    std::shared_ptr<MediaPlayer> player() const { return m_player.lock(); }
    void setPlayer(std::weak_ptr<MediaPlayer>);

    using Listener = std::function<void()>;
    // Returns an id for removeListener.
    int addListener(Listener);
    void removeListener(int id);

private:
    void changed();

    std::optional<NowPlayingInfo> m_info;
    NowPlayingState m_state { NowPlayingState::Stopped };
    std::weak_ptr<MediaPlayer> m_player;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextId { 1 };
};

} // namespace platform::media
