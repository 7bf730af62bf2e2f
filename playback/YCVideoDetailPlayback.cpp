/*
 * Drives playback for a video detail screen, either for one video or for the selected row of a
 * loaded playlist. Starting a video removes any current player, plays a finished cached download
 * at once if there is one, and asks a content URL service for the remote qualities; when that
 * fails, a mobile watch page is loaded in the view and its media notification supplies a URL. The
 * chosen quality record becomes a YCMoviePlayerController whose notifications are observed and
 * mirrored to the view and the now playing center. Removing the player saves its position to
 * history, and every call into the view goes through a weak reference and is skipped once the view
 * is gone.
 */
#include "playback/YCVideoDetailPlayback.h"

#include "cache/KNVideo.h"
#include "cache/KNVideoState.h"
#include "cache/YCContentURLFetchService.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCCoreDataHistoryService.h"
#include "cache/YCVideoDownloadService.h"
#include "core/Localized.h"
#include "core/ServiceEndpoints.h"
#include "core/YCSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaPlayerFactory.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/net/FileURL.h"
#include "platform/ui/AlertView.h"
#include "playback/YCPlaybackNotifications.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace kinora {

namespace {

// Returns the string at key, or an empty string when the key is missing or its value is not a
// string; callers treat empty as no value.
std::string textOf(const platform::Dictionary& record, const char* key)
{
    const auto found = record.find(key);
    if (found == record.end())
        return {};
    const std::string* text = found->second.asString();
    return text ? *text : std::string {};
}

// One-button alert with no delegate; the title key is localized here, the message is shown as
// given.
void showAlert(const std::string& titleKey, const std::string& message)
{
    auto alert = std::make_shared<platform::ui::AlertView>(localized(titleKey), message, std::weak_ptr<platform::ui::AlertViewDelegate> {}, localized("OK"));
    alert->show();
}

} // namespace

// Built only as a shared_ptr because after(), the resolver and the notification handlers need
// weak_from_this.
std::shared_ptr<YCVideoDetailPlayback> YCVideoDetailPlayback::make(std::shared_ptr<YCCoreDataCacheService> cache,
    std::shared_ptr<YCCoreDataHistoryService> history, std::weak_ptr<YCVideoDetailPlaybackView> view)
{
    return std::shared_ptr<YCVideoDetailPlayback>(new YCVideoDetailPlayback(std::move(cache), std::move(history), std::move(view)));
}

YCVideoDetailPlayback::YCVideoDetailPlayback(std::shared_ptr<YCCoreDataCacheService> cache, std::shared_ptr<YCCoreDataHistoryService> history,
    std::weak_ptr<YCVideoDetailPlaybackView> view)
    : m_cache(std::move(cache))
    , m_history(std::move(history))
    , m_view(std::move(view))
{
    // The default resolver creates a fetch service, starts the request and returns the service as
    // an opaque owner that fetchContentURL stores in m_contentUrlService.
    m_startResolver = [](std::weak_ptr<YCContentURLFetchServiceDelegate> delegate, const std::string& videoID) -> std::shared_ptr<void> {
        auto service = YCContentURLFetchService::create(std::move(delegate));
        service->fetchContentURLOfVideoID(videoID);
        return service;
    };
}

YCVideoDetailPlayback::~YCVideoDetailPlayback()
{
    *m_alive = false;
    m_webTokens.clear();
    if (m_player) {
        // Saves the position; the view may be gone already.
        m_view.reset();
        removeMoviePlayerController();
    }
}

// Runs call on the view only while the weak view still exists; otherwise nothing happens.
template <typename Call> void YCVideoDetailPlayback::tellView(Call&& call) const
{
    if (auto view = m_view.lock())
        call(*view);
}

void YCVideoDetailPlayback::after(double seconds, std::function<void(YCVideoDetailPlayback&)> task)
{
    // Delayed steps are not cancelled by later changes, only by the end of this object.
    const std::weak_ptr<YCVideoDetailPlayback> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(seconds)),
        [weak, task = std::move(task)] {
            // The task runs only if this object still exists when the delay ends.
            if (auto me = weak.lock())
                task(*me);
        });
}

std::optional<FeedVideoFields> YCVideoDetailPlayback::video() const
{
    // Outside playlist mode the single video is returned; in playlist mode the selected row, 0 by
    // default, must lie inside the loaded entries, so row 7 with 5 entries yields no video.
    if (!playlistMode())
        return m_video;
    if (m_entries.empty())
        return std::nullopt;
    const int row = m_selectedRow.value_or(0);
    if (row < 0 || row >= static_cast<int>(m_entries.size()))
        return std::nullopt;
    return m_entries[static_cast<std::size_t>(row)];
}

void YCVideoDetailPlayback::setPlaylist(std::string title, int startIndex)
{
    m_playlistTitle = std::move(title);
    m_playlistStartIndex = startIndex;
}

// The entries replace the stored ones rather than being appended. While auto play is pending, a
// start index inside them plays that video; otherwise another page is requested or, with none
// left, the view shows the no-video text; e.g. start index 30 with 20 entries and more pages
// requests the next page.
void YCVideoDetailPlayback::playlistDidFinishLoading(std::vector<FeedVideoFields> entries, bool hasMore)
{
    m_entries = std::move(entries);
    m_playlistHasMore = hasMore;
    if (!m_autoPlay)
        return;
    if (m_playlistStartIndex < static_cast<int>(m_entries.size())) {
        tellView([](auto& view) { view.setLoadingMaskText(std::nullopt); });
        // Auto play is cleared before selecting, so a later page load does not start the start
        // video again.
        m_autoPlay = false;
        selectVideoInPlaylistAtIndex(m_playlistStartIndex);
    } else if (m_playlistHasMore) {
        tellView([](auto& view) { view.loadNextPlaylistPage(); });
    } else {
        tellView([](auto& view) { view.setLoadingMaskText(std::string("No_Video_In_Playlist")); });
    }
}

void YCVideoDetailPlayback::selectVideoInPlaylistAtIndex(int index)
{
    // The view's row is selected first, so the view and m_selectedRow agree.
    tellView([index](auto& view) { view.selectPlaylistRow(index); });
    playlistDidSelectVideoAtIndex(index);
}

void YCVideoDetailPlayback::playlistDidSelectVideoAtIndex(int index)
{
    m_selectedRow = index;
    tryToPlay();
    const int count = static_cast<int>(m_entries.size());
    // Near the end of the loaded list more is requested: with 20 entries, selecting rows 16 to 19
    // (above 15) loads the next page, and lists shorter than 5 never do.
    if (count >= 5 && index > count - 5 && m_playlistHasMore)
        tellView([](auto& view) { view.loadNextPlaylistPage(); });
}

void YCVideoDetailPlayback::didTapOnPlay()
{
    // In playlist mode the play button always starts from the first row.
    if (playlistMode())
        selectVideoInPlaylistAtIndex(0);
    else
        tryToPlay();
}

void YCVideoDetailPlayback::tryToPlay()
{
    // Auto play is cancelled and the old player removed, saving its position, before a new fetch
    // begins.
    m_autoPlay = false;
    removeMoviePlayerController();
    tellView([](auto& view) {
        view.setPlayButtonVisible(false);
        view.setFetchSpinnerVisible(true);
        view.setNavigationBarSpinnerVisible(true);
    });
    fetchContentURL();
}

std::string YCVideoDetailPlayback::localTitle(const std::string& quality)
{
    return localized("Local") + " - " + quality;
}

// Only a stored copy in the Finished state counts; a stored copy in any other state is treated as
// absent.
std::shared_ptr<KNVideo> YCVideoDetailPlayback::videoCached() const
{
    const auto shown = video();
    if (!shown || !m_cache)
        return nullptr;
    auto stored = m_cache->videoOfGDataVideo(*shown);
    if (!stored || stored->state() != KNVideoState::Finished)
        return nullptr;
    return stored;
}

void YCVideoDetailPlayback::fetchContentURL()
{
    m_qualities.clear();
    m_currentQualityInfo.reset();
    const auto shown = video();
    if (!shown)
        return;
    // A finished download plays at once as a quality titled with the localized Local word and its
    // stored quality, and the remote fetch still runs to fill the quality list.
    if (const auto cached = videoCached()) {
        const auto path = cached->path();
        platform::Dictionary local;
        local["title"] = localTitle(cached->quality().value_or(""));
        // Percent-encoded: a "%", "#" or space in the folder's path stays part of the path.
        local["url"] = path.ok() ? platform::net::fileURLOfPath(*path) : std::string {};
        m_qualities.push_back(local);
        playWithVideoInfo(local);
    }
    // The service reports back through the delegate interface with this object held weakly;
    // assigning m_contentUrlService drops any previous service.
    m_contentUrlService = m_startResolver(weak_from_this(), shown->videoID);
}

int YCVideoDetailPlayback::qualityCode() const
{
    // A per-screen override wins over the quality preference.
    return m_qualityOverride.value_or(static_cast<int>(YCSettings::playbackQuality()));
}

void YCVideoDetailPlayback::didFetchVideoInfo(const std::vector<platform::Dictionary>& records)
{
    // Records are appended after any Local entry, so the local copy keeps index 0 in the quality
    // list.
    m_qualities.insert(m_qualities.end(), records.begin(), records.end());
    const auto chosen = KNVideo::selectQualityInfo(records, qualityCode());
    // While a cached copy is playing, fetched records only fill the quality list and do not
    // replace local playback.
    if (!videoCached() && chosen)
        playWithVideoInfo(*chosen);
    tellView([](auto& view) {
        view.setFetchSpinnerVisible(false);
        view.setNavigationBarSpinnerVisible(false);
        view.showCacheButton();
    });
    if (shouldAutoDownload()) {
        // Automatic download picks its own quality code, which may differ from the playback one,
        // and hands the record to the view a second later.
        const auto forDownload = KNVideo::selectQualityInfo(records, YCVideoDownloadService::autoCacheQualityCode());
        after(1.0, [forDownload](YCVideoDetailPlayback& me) { me.tellView([&](auto& view) { view.tryToDownload(forDownload); }); });
    }
}

bool YCVideoDetailPlayback::shouldAutoDownload() const
{
    const auto shown = video();
    // True only when a video is shown, automatic download is on, a cache exists and the cache has
    // not already added this video.
    return shown && YCVideoDownloadService::autoDownload() && m_cache && !m_cache->isVideoAdded(*shown);
}

void YCVideoDetailPlayback::failedFetchVideoInfo()
{
    // A failed service fetch falls back to the mobile web page.
    fetchContentURLByWebView();
}

std::string YCVideoDetailPlayback::mobileWatchPageURL(const std::string& videoID)
{
    const auto endpoints = ServiceEndpoints::current();
    return endpoints.secureScheme + "://" + endpoints.mobileWebHost + "/watch?v=" + videoID + "&autoplay=1";
}

void YCVideoDetailPlayback::fetchContentURLByWebView()
{
    const auto shown = video();
    if (!shown)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The web view is the poster: every player stops, this screen's own included.
    center.post(kYCPlaybackWillPlayNotification, &m_webTokens);
    tellView([](auto& view) {
        view.setFetchSpinnerVisible(false);
        view.setToolbarInPlayerArea(false);
    });
    tellView([&](auto& view) { view.loadWebPage(mobileWatchPageURL(shown->videoID)); });
    m_webTokens.clear();
    const std::weak_ptr<YCVideoDetailPlayback> weak = weak_from_this();
    // Subscribing only after the will-play post keeps that post from stopping this fetch at once;
    // any later will-play ends the web fetch.
    m_webTokens.push_back(center.addObserver(kYCPlaybackWillPlayNotification, [weak](const platform::Notification& n) {
        if (auto me = weak.lock())
            me->forceToStopURLFetch(n);
    }));
    // Each web media notification is checked in onTypeAvailable until one carries a URL of the
    // expected length.
    m_webTokens.push_back(center.addObserver(kWebMediaTypeAvailableNotification, [weak](const platform::Notification& n) {
        if (auto me = weak.lock())
            me->onTypeAvailable(n);
    }));
}

void YCVideoDetailPlayback::stopFetchingContentURLByWebView()
{
    // No tokens means no web fetch is running, so a second call does nothing.
    if (m_webTokens.empty())
        return;
    m_webTokens.clear();
    tellView([](auto& view) { view.stopWebPage(); });
}

void YCVideoDetailPlayback::forceToStopURLFetch(const platform::Notification&)
{
    stopFetchingContentURLByWebView();
    // Returns the view to its idle look with the play button shown.
    stopLoading();
}

std::optional<std::string> YCVideoDetailPlayback::findURL(const platform::Notification& notification)
{
    const auto* player = platform::web::WebMediaPlayer::fromNotification(notification);
    const auto* item = player ? player->item() : nullptr;
    if (!item)
        return std::nullopt;
    // The duration is stored even when the URL is empty, so isRealURL compares against the last
    // item seen.
    m_durationOfWebPlayer = item->duration;
    if (item->url.empty())
        return std::nullopt;
    return item->url;
}

bool YCVideoDetailPlayback::isRealURL(const std::string&) const
{
    const auto shown = video();
    const double expected = shown ? static_cast<double>(shown->duration) : 0.0;
    // Accepts an item whose duration differs from the listed one by at most 5 % after truncating
    // the difference to whole seconds: listed 200 s allows 10, so 209.7 s gives 9 and passes while
    // 211 s gives 11 and fails. Without a video the limit is 0, so only a difference under one
    // second passes.
    const long difference = static_cast<long>(std::trunc(m_durationOfWebPlayer - expected));
    return static_cast<double>(std::labs(difference)) <= expected * 0.05;
}

void YCVideoDetailPlayback::onTypeAvailable(const platform::Notification& notification)
{
    const auto url = findURL(notification);
    if (!url || !isRealURL(*url))
        return;
    // Subscriptions end before playback starts, so the new player's will-play post does not
    // trigger forceToStopURLFetch on this screen.
    stopFetchingContentURLByWebView();
    didFindContentURL(*url);
}

void YCVideoDetailPlayback::didFindContentURL(const std::string& url)
{
    // The web URL becomes a single quality record labelled 360p and medium, sent through the same
    // path as service results.
    platform::Dictionary record;
    record["itag"] = "36";
    record["quality"] = "medium";
    record["title"] = "360p";
    record["url"] = url;
    tellView([](auto& view) { view.setToolbarInPlayerArea(true); });
    didFetchVideoInfo({ record });
}

void YCVideoDetailPlayback::playWithVideoInfo(const platform::Dictionary& record)
{
    m_currentQualityInfo = record;
    // An empty or missing url becomes no URL, which play() reports with the failure alert.
    const std::string url = textOf(record, "url");
    play(url.empty() ? std::nullopt : std::optional<std::string>(url));
}

void YCVideoDetailPlayback::play(const std::optional<std::string>& url)
{
    m_currentURL = url;
    // The video enters history before the URL is checked, so failed attempts are recorded too.
    if (const auto shown = video(); shown && m_history)
        (void)m_history->insertVideoOfGDataVideo(*shown);
    if (!url) {
        showAlert("Error_Playback_Failed", localized("Error_Playback_Failed_Detail"));
        return;
    }
    initMoviePlayerController(*url);
}

void YCVideoDetailPlayback::initMoviePlayerController(const std::string& url)
{
    if (m_player)
        removeMoviePlayerController();
    tellView([](auto& view) { view.setPlayButtonVisible(false); });
    auto player = YCMoviePlayerController::make(url, platform::media::makeMediaPlayer());
    // make returns null when the factory gave no media player; the screen then stays without a
    // player.
    if (!player)
        return;
    m_player = player;
    // The video is captured with the player, so its position is later saved to this video even if
    // the selection has moved on.
    m_playerVideo = video();
    m_player->setShouldAutoplay(true);
    tellView([&](auto& view) {
        view.placePlayer(player);
        view.setPlayerSpinnerRunning(true);
        view.setToolbarAlpha(1.0);
    });
    updateNowPlaying();
    addNotifications();
    // Single videos resume from the stored history position; playlist entries start from the
    // beginning.
    if (!playlistMode()) {
        if (const auto shown = video(); shown && m_history)
            m_player->setInitialPlaybackTime(m_history->lastPlayedPositionOfVideo(*shown));
    }
    // prepareToPlay posts will-play; this screen's handler ignores it because its object is this
    // player, while other detail screens remove their players.
    m_player->prepareToPlay();
    m_player->play();
    // When the previous playlist video was fullscreen, the new one enters fullscreen half a second
    // later, only if that same player still exists.
    if (m_shouldSetFullscreenOnNextVideo) {
        m_shouldSetFullscreenOnNextVideo = false;
        const std::weak_ptr<YCMoviePlayerController> started = player;
        after(0.5, [started](YCVideoDetailPlayback&) {
            if (auto p = started.lock())
                p->setFullscreen(true, true);
        });
    }
    tellView([](auto& view) { view.becameActivePlayer(); });
}

void YCVideoDetailPlayback::updateNowPlaying()
{
    platform::media::NowPlayingInfo info;
    if (const auto shown = video()) {
        info.title = shown->title;
        info.artist = shown->author;
        if (shown->duration > 0)
            info.duration = static_cast<double>(shown->duration);
        info.artworkUrl = shown->thumbnailUrl;
        const auto endpoints = ServiceEndpoints::current();
        info.url = endpoints.secureScheme + "://" + endpoints.webHost + "/watch?v=" + shown->videoID;
    }
    if (playlistMode()) {
        // The track number is the zero-based selected row.
        info.albumTrackNumber = m_selectedRow.value_or(0);
        info.albumTrackCount = static_cast<int>(m_entries.size());
        info.album = *m_playlistTitle;
    }
    auto& center = platform::media::NowPlayingInfoCenter::defaultCenter();
    center.setNowPlayingInfo(info);
    // The platform player is handed over so system controls act on it.
    if (m_player)
        center.setPlayer(m_player->mediaPlayer());
}

void YCVideoDetailPlayback::publishPlaybackState()
{
    using platform::media::NowPlayingState;
    if (!m_player)
        return;
    const auto state = m_player->playbackState();
    // Maps the three controller states one to one onto the now playing states.
    platform::media::NowPlayingInfoCenter::defaultCenter().setPlaybackState(state == YCMoviePlayerController::Playing ? NowPlayingState::Playing
            : state == YCMoviePlayerController::Paused                                                             ? NowPlayingState::Paused
                                                                                                                   : NowPlayingState::Stopped);
}

void YCVideoDetailPlayback::addNotifications()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr<YCVideoDetailPlayback> weak = weak_from_this();
    // The raw player pointer filters by sender, so posts from an earlier player do not reach these
    // handlers.
    const void* player = m_player.get();
    auto on = [&](const char* name, std::function<void(YCVideoDetailPlayback&, const platform::Notification&)> handler, const void* sender) {
        // Each handler holds this object weakly; the tokens end when the player is removed.
        m_playerTokens.push_back(center.addObserver(name, [weak, handler](const platform::Notification& n) {
            if (auto me = weak.lock())
                handler(*me, n);
        }, sender));
    };
    on(kMoviePlayerLoadStateDidChangeNotification, [](auto& me, const auto&) { me.onLoadStateChanged(); }, player);
    on(kMoviePlayerWillEnterFullscreenNotification, [](auto& me, const auto&) {
        me.tellView([](auto& view) {
            view.movieFullscreenDidChange(true);
            view.setToolbarAlpha(0.0);
        });
    }, player);
    on(kMoviePlayerWillExitFullscreenNotification, [](auto& me, const auto&) { me.tellView([](auto& view) { view.movieFullscreenDidChange(false); }); }, player);
    on(kMoviePlayerDidExitFullscreenNotification, [](auto& me, const auto&) { me.tellView([](auto& view) { view.setToolbarAlpha(1.0); }); }, player);
    on(kMoviePlayerPlaybackDidFinishNotification, [](auto& me, const auto& n) { me.didFinishPlaying(n); }, player);
    on(kMoviePlayerPlaybackStateDidChangeNotification, [](auto& me, const auto&) { me.publishPlaybackState(); }, player);
    // Subscribed with no sender, so will-play posts from any player or from the web fetch reach
    // it.
    on(kYCPlaybackWillPlayNotification, [](auto& me, const auto& n) {
        // Another player starts: this one goes, its position saved.
        if (me.m_player && n.object != me.m_player.get())
            me.removeMoviePlayerController();
    }, nullptr);
}

void YCVideoDetailPlayback::onLoadStateChanged()
{
    if (!m_player)
        return;
    const unsigned state = m_player->loadState();
    // Playable stops the spinner and, once per player, enters fullscreen when that preference is
    // on; stalled restarts the spinner; any other state changes nothing.
    if (state & platform::media::LoadStatePlayable) {
        tellView([](auto& view) { view.setPlayerSpinnerRunning(false); });
        if (!m_hasAutoFullscreened && YCSettings::autoFullscreen()) {
            m_hasAutoFullscreened = true;
            m_player->setFullscreen(true, true);
        }
    } else if (state & platform::media::LoadStateStalled) {
        tellView([](auto& view) { view.setPlayerSpinnerRunning(true); });
    }
}

void YCVideoDetailPlayback::didFinishPlaying(const platform::Notification& notification)
{
    const auto error = notification.userInfo.find("error");
    // With an error the failed player either stays over the picture with its position saved, or is
    // removed and the alert shown; without one the finished item advances through next().
    if (error != notification.userInfo.end()) {
        const std::string* text = error->second.asString();
        const std::string message = text ? *text : std::string {};
        bool overPicture = false;
        tellView([&](auto& view) { overPicture = view.showsPlaybackErrorsOverPicture(); });
        if (overPicture && m_player) {
            savePosition(*m_player, m_playerVideo);
            tellView([](auto& view) { view.setPlayerSpinnerRunning(false); });
            return;
        }
        removeMoviePlayerController();
        showAlert("Error_Playback_Failed", message);
        return;
    }
    next();
}

void YCVideoDetailPlayback::stopLoading()
{
    tellView([](auto& view) {
        view.setPlayButtonVisible(true);
        view.setFetchSpinnerVisible(false);
        view.setToolbarAlpha(1.0);
        view.setToolbarInPlayerArea(true);
    });
}

void YCVideoDetailPlayback::removeMoviePlayerController()
{
    if (!m_player)
        return;
    // Released first so the notifications of the teardown find no player here.
    const auto player = std::move(m_player);
    m_player.reset();
    const auto played = std::exchange(m_playerVideo, std::nullopt);
    // Fullscreen is left before the position is saved and before the view removes the player.
    if (player->isFullscreen())
        player->setFullscreen(false, true);
    // Saved before stop(), which clears the opened-media flag that savePosition requires.
    savePosition(*player, played);
    tellView([&](auto& view) {
        view.removePlayer(player);
        view.setPlayerSpinnerRunning(false);
    });
    stopLoading();
    platform::media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(platform::media::NowPlayingInfo {});
    platform::media::NowPlayingInfoCenter::defaultCenter().setPlayer({});
    platform::media::NowPlayingInfoCenter::defaultCenter().setPlaybackState(platform::media::NowPlayingState::Stopped);
    // With the tokens gone, the Stopped post from stop() below reaches no handler of this object.
    m_playerTokens.clear();
    // The next player may enter fullscreen automatically again.
    m_hasAutoFullscreened = false;
    player->stop();
}

void YCVideoDetailPlayback::savePosition(const YCMoviePlayerController& player, const std::optional<FeedVideoFields>& played)
{
    // A player that never opened its media knows no position (it reads 0): the stored one
    // stays, which is also where that player would have started.
    if (!played || !m_history || !player.hasOpenedMedia())
        return;
    // E.g. duration 600 s: stopping at 590 s (at or past 588) stores 0, stopping at 500 s stores
    // 500.
    const double t = player.currentPlaybackTime();
    const double d = player.duration();
    // Within the last 2 % the next start is from the beginning; media of unknown length
    // keeps its position.
    m_history->updatePosition(d > 0.0 && t >= d * 0.98 ? 0.0 : t, *played);
}

void YCVideoDetailPlayback::retryPlayback()
{
    // Without a chosen quality the whole fetch restarts; otherwise the same record plays again.
    if (!m_currentQualityInfo) {
        tryToPlay();
        return;
    }
    // Copied because playWithVideoInfo assigns m_currentQualityInfo from its argument.
    const auto record = *m_currentQualityInfo;
    playWithVideoInfo(record);
}

std::vector<std::string> YCVideoDetailPlayback::qualitySelections() const
{
    std::vector<std::string> titles;
    // Titles keep m_qualities order, so an index into this list is valid for
    // switchToQualityAtIndex.
    for (const auto& record : m_qualities)
        titles.push_back(textOf(record, "title"));
    return titles;
}

std::optional<std::string> YCVideoDetailPlayback::currentQuality() const
{
    if (!m_currentQualityInfo)
        return std::nullopt;
    return textOf(*m_currentQualityInfo, "title");
}

void YCVideoDetailPlayback::switchToQualityAtIndex(int index)
{
    // Out-of-range indexes and the quality already playing are ignored.
    if (index < 0 || index >= static_cast<int>(m_qualities.size()))
        return;
    const auto& record = m_qualities[static_cast<std::size_t>(index)];
    if (m_currentQualityInfo && *m_currentQualityInfo == record)
        return;
    playWithVideoInfo(record);
}

void YCVideoDetailPlayback::playOrPause()
{
    // Any state but Playing, including no player, leads to play(), which does nothing without a
    // player.
    if (m_player && m_player->playbackState() == YCMoviePlayerController::Playing)
        pause();
    else
        play();
}

void YCVideoDetailPlayback::play()
{
    if (m_player)
        m_player->play();
}

void YCVideoDetailPlayback::pause()
{
    if (m_player)
        m_player->pause();
}

void YCVideoDetailPlayback::leaveFullscreen()
{
    if (m_player)
        m_player->setFullscreen(false, true);
}

void YCVideoDetailPlayback::next()
{
    if (playlistMode()) {
        const int i = m_selectedRow.value_or(0);
        const int n = static_cast<int>(m_entries.size());
        // At the last row without repeat, or with no entries, the player is removed; otherwise the
        // next row plays, wrapping with repeat, e.g. row 4 of 5 goes to row 0.
        if (n == 0 || (i >= n - 1 && !m_repeatMode)) {
            removeMoviePlayerController();
            return;
        }
        // Fullscreen is read before leaving it, so the next video can enter fullscreen again.
        m_shouldSetFullscreenOnNextVideo = m_player && m_player->isFullscreen();
        leaveFullscreen();
        playVideoAtIndex((i + 1) % n);
        return;
    }
    if (!m_player)
        return;
    // Single video: without repeat it rewinds and leaves fullscreen; with repeat it rewinds and
    // plays again.
    if (!m_repeatMode) {
        m_player->setCurrentPlaybackTime(0.0);
        leaveFullscreen();
    } else {
        m_player->setCurrentPlaybackTime(0.0);
        m_player->play();
    }
}

void YCVideoDetailPlayback::prev()
{
    const double now = m_player ? m_player->currentPlaybackTime() : 0.0;
    // Past 10 s, or for a single video, the current video is rewound instead of changing rows.
    if (now > 10.0 || !playlistMode()) {
        if (m_player)
            m_player->setCurrentPlaybackTime(0.0);
        return;
    }
    const int i = m_selectedRow.value_or(0);
    const int n = static_cast<int>(m_entries.size());
    if (n > 0 && (i > 0 || m_repeatMode)) {
        // The previous row wraps only with repeat, e.g. row 0 of 5 goes to row 4; the switch waits
        // half a second while fullscreen is left.
        const int target = (i + n - 1) % n;
        after(0.5, [target](YCVideoDetailPlayback& me) { me.playVideoAtIndex(target); });
        m_shouldSetFullscreenOnNextVideo = m_player && m_player->isFullscreen();
        leaveFullscreen();
    } else if (m_player) {
        m_player->setCurrentPlaybackTime(0.0);
    }
}

void YCVideoDetailPlayback::didTapOnRepeat() { setRepeatMode(!m_repeatMode); }

void YCVideoDetailPlayback::setRepeatMode(bool on)
{
    m_repeatMode = on;
    tellView([on](auto& view) { view.repeatModeDidChange(on); });
}

} // namespace kinora
