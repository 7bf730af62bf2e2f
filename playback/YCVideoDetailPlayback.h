#pragma once

#include "cache/YCContentURLFetchServiceDelegate.h"
#include "core/FeedVideoFields.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/web/WebMediaPlayer.h"
#include "playback/YCMoviePlayerController.h"
#include "playback/YCPlayback.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

class KNVideo;
class YCCoreDataCacheService;
class YCCoreDataHistoryService;

// Posted by the web view when its page's player has a media item; the object is a
// platform::web::WebMediaPlayer.
inline constexpr const char* kWebMediaTypeAvailableNotification = platform::web::kWebMediaTypeAvailableNotification;

// The screen around the player: what the play logic shows and asks of it. Every call is
// optional.
class YCVideoDetailPlaybackView {
public:
    virtual ~YCVideoDetailPlaybackView() = default;
    // Play button and thumbnail shown (idle) or hidden (fetching, playing).
    virtual void setPlayButtonVisible(bool) {}
    // The address search's big spinner over the thumbnail.
    virtual void setFetchSpinnerVisible(bool) {}
    // Its small twin as the navigation bar's right item; hiding it clears that item.
    virtual void setNavigationBarSpinnerVisible(bool) {}
    // The spinner over the player while it loads or stalls.
    virtual void setPlayerSpinnerRunning(bool) {}
    // The toolbar: its alpha, and whether it sits in the player area (false: removed).
    virtual void setToolbarAlpha(double) {}
    virtual void setToolbarInPlayerArea(bool) {}
    virtual void placePlayer(const std::shared_ptr<YCMoviePlayerController>&) {}
    virtual void removePlayer(const std::shared_ptr<YCMoviePlayerController>&) {}
    virtual void showCacheButton() {}
    virtual void tryToDownload(const std::optional<platform::Dictionary>& /*record*/) {}
    // The hidden web view of the fallback: load a page (shown), or blank it (hidden).
    virtual void loadWebPage(const std::string& /*url*/) {}
    virtual void stopWebPage() {}
    // Playlist mode: select a row of the playlist list; load its next page.
    virtual void selectPlaylistRow(int) {}
    virtual void loadNextPlaylistPage() {}
    virtual void setLoadingMaskText(const std::optional<std::string>& /*key, none hides it*/) {}
    // The repeat button's tint follows the mode.
    virtual void repeatModeDidChange(bool) {}
    virtual void movieFullscreenDidChange(bool) {}
    // This screen's player started: it takes the remote controls.
    virtual void becameActivePlayer() {}
    // Whether a playback failure shows over the picture with a retry (the player stays);
    // otherwise the player goes and an alert says why.
    virtual bool showsPlaybackErrorsOverPicture() const { return false; }
};

// The player half of the video detail screen: finds an address for a video (the
// downloaded copy first, then the resolver's streams by the quality preference, then the
// service's mobile watch page), plays it on a YCMoviePlayerController, keeps the position
// in the watch history, repeats, continues through a playlist, switches quality and keeps
// one player playing in the whole application. Create with make(); main thread only.
class YCVideoDetailPlayback : public YCPlayback, public YCContentURLFetchServiceDelegate, public std::enable_shared_from_this<YCVideoDetailPlayback> {
public:
    // Starts one resolution of the ID for the delegate; returns what keeps it running.
    using ResolverStarter = std::function<std::shared_ptr<void>(std::weak_ptr<YCContentURLFetchServiceDelegate>, const std::string& videoID)>;

    static std::shared_ptr<YCVideoDetailPlayback> make(std::shared_ptr<YCCoreDataCacheService>, std::shared_ptr<YCCoreDataHistoryService>,
        std::weak_ptr<YCVideoDetailPlaybackView>);
    ~YCVideoDetailPlayback() override;
    YCVideoDetailPlayback(const YCVideoDetailPlayback&) = delete;
    YCVideoDetailPlayback& operator=(const YCVideoDetailPlayback&) = delete;

    void setResolverStarter(ResolverStarter starter) { m_startResolver = std::move(starter); }
    // The preference's quality code unless set (the command line's --quality).
    void setQualityCodeOverride(std::optional<int> code) { m_qualityOverride = code; }

    // The video shown (outside playlist mode).
    void setVideo(std::optional<FeedVideoFields> video) { m_video = std::move(video); }
    std::optional<FeedVideoFields> video() const;

    // Playlist mode: the loaded entries, whether more pages exist, the title.
    void setPlaylist(std::string title, int startIndex);
    bool playlistMode() const { return m_playlistTitle.has_value(); }
    void playlistDidFinishLoading(std::vector<FeedVideoFields> entries, bool hasMore);
    void selectVideoInPlaylistAtIndex(int);
    void playVideoAtIndex(int index) { selectVideoInPlaylistAtIndex(index); }
    void playlistDidSelectVideoAtIndex(int);
    std::optional<int> selectedRow() const { return m_selectedRow; }
    const std::vector<FeedVideoFields>& playlistEntries() const { return m_entries; }

    bool autoPlay() const { return m_autoPlay; }
    void setAutoPlay(bool autoPlay) { m_autoPlay = autoPlay; }

    void didTapOnPlay();
    void tryToPlay();
    void fetchContentURL();
    void didFetchVideoInfo(const std::vector<platform::Dictionary>& records) override;
    void failedFetchVideoInfo() override;

    void fetchContentURLByWebView();
    void stopFetchingContentURLByWebView();
    bool isFetchingByWebView() const { return !m_webTokens.empty(); }
    void onTypeAvailable(const platform::Notification&);
    std::optional<std::string> findURL(const platform::Notification&);
    bool isRealURL(const std::string& url) const;
    void didFindContentURL(const std::string& url);
    void forceToStopURLFetch(const platform::Notification&);
    double durationOfWebPlayer() const { return m_durationOfWebPlayer; }
    // The address of the mobile watch page for an ID.
    static std::string mobileWatchPageURL(const std::string& videoID);

    void playWithVideoInfo(const platform::Dictionary& record);
    void play(const std::optional<std::string>& url);
    void initMoviePlayerController(const std::string& url);
    void removeMoviePlayerController();
    // After a failure shown over the picture: the same record again, from the position saved.
    void retryPlayback();

    std::vector<std::string> qualitySelections() const;
    std::optional<std::string> currentQuality() const;
    void switchToQualityAtIndex(int index);
    const std::vector<platform::Dictionary>& qualities() const { return m_qualities; }
    const std::optional<platform::Dictionary>& currentQualityInfo() const { return m_currentQualityInfo; }
    const std::optional<std::string>& currentURL() const { return m_currentURL; }

    // YCPlayback.
    void playOrPause() override;
    void play() override;
    void pause() override;
    void next() override;
    void prev() override;

    void didTapOnRepeat();
    bool repeatMode() const { return m_repeatMode; }
    void setRepeatMode(bool);

    const std::shared_ptr<YCMoviePlayerController>& moviePlayerController() const { return m_player; }
    std::shared_ptr<KNVideo> videoCached() const;
    bool shouldAutoDownload() const;
    bool hasAutoFullscreened() const { return m_hasAutoFullscreened; }
    // The local record's title for a downloaded copy's quality ("Local - 360p").
    static std::string localTitle(const std::string& quality);

private:
    YCVideoDetailPlayback(std::shared_ptr<YCCoreDataCacheService>, std::shared_ptr<YCCoreDataHistoryService>, std::weak_ptr<YCVideoDetailPlaybackView>);
    template <typename Call> void tellView(Call&&) const;
    void addNotifications();
    void onLoadStateChanged();
    void didFinishPlaying(const platform::Notification&);
    void stopLoading();
    void savePosition(const YCMoviePlayerController&, const std::optional<FeedVideoFields>& played);
    void updateNowPlaying();
    // Whether this player plays, for the desktop's media controls.
    void publishPlaybackState();
    int qualityCode() const;
    void after(double seconds, std::function<void(YCVideoDetailPlayback&)>);
    void leaveFullscreen();

    std::shared_ptr<YCCoreDataCacheService> m_cache;
    std::shared_ptr<YCCoreDataHistoryService> m_history;
    std::weak_ptr<YCVideoDetailPlaybackView> m_view;
    ResolverStarter m_startResolver;
    std::optional<int> m_qualityOverride;

    std::optional<FeedVideoFields> m_video;
    std::optional<std::string> m_playlistTitle;
    int m_playlistStartIndex { 0 };
    std::vector<FeedVideoFields> m_entries;
    bool m_playlistHasMore { false };
    std::optional<int> m_selectedRow;

    bool m_autoPlay { true };
    std::shared_ptr<void> m_contentUrlService;
    std::vector<platform::Dictionary> m_qualities;
    std::optional<platform::Dictionary> m_currentQualityInfo;
    std::optional<std::string> m_currentURL;
    std::shared_ptr<YCMoviePlayerController> m_player;
    // The video m_player plays: in playlist mode the selection moves on before the player
    // goes, and the position belongs to the entry that played.
    std::optional<FeedVideoFields> m_playerVideo;
    std::vector<platform::ObserverToken> m_playerTokens;
    std::vector<platform::ObserverToken> m_webTokens;
    bool m_repeatMode { false };
    bool m_hasAutoFullscreened { false };
    bool m_shouldSetFullscreenOnNextVideo { false };
    double m_durationOfWebPlayer { 0.0 };
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};

} // namespace kinora
