#pragma once

#include "platform/foundation/Timer.h"
#include "platform/gdata/Entry.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Key.h"
#include "platform/ui/MoviePlayerViewDelegate.h"
#include "playback/YCPlayback.h"
#include "playback/YCVideoDetailPlayback.h"
#include "playback/YCWebFallbackPage.h"
#include "service/YCYoutubeServiceDelegate.h"
#include "ui/browse/KNVideoDetailRequest.h"
#include "ui/browse/YCPlaylistDelegate.h"
#include "ui/browse/YCPlaylistPickerDelegate.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/chrome/YCContentLoading.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class ActionSheet;
class ActivityIndicatorView;
class BarButtonItem;
class Button;
class ImageView;
class Label;
class MoviePlayerView;
class SegmentedControl;
class Window;
}

namespace kinora {

class YCBaseListViewController;
class YCVideoInfoViewController;
class YCYoutubeService;

// Posted after the video was added to a feed (object: the screen).
inline constexpr const char* KNVideoDetailViewControllerVideoAdded = "KNVideoDetailViewControllerVideoAdded";

// The screen of one online video, or of a remote playlist played entry by entry: the
// player area (thumbnail, play button, the player and its toolbar of add, share, like,
// dislike, repeat and quality), a segment bar over the pages (information, comments,
// more from the author, related, the playlist's entries) and the download button.
// Opened with an entry, a playlist, or a history record or an ID whose entry it fetches
// first. The play logic is YCVideoDetailPlayback's; this screen shows what it asks.
// KNVideoDetailViewController picks the pages; its tablet and phone subclasses lay the
// screen out. Main thread only.
class YCVideoDetailViewController : public YCAdsDisplayViewController,
                                    public YCVideoDetailPlaybackView,
                                    public YCPlayback,
                                    public platform::ui::ActionSheetDelegate,
                                    public YCYoutubeServiceDelegate,
                                    public YCContentLoading,
                                    public YCPlaylistDelegate,
                                    public YCPlaylistPickerDelegate,
                                    public platform::ui::MoviePlayerViewDelegate {
public:
    static constexpr int kTagRate = 100001;
    static constexpr int kTagAdd = 100002;
    static constexpr int kTagFetchVideo = 100003;
    static constexpr int kSheetAddTo = 10002;
    static constexpr int kSheetQuality = 10003;
    static constexpr int kSheetDownload = 10004;

    YCVideoDetailViewController();
    ~YCVideoDetailViewController() override;

    // Inputs, set before the screen loads.
    void setVideo(std::shared_ptr<const platform::gdata::Entry>);
    const std::shared_ptr<const platform::gdata::Entry>& video() const { return m_video; }
    void setVideoID(std::string id) { m_videoID = std::move(id); }
    const std::string& videoID() const { return m_videoID; }
    // Its title shows while the entry of its videoID is fetched.
    void setHistoryVideo(std::shared_ptr<const KNHistoryVideo> history) { m_historyVideo = std::move(history); }
    // Playlist mode: the playlist's entries play one after the other from the start index.
    void setPlaylist(std::shared_ptr<const platform::gdata::Entry>);
    const std::shared_ptr<const platform::gdata::Entry>& playlist() const { return m_playlist; }
    bool playlistMode() const { return m_playlist != nullptr; }
    void setPlaylistStartIndex(int);
    void setAutoPlay(bool);
    void setAuthRequired(bool v) { m_authRequired = v; }
    bool authRequired() const { return m_authRequired; }
    // Every input at once.
    void setRequest(const KNVideoDetailRequest&);

    YCVideoDetailPlayback& playback() const { return *m_playback; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    // Full screen (F, a double-click on the picture, the controls' button; Escape leaves):
    // the player's full screen, shown as the window covering the display with the picture
    // alone in it.
    void toggleFullscreen();
    void movieFullscreenDidChange(bool) override;
    // The player's keys (see MoviePlayerView::handleKey) and F and Escape; none while text
    // is being edited.
    bool handleKey(platform::ui::Key, unsigned modifiers);

    // Handlers.
    void didTapOnPlay(platform::ui::Control&);
    void didTapOnRepeat(platform::ui::Control&);
    void didTapOnQualiry(platform::ui::Control&);
    void didTapOnAdd(platform::ui::Control&);
    void didTapOnShare(platform::ui::Control&);
    void didTapOnLike(platform::ui::Control&);
    void didTapOnDislike(platform::ui::Control&);
    virtual void didTapOnCache();
    void onSegmentControlValueChanged(platform::ui::Control&);
    // The first touch on the segment bar (the phone raises its pages once on a short screen).
    virtual void onSegementControlTouchDown(platform::ui::Control&) {}
    // Closes the playlist picker.
    void didTapOnDoneInPickerView();
    void setTabBarIndex(int);
    int tabBarIndex() const;

    // Downloads.
    void showCacheButton() override;
    void tryToDownload(const std::optional<platform::Dictionary>&) override;
    void download(const std::optional<platform::Dictionary>&);
    void showActionSheetForDownload();
    // The Cache button tells how this video's download goes: "Queued", a percentage,
    // "Paused", "Downloaded" or failed; it is sampled every second while one goes on.
    void updateCacheButton();
    // When the video is in the store already, says so (downloaded or queued) and answers
    // true; autoDownloadQuiet keeps a queued video silent while automatic caching is on.
    bool tellAboutStoredDownload(bool autoDownloadQuiet);

    // YCPlayback
    void playOrPause() override { m_playback->playOrPause(); }
    void play() override { m_playback->play(); }
    void pause() override { m_playback->pause(); }
    void next() override { m_playback->next(); }
    void prev() override { m_playback->prev(); }

    // YCVideoDetailPlaybackView
    void setPlayButtonVisible(bool) override;
    void setFetchSpinnerVisible(bool) override;
    void setNavigationBarSpinnerVisible(bool) override;
    void setPlayerSpinnerRunning(bool) override;
    void setToolbarAlpha(double) override;
    void setToolbarInPlayerArea(bool) override;
    void placePlayer(const std::shared_ptr<YCMoviePlayerController>&) override;
    void removePlayer(const std::shared_ptr<YCMoviePlayerController>&) override;
    void repeatModeDidChange(bool) override;
    void setLoadingMaskText(const std::optional<std::string>&) override;
    void selectPlaylistRow(int) override;
    void loadNextPlaylistPage() override;
    void becameActivePlayer() override;
    void loadWebPage(const std::string& url) override;
    void stopWebPage() override;
    bool showsPlaybackErrorsOverPicture() const override { return true; }

    // MoviePlayerViewDelegate
    void moviePlayerViewDidTapFullscreen(platform::ui::MoviePlayerView&) override { toggleFullscreen(); }
    bool moviePlayerViewDidTapRetry(platform::ui::MoviePlayerView&) override;

    // ActionSheetDelegate
    void clickedButtonAtIndex(platform::ui::ActionSheet&, int buttonIndex) override;
    // YCYoutubeServiceDelegate
    void serviceDidLoadFeed(YCYoutubeService&, const FetchedObject&, const std::optional<platform::Error>&) override;
    // YCPlaylistDelegate: the playlist page's pages and taps.
    void playlistDidFinishLoading(YCBaseListViewController&) override;
    void playlistDidSelectVideoAtIndex(YCBaseListViewController&, int index, bool accessory) override;
    // YCPlaylistPickerDelegate: the playlist to add the video to.
    void didPickObject(const std::shared_ptr<const platform::gdata::Entry>&, int index) override;

    // While the entry of an ID is being fetched.
    bool isLoadingContent() const override { return m_fetchingVideo; }

    // For tests and snapshots.
    std::shared_ptr<platform::ui::View> moviePlayerContainer() const { return m_moviePlayerContainer; }
    std::shared_ptr<platform::ui::View> tabViewContainer() const { return m_tabViewContainer; }
    std::shared_ptr<platform::ui::SegmentedControl> innerTabBar() const { return m_innerTabBar; }
    std::shared_ptr<platform::ui::Button> playButton() const { return m_playButton; }
    std::shared_ptr<platform::ui::Label> loadingMaskView() const { return m_loadingMaskView; }
    std::shared_ptr<platform::ui::View> buttonsToolBar() const { return m_buttonsToolBar; }
    // The picture with its controls while a player exists.
    std::shared_ptr<platform::ui::MoviePlayerView> playerView() const { return m_playerView; }
    std::shared_ptr<platform::ui::ActionSheet> actionSheet() const { return m_actionSheet; }
    std::shared_ptr<platform::ui::ActionSheet> downloadActionSheet() const { return m_downloadActionSheet; }
    std::shared_ptr<platform::ui::BarButtonItem> cacheButton() const { return m_cacheButton; }
    std::shared_ptr<platform::ui::Button> likeButton() const { return m_likeButton; }
    std::shared_ptr<platform::ui::Button> dislikeButton() const { return m_dislikeButton; }
    std::shared_ptr<platform::ui::ImageView> imageView() const { return m_imageView; }
    std::shared_ptr<platform::ui::ActivityIndicatorView> spinner() const { return m_spinner; }
    const std::vector<std::string>& pageTitles() const { return m_pageTitles; }
    std::shared_ptr<YCVideoInfoViewController> infoViewController() const { return m_infoViewController; }
    std::shared_ptr<YCBaseListViewController> commentsViewController() const { return m_commentsViewController; }
    std::shared_ptr<YCBaseListViewController> relatedVideosViewController() const { return m_relatedVideosViewController; }
    std::shared_ptr<YCBaseListViewController> playlistViewVideosController() const { return m_playlistViewVideosController; }
    // The navigation controller of the playlist picker while it is presented.
    std::shared_ptr<platform::ui::ViewController> playlistPicker() const { return m_playlistPicker; }
    const std::vector<std::shared_ptr<platform::ui::ViewController>>& pages() const { return m_pages; }
    std::shared_ptr<YCVideoInfoViewController> sideInfoViewController() const { return m_iPadInfoViewController; }

protected:
    // Makes every page this screen can show, then lets arrangePages pick.
    virtual void initInnerTabController();
    // Which of the made pages appear (m_pages) under which titles (m_pageTitles); returns
    // the page shown first. Here: all of them, the first first.
    virtual int arrangePages();
    // Lays the screen out for the container's size; here the player over the pages.
    virtual void layoutForSize(platform::ui::Size);
    // Places the player area, the segment bar and the pages, and what lies in the player.
    void applyLayout(platform::ui::Size, platform::ui::Rect player, platform::ui::Rect segments, platform::ui::Rect pages, bool pagesShown);
    void showPage(int index);

    std::shared_ptr<const platform::gdata::Entry> m_video;
    std::shared_ptr<const KNHistoryVideo> m_historyVideo;
    std::string m_videoID;
    std::shared_ptr<const platform::gdata::Entry> m_playlist;
    int m_playlistStartIndex { 0 };
    bool m_authRequired { false };
    std::shared_ptr<YCVideoDetailPlayback> m_playback;

    std::shared_ptr<platform::ui::View> m_moviePlayerContainer;
    std::shared_ptr<platform::ui::ImageView> m_imageView;
    std::shared_ptr<platform::ui::Button> m_playButton;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_spinner;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_playerSpinner;
    std::shared_ptr<platform::ui::View> m_buttonsToolBar;
    std::shared_ptr<platform::ui::Button> m_addButton, m_shareButton, m_likeButton, m_dislikeButton, m_repeatButton, m_qualityButton;
    std::shared_ptr<platform::ui::Label> m_loadingMaskView;
    std::shared_ptr<platform::ui::SegmentedControl> m_innerTabBar;
    std::shared_ptr<platform::ui::View> m_tabViewContainer;
    std::shared_ptr<platform::ui::MoviePlayerView> m_playerView;
    std::shared_ptr<platform::ui::BarButtonItem> m_cacheButton;
    platform::Timer m_downloadProgressTimer;
    std::shared_ptr<platform::ui::ActionSheet> m_actionSheet;
    std::shared_ptr<platform::ui::ActionSheet> m_downloadActionSheet;

    std::shared_ptr<YCVideoInfoViewController> m_infoViewController;
    std::shared_ptr<YCVideoInfoViewController> m_iPadInfoViewController;
    std::shared_ptr<YCBaseListViewController> m_commentsViewController;
    std::shared_ptr<YCBaseListViewController> m_moreFromVideoViewController;
    std::shared_ptr<YCBaseListViewController> m_relatedVideosViewController;
    std::shared_ptr<YCBaseListViewController> m_playlistViewVideosController;
    std::shared_ptr<platform::ui::ViewController> m_playlistPicker;
    std::vector<std::shared_ptr<platform::ui::ViewController>> m_pages;
    std::vector<std::string> m_pageTitles;
    int m_currentPage { -1 };
    bool m_fetchingVideo { false };
    // The window the picture went full screen in, while it is.
    platform::ui::Window* m_fullscreenWindow { nullptr };
    std::shared_ptr<YCYoutubeService> m_service;

private:
    void fetchVideo();
    void videoArrived();
    // The pages follow the playlist entry at that row.
    void playlistEntryWasSelected(int index);
    void showPlaylistPicker();
    // Shows a sheet from its button on a tablet, from the tab bar on a phone.
    void showSheet(const std::shared_ptr<platform::ui::ActionSheet>&, const std::function<void()>& fromButton);
    void addVideoToURL(const std::string& url);
    void rate(bool like);
    YCWebFallbackPage m_webPage;
};

} // namespace kinora
