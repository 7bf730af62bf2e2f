/*
 * Shows one video or one playlist. The top area holds the thumbnail, play button, spinners and a
 * toolbar (add, share, like, dislike, repeat, quality); below it, a segmented bar switches between
 * child pages, and a loading mask covers everything while data is missing. Play decisions live in
 * a YCVideoDetailPlayback object, which calls back through the view methods here (play button,
 * spinners, placing and removing the player, mask text, playlist rows). Before the view loads,
 * setters store their values in a playback object that has no view; viewDidLoad swaps in one that
 * talks to this screen. Network requests go through m_service, tagged by kind, and are answered in
 * serviceDidLoadFeed. Downloads use the Cache bar button, whose title is refreshed every second
 * while a download goes on.
 */
#include "playback/screens/YCVideoDetailViewController.h"

#include "cache/KNVideo.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCVideoDownloadService.h"
#include "core/Localized.h"
#include "core/MovieFullscreen.h"
#include "core/ServiceEndpoints.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MoviePlayerView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "playback/YCActivePlayer.h"
#include "playback/screens/YCVideoInfoViewController.h"
#include "service/FeedAddresses.h"
#include "service/FeedVideoConversion.h"
#include "service/YCAccountLoginRequiredAlertView.h"
#include "service/YCFeedStringGenerator.h"
#include "service/YCYoutubeService.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YCBaseTableFactory.h"
#include "ui/browse/YCCommentListDelegate.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"
#include "ui/chrome/YZShareService.h"

namespace kinora {

using namespace platform::ui;

namespace {

// Shows a one-button alert with a localized title and the message as given. It has no delegate, so
// dismissing it triggers nothing.
void alert(const std::string& titleKey, const std::string& message)
{
    std::make_shared<AlertView>(localized(titleKey), message, std::weak_ptr<AlertViewDelegate> {}, localized("OK"))->show();
}

std::shared_ptr<Button> toolbarButton(const char* identifier, const std::string& title)
{
    // The 60×36 frame is only a starting size; applyLayout later spreads all toolbar buttons
    // evenly across the player width.
    auto button = std::make_shared<Button>(Rect { 0, 0, 60, 36 });
    button->setAccessibilityIdentifier(identifier);
    button->setTitle(title);
    button->setTitleColor(Color::rgba(1, 1, 1));
    button->setTitleColor(YCPalette::toolBarButtonHightlightedColor(), ControlStateHighlighted);
    return button;
}

} // namespace

YCVideoDetailViewController::YCVideoDetailViewController()
{
    const auto& services = StoreServices::shared();
    // This playback object has no view, so setters called before the view loads (setRequest,
    // setVideo, setPlaylist) have somewhere to store their values until viewDidLoad replaces it.
    m_playback = YCVideoDetailPlayback::make(services.cache, services.history, {});
}

YCVideoDetailViewController::~YCVideoDetailViewController()
{
    // Saves the position of a player that is still there.
    m_playback.reset();
}

void YCVideoDetailViewController::setVideo(std::shared_ptr<const platform::gdata::Entry> video)
{
    m_video = std::move(video);
    // A null entry clears the video held by the playback object. The title changes only when a
    // video is given.
    m_playback->setVideo(m_video ? feedVideoFieldsOfVideo(*m_video) : std::nullopt);
    if (m_video)
        setTitle(YCFeedStringGenerator::titleOfVideo(*m_video));
}

void YCVideoDetailViewController::setAutoPlay(bool autoPlay) { m_playback->setAutoPlay(autoPlay); }

void YCVideoDetailViewController::setPlaylist(std::shared_ptr<const platform::gdata::Entry> playlist)
{
    // Uses the start index already stored, which is why setRequest sets the start index before the
    // playlist.
    m_playlist = std::move(playlist);
    if (m_playlist) {
        m_playback->setPlaylist(m_playlist->title(), m_playlistStartIndex);
        setTitle(m_playlist->title());
    }
}

void YCVideoDetailViewController::setPlaylistStartIndex(int index)
{
    // Negative indexes clamp to 0 (for example, -3 becomes 0). When a playlist is already set, the
    // playback object is told again so it uses the new index.
    m_playlistStartIndex = std::max(0, index);
    if (m_playlist)
        m_playback->setPlaylist(m_playlist->title(), m_playlistStartIndex);
}

// The order matters: the start index must be in place before setPlaylist passes it on. Each field
// is applied even when empty, so a request also clears what an earlier one set.
void YCVideoDetailViewController::setRequest(const KNVideoDetailRequest& request)
{
    setVideo(request.video);
    setHistoryVideo(request.historyVideo);
    setVideoID(request.videoID);
    setPlaylistStartIndex(request.playlistStartIndex);
    setPlaylist(request.playlist);
    setAutoPlay(request.autoPlay);
    setAuthRequired(request.authRequired);
}

void YCVideoDetailViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    // shared_from_this requires this screen to be owned by a shared_ptr by the time its view
    // loads.
    const auto me = std::static_pointer_cast<YCVideoDetailViewController>(shared_from_this());
    // The play logic talks to this screen from now on.
    {
        const auto& services = StoreServices::shared();
        // The replacement playback object gets this screen as its view. It carries over the
        // playlist, or the video when there is no playlist, and the auto-play flag from the object
        // made in the constructor.
        auto playback = YCVideoDetailPlayback::make(services.cache, services.history, std::static_pointer_cast<YCVideoDetailPlaybackView>(me));
        if (m_playlist)
            playback->setPlaylist(m_playlist->title(), m_playlistStartIndex);
        else
            playback->setVideo(m_playback->video());
        playback->setAutoPlay(m_playback->autoPlay());
        m_playback = playback;
    }
    auto container = this->container();
    container->setBackgroundColor(YCPalette::whiteColor());

    m_moviePlayerContainer = std::make_shared<View>();
    m_moviePlayerContainer->setBackgroundColor(Color::rgba(0, 0, 0));
    m_moviePlayerContainer->setClipsToBounds(true);
    m_moviePlayerContainer->setAccessibilityIdentifier("MoviePlayerContainer");
    m_imageView = std::make_shared<ImageView>();
    m_imageView->setContentMode(ContentMode::ScaleAspectFit);
    m_imageView->setAccessibilityIdentifier("VideoThumbnail");
    m_playButton = std::make_shared<Button>(Rect { 0, 0, 72, 72 });
    m_playButton->setImage(Image::imageNamed("av_play"));
    m_playButton->setAccessibilityIdentifier("PlayButton");
    m_playButton->addTarget(me, &YCVideoDetailViewController::didTapOnPlay, ControlEventTouchUpInside);
    m_spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    m_playerSpinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    // Stays hidden until the playback object asks for it through setPlayerSpinnerRunning.
    m_playerSpinner->setHidden(true);

    m_buttonsToolBar = std::make_shared<View>();
    m_buttonsToolBar->setBackgroundColor(Color::rgba(0, 0, 0, 0.45));
    m_buttonsToolBar->setAccessibilityIdentifier("ButtonsToolBar");
    m_addButton = toolbarButton("AddButton", "+");
    m_shareButton = toolbarButton("ShareButton", localized("Share"));
    m_likeButton = toolbarButton("LikeButton", "\u25B2");
    m_dislikeButton = toolbarButton("DislikeButton", "\u25BC");
    m_repeatButton = toolbarButton("RepeatButton", "");
    m_repeatButton->setImage(Image::imageNamed("repeat"));
    m_qualityButton = toolbarButton("QualityButton", localized("Quality"));
    m_addButton->addTarget(me, &YCVideoDetailViewController::didTapOnAdd, ControlEventTouchUpInside);
    m_shareButton->addTarget(me, &YCVideoDetailViewController::didTapOnShare, ControlEventTouchUpInside);
    m_likeButton->addTarget(me, &YCVideoDetailViewController::didTapOnLike, ControlEventTouchUpInside);
    m_dislikeButton->addTarget(me, &YCVideoDetailViewController::didTapOnDislike, ControlEventTouchUpInside);
    m_repeatButton->addTarget(me, &YCVideoDetailViewController::didTapOnRepeat, ControlEventTouchUpInside);
    m_qualityButton->addTarget(me, &YCVideoDetailViewController::didTapOnQualiry, ControlEventTouchUpInside);
    // The toolbar's subviews keep this order, and applyLayout relies on it to place the buttons
    // left to right.
    for (const auto& button : { m_addButton, m_shareButton, m_likeButton, m_dislikeButton, m_repeatButton, m_qualityButton })
        m_buttonsToolBar->addSubview(button);

    // The player spinner is added last, so it sits above the thumbnail, play button and toolbar;
    // later insertions call bringSubviewToFront to keep it there.
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>> { m_imageView, m_playButton, m_spinner, m_buttonsToolBar, m_playerSpinner })
        m_moviePlayerContainer->addSubview(v);
    // The recognizer holds only a weak pointer, so it does not keep the screen alive; a double tap
    // after the screen is gone does nothing.
    auto doubleTap = std::make_shared<TapGestureRecognizer>([weak = std::weak_ptr(me)](GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->toggleFullscreen();
    });
    doubleTap->setNumberOfTapsRequired(2);
    m_moviePlayerContainer->addGestureRecognizer(doubleTap);

    m_innerTabBar = std::make_shared<SegmentedControl>();
    m_innerTabBar->setAccessibilityIdentifier("InnerTabBar");
    m_innerTabBar->addTarget(me, &YCVideoDetailViewController::onSegmentControlValueChanged, ControlEventValueChanged);
    m_innerTabBar->addTarget(me, &YCVideoDetailViewController::onSegementControlTouchDown, ControlEventTouchDown);
    m_tabViewContainer = std::make_shared<View>();
    m_tabViewContainer->setAccessibilityIdentifier("TabViewContainer");
    m_loadingMaskView = std::make_shared<Label>();
    m_loadingMaskView->setText(localized("Loading..."));
    m_loadingMaskView->setTextAlignment(TextAlignment::Center);
    m_loadingMaskView->setBackgroundColor(YCPalette::whiteColor());
    m_loadingMaskView->setTextColor(YCPalette::darkTextColor());
    m_loadingMaskView->setAccessibilityIdentifier("LoadingMask");
    m_loadingMaskView->setHidden(true);
    container->addSubview(m_moviePlayerContainer);
    container->addSubview(m_innerTabBar);
    container->addSubview(m_tabViewContainer);
    container->addSubview(m_loadingMaskView);

    // Made here but not shown; showCacheButton puts it in the navigation bar once the playback
    // object asks for it.
    m_cacheButton = std::make_shared<BarButtonItem>(localized("Cache"), BarButtonItemStyle::Bordered, [weak = std::weak_ptr(me)](BarButtonItem&) {
        if (auto screen = weak.lock())
            screen->didTapOnCache();
    });

    // A playlist's title wins. A history video titles the screen only until the real entry arrives
    // and setVideo retitles it.
    if (m_playlist)
        setTitle(m_playlist->title());
    else if (m_historyVideo && !m_video)
        setTitle(m_historyVideo->title());
    // With a video or playlist at hand, the pages are built at once; otherwise the entry is
    // fetched first, and videoArrived runs from serviceDidLoadFeed.
    if (m_video || m_playlist)
        videoArrived();
    else
        fetchVideo();
}

void YCVideoDetailViewController::videoArrived()
{
    if (m_playlist) {
        // Stays until the start entry is selected (or says the playlist is empty).
        m_loadingMaskView->setHidden(false);
        YZAsyncImageLoadQueue::loadImageView(m_imageView, YCFeedStringGenerator::thumbnailUrlOfPlaylist(*m_playlist), nullptr);
    } else {
        setTitle(YCFeedStringGenerator::titleOfVideo(*m_video));
        m_loadingMaskView->setHidden(true);
        const auto url = YCFeedStringGenerator::thumbnailLargestUrlOfVideo(*m_video);
        YZAsyncImageLoadQueue::loadImageView(m_imageView, url.value_or(""), nullptr);
    }
    // Pages are built only once; a later call (for example, after a fetch) only refreshes the
    // thumbnail, title and layout.
    if (m_pages.empty())
        initInnerTabController();
    view()->setNeedsLayout();
}

void YCVideoDetailViewController::fetchVideo()
{
    m_loadingMaskView->setHidden(false);
    // Replaces any earlier service in m_service; the tag tells serviceDidLoadFeed that this reply
    // carries the video.
    m_service = YCYoutubeService::create(std::static_pointer_cast<YCVideoDetailViewController>(shared_from_this()));
    m_service->setTag(kTagFetchVideo);
    m_fetchingVideo = true;
    // A history video's ID takes precedence over a plain video ID.
    m_service->fetchSingleVideo(m_historyVideo ? m_historyVideo->videoID() : m_videoID);
}

void YCVideoDetailViewController::serviceDidLoadFeed(YCYoutubeService& service, const FetchedObject& object, const std::optional<platform::Error>& error)
{
    switch (service.tag()) {
    case kTagFetchVideo: {
        m_fetchingVideo = false;
        const auto* entry = std::get_if<std::shared_ptr<const platform::gdata::Entry>>(&object);
        // An error, a reply of another kind, or a null entry leaves the mask showing the failure
        // text, and no pages are built.
        if (error || !entry || !*entry) {
            m_loadingMaskView->setText(localized("Unable_Fetch_Video_Info"));
            m_loadingMaskView->setHidden(false);
            return;
        }
        // The flag is read before the new video is handed to the playback object and used after
        // videoArrived, so a fetched video plays only if auto-play was asked for.
        const bool autoPlay = m_playback->autoPlay();
        setVideo(*entry);
        videoArrived();
        if (autoPlay)
            m_playback->tryToPlay();
        break;
    }
    // On success, the notification goes out with this screen as its sender before the confirmation
    // alert appears. Replies with other tags, such as ratings, fall to the default case and change
    // nothing.
    case kTagAdd:
        if (error) {
            alert("Failed_To_Add_Video", error->localizedDescription());
            return;
        }
        platform::NotificationCenter::defaultCenter().post(KNVideoDetailViewControllerVideoAdded, this);
        alert("Video_Added", "");
        break;
    default:
        break;
    }
}

void YCVideoDetailViewController::initInnerTabController()
{
    const auto me = std::static_pointer_cast<YCVideoDetailViewController>(shared_from_this());
    // In playlist mode the pages follow the selected entry; there is none yet.
    const auto video = m_playlist ? nullptr : m_video;
    m_infoViewController = std::make_shared<YCVideoInfoViewController>();
    m_infoViewController->setVideo(video);
    m_commentsViewController = YCBaseTableFactory::commentListViewControllerOfVideo(video, me);
    m_commentsViewController->setAuthRequired(m_authRequired);
    if (video) {
        m_moreFromVideoViewController = YCBaseTableFactory::videoListViewControllerWithURL(
            FeedAddresses::userFeed(YCFeedStringGenerator::authorIdOfVideo(*video), "uploads"), false, me);
        m_moreFromVideoViewController->setAuthRequired(m_authRequired);
        m_relatedVideosViewController = YCBaseTableFactory::videoListViewControllerWithURL(
            FeedAddresses::relatedVideos(YCFeedStringGenerator::videoIdOfVideo(*video).value_or("")), false, me);
        m_relatedVideosViewController->setAuthRequired(m_authRequired);
    }
    if (m_playlist) {
        m_playlistViewVideosController = YCBaseTableFactory::videoListViewControllerWithURL(m_playlist->contentSource(), false, me);
        m_playlistViewVideosController->setDisablePullToRefresh(true);
        m_playlistViewVideosController->setPageSize(50);
        m_playlistViewVideosController->setAuthRequired(m_authRequired);
        m_playlistViewVideosController->setPlaylistDelegate(std::static_pointer_cast<YCPlaylistDelegate>(me));
    }
    // With a single video there are four segments (Info, Comments, More, Suggestions); with a
    // playlist there are three (Info, Comments, Playlists).
    const int first = arrangePages();
    for (std::size_t i = 0; i < m_pageTitles.size(); ++i)
        m_innerTabBar->insertSegmentWithTitle(m_pageTitles[i], static_cast<int>(i));
    for (const auto& page : m_pages)
        addChildViewController(page);
    // Selecting the segment and showing its page together keeps the bar and the content in step.
    setTabBarIndex(first);
}

int YCVideoDetailViewController::arrangePages()
{
    m_pages.clear();
    m_pageTitles.clear();
    // The fixed order here decides segment order. Pages that were not made are skipped, and only
    // the made ones get titles, so titles and pages stay index-aligned.
    const std::pair<std::shared_ptr<platform::ui::ViewController>, const char*> made[] = {
        { m_infoViewController, "Info" },
        { m_commentsViewController, "Comments" },
        { m_moreFromVideoViewController, "More" },
        { m_playlistViewVideosController, "Playlists" },
        { m_relatedVideosViewController, "Suggestions" },
    };
    for (const auto& [page, title] : made) {
        if (!page)
            continue;
        m_pages.push_back(page);
        m_pageTitles.push_back(localized(title));
    }
    // The first page, Info, is always the one selected at start.
    return 0;
}

void YCVideoDetailViewController::showPage(int index)
{
    // Out-of-range indexes and the page already shown are ignored, so selecting the current
    // segment again does not rebuild it.
    if (index < 0 || index >= static_cast<int>(m_pages.size()) || index == m_currentPage)
        return;
    // Pages come and go while the screen is on screen: they are told so themselves.
    const bool visible = isVisible();
    // m_currentPage is negative until the first page is shown, and then there is no old page to
    // remove.
    if (m_currentPage >= 0) {
        auto old = m_pages[static_cast<std::size_t>(m_currentPage)];
        if (visible)
            old->beginAppearanceTransition(false, false);
        old->view()->removeFromSuperview();
        if (visible)
            old->endAppearanceTransition();
    }
    m_currentPage = index;
    auto page = m_pages[static_cast<std::size_t>(index)];
    // The page fills the container and resizes with it; applyLayout also sets its frame on each
    // layout pass.
    page->view()->setFrame(m_tabViewContainer->bounds());
    page->view()->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    if (visible)
        page->beginAppearanceTransition(true, false);
    m_tabViewContainer->addSubview(page->view());
    if (visible)
        page->endAppearanceTransition();
}

void YCVideoDetailViewController::setTabBarIndex(int index)
{
    m_innerTabBar->setSelectedSegmentIndex(index);
    showPage(index);
}

int YCVideoDetailViewController::tabBarIndex() const { return m_currentPage; }

void YCVideoDetailViewController::onSegmentControlValueChanged(Control&) { showPage(m_innerTabBar->selectedSegmentIndex()); }

void YCVideoDetailViewController::viewWillAppear(bool animated)
{
    YCAdsDisplayViewController::viewWillAppear(animated);
    // While this screen shows, a phone may turn (its landscape is the player alone).
    MovieFullscreen::set(true);
    if (m_playlist) {
        // A playlist keeps its mask until the list has at least one result; a single video hides
        // it as soon as the video is known.
        const bool loaded = m_playlistViewVideosController && m_playlistViewVideosController->results() && !m_playlistViewVideosController->results()->empty();
        m_loadingMaskView->setHidden(loaded);
    } else {
        m_loadingMaskView->setHidden(m_video != nullptr);
    }
    // Only a single known video starts here. A playlist starts from playlistDidFinishLoading, once
    // its entries are known.
    if (m_playback->autoPlay() && !m_playlist && m_video)
        m_playback->tryToPlay();
}

void YCVideoDetailViewController::viewDidAppear(bool animated)
{
    YCAdsDisplayViewController::viewDidAppear(animated);
    if (auto* window = view()->window()) {
        // Installed on appear and cleared in viewWillDisappear, so keys reach this screen only
        // while it is on screen. The weak pointer lets the handler outlive the screen harmlessly.
        window->setKeyHandler([weak = weak_from_this()](Key key, unsigned modifiers) {
            auto screen = std::static_pointer_cast<YCVideoDetailViewController>(weak.lock());
            return screen && screen->handleKey(key, modifiers);
        });
    }
}

bool YCVideoDetailViewController::handleKey(Key key, unsigned modifiers)
{
    const auto& player = m_playback->moviePlayerController();
    // Without a player, or with any modifier held, the key is left to others.
    if (!player || modifiers != KeyModifierNone)
        return false;
    // Letters and arrows belong to the text being typed (a comment).
    auto* window = view()->window();
    // Escape still passes while a text field is being edited, so it can leave full screen.
    if (window && window->editableFirstResponder() && key != Key::Escape)
        return false;
    // F toggles full screen. Escape only leaves it. Any other key goes to the player view, which
    // may also decline it.
    if (key == Key::F) {
        toggleFullscreen();
        return true;
    }
    if (key == Key::Escape && player->isFullscreen()) {
        player->setFullscreen(false, true);
        return true;
    }
    return m_playerView && m_playerView->handleKey(key, modifiers);
}

void YCVideoDetailViewController::toggleFullscreen()
{
    // The controls are shown in both directions, so the user sees the new state.
    if (const auto& player = m_playback->moviePlayerController())
        player->setFullscreen(!player->isFullscreen(), true);
    if (m_playerView)
        m_playerView->showControls();
}

void YCVideoDetailViewController::movieFullscreenDidChange(bool fullscreen)
{
    MovieFullscreen::set(fullscreen);
    if (m_playerView)
        m_playerView->setControlStyle(fullscreen ? MovieControlStyle::Fullscreen : MovieControlStyle::Embedded);
    if (fullscreen) {
        auto* window = view()->window();
        // m_fullscreenWindow doubles as an "already full screen" guard, so a second notice does
        // not move the container again.
        if (!window || m_fullscreenWindow)
            return;
        m_fullscreenWindow = window;
        window->setFullscreen(true);
        // Moving the container into the window takes it out of this screen's view; it is resized
        // with the window from then on.
        window->addSubview(m_moviePlayerContainer);
        m_moviePlayerContainer->setFrame(window->bounds());
        m_moviePlayerContainer->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        layoutForSize(container()->bounds().size);
        return;
    }
    // Ignores a leave notice when the container was never moved.
    if (!m_fullscreenWindow)
        return;
    m_fullscreenWindow->setFullscreen(false);
    m_fullscreenWindow = nullptr;
    m_moviePlayerContainer->setAutoresizingMask(AutoresizingNone);
    // Reinserted at index 0, so the tab bar, pages and mask added later stay above it.
    container()->insertSubviewAtIndex(m_moviePlayerContainer, 0);
    view()->setNeedsLayout();
    layoutForSize(container()->bounds().size);
}

void YCVideoDetailViewController::viewWillDisappear(bool animated)
{
    YCAdsDisplayViewController::viewWillDisappear(animated);
    if (const auto& player = m_playback->moviePlayerController(); player && player->isFullscreen())
        player->setFullscreen(false, false);
    MovieFullscreen::set(false);
    if (auto* window = view()->window())
        window->setKeyHandler({});
    if (m_downloadActionSheet && m_downloadActionSheet->isVisible())
        m_downloadActionSheet->dismissWithClickedButtonIndex(m_downloadActionSheet->cancelButtonIndex(), false);
}

void YCVideoDetailViewController::viewWillLayoutSubviews()
{
    YCAdsDisplayViewController::viewWillLayoutSubviews();
    layoutForSize(container()->bounds().size);
}

void YCVideoDetailViewController::layoutForSize(Size size)
{
    // The player keeps a 16:9 shape across the full width. For example, a 320×480 container gives
    // a 180-high player, the segments at y 180 with height 40, and pages from y 220 with height
    // 260. The pages' height is clamped at 0 in short containers.
    const double height = std::round(size.width * 9.0 / 16.0);
    applyLayout(size, { 0, 0, size.width, height }, { 0, height, size.width, 40 }, { 0, height + 40, size.width, std::max(0.0, size.height - height - 40) }, true);
}

void YCVideoDetailViewController::applyLayout(Size size, Rect player, Rect segments, Rect pages, bool pagesShown)
{
    // While full screen, the container keeps the window-sized frame set by
    // movieFullscreenDidChange; only the inner views take the window's bounds.
    if (m_fullscreenWindow)
        player = m_fullscreenWindow->bounds();
    else
        m_moviePlayerContainer->setFrame(player);
    m_innerTabBar->setHidden(!pagesShown);
    m_tabViewContainer->setHidden(!pagesShown);
    // Inset by 6 on both axes, so the segmented bar does not touch the edges of its 40-high band.
    m_innerTabBar->setFrame(segments.insetBy(6, 6));
    m_tabViewContainer->setFrame(pages);
    // The mask always covers the whole screen, including the player area.
    m_loadingMaskView->setFrame({ 0, 0, size.width, size.height });

    const Rect area { 0, 0, player.width(), player.height() };
    m_imageView->setFrame(area);
    if (m_playerView)
        m_playerView->setFrame(area);
    m_playButton->setFrame({ area.midX() - 36, area.midY() - 36, 72, 72 });
    m_spinner->setFrame({ area.midX() - 20, area.midY() - 20, 40, 40 });
    m_playerSpinner->setFrame({ area.midX() - 20, area.midY() - 20, 40, 40 });
    const double barHeight = 36;
    m_buttonsToolBar->setFrame({ 0, 0, area.width(), barHeight });
    const auto buttons = m_buttonsToolBar->subviews();
    // Buttons share the width evenly. For example, six buttons across 320 points get about 53.3
    // each. The max with 1 avoids dividing by zero when the toolbar is empty.
    const double step = area.width() / static_cast<double>(std::max<std::size_t>(1, buttons.size()));
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setFrame({ step * static_cast<double>(i), 0, step, barHeight });
    if (m_currentPage >= 0)
        m_pages[static_cast<std::size_t>(m_currentPage)]->view()->setFrame({ 0, 0, pages.width(), pages.height() });
}

// ---- What the play logic asks.

void YCVideoDetailViewController::setPlayButtonVisible(bool visible)
{
    // The thumbnail shows and hides together with the play button, so the still image is visible
    // only while playback has not started.
    m_playButton->setHidden(!visible);
    m_imageView->setHidden(!visible);
}

void YCVideoDetailViewController::setFetchSpinnerVisible(bool visible)
{
    m_spinner->setHidden(!visible);
    if (visible)
        m_spinner->startAnimating();
    else
        m_spinner->stopAnimating();
}

void YCVideoDetailViewController::setNavigationBarSpinnerVisible(bool visible)
{
    // A new small spinner is made each time it is shown. Hiding it removes every right bar item,
    // the Cache button included.
    if (visible) {
        auto small = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::White);
        small->setFrame({ 0, 0, 20, 20 });
        small->startAnimating();
        navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(small));
    } else {
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

void YCVideoDetailViewController::setPlayerSpinnerRunning(bool running)
{
    m_playerSpinner->setHidden(!running);
    if (running)
        m_playerSpinner->startAnimating();
    else
        m_playerSpinner->stopAnimating();
}

void YCVideoDetailViewController::setToolbarAlpha(double alpha)
{
    // Over a player the toolbar shows and hides with the player's controls; this only
    // takes it away (full screen) or gives it back.
    m_buttonsToolBar->setHidden(alpha <= 0);
    // With a player present, the player's controls drive the toolbar's alpha, so only the hidden
    // flag is set here.
    if (!m_playerView)
        m_buttonsToolBar->setAlpha(alpha);
}

void YCVideoDetailViewController::setToolbarInPlayerArea(bool inside)
{
    if (!inside) {
        // Detaching the accessory first keeps the player view from holding on to a toolbar that is
        // no longer shown.
        if (m_playerView)
            m_playerView->setAccessoryView(nullptr);
        m_buttonsToolBar->removeFromSuperview();
    } else if (!m_buttonsToolBar->superview()) {
        m_moviePlayerContainer->addSubview(m_buttonsToolBar);
        m_moviePlayerContainer->bringSubviewToFront(m_playerSpinner.get());
    }
}

void YCVideoDetailViewController::placePlayer(const std::shared_ptr<YCMoviePlayerController>& player)
{
    const auto me = std::static_pointer_cast<YCVideoDetailViewController>(shared_from_this());
    // The player view fills the container and resizes with it, so it follows the full-screen move
    // as well.
    m_playerView = std::make_shared<MoviePlayerView>(Rect { 0, 0, m_moviePlayerContainer->bounds().width(), m_moviePlayerContainer->bounds().height() });
    m_playerView->setAccessibilityIdentifier("MoviePlayerView");
    m_playerView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_playerView->setRetryTitle(localized("Retry"));
    m_playerView->setDelegate(std::static_pointer_cast<MoviePlayerViewDelegate>(me));
    m_playerView->setControlStyle(player->isFullscreen() ? MovieControlStyle::Fullscreen : MovieControlStyle::Embedded);
    m_playerView->setPlayer(player->mediaPlayer());
    // Index 0 puts the picture under the thumbnail, play button and spinners already in the
    // container.
    m_moviePlayerContainer->insertSubviewAtIndex(m_playerView, 0);
    // The toolbar lies over the picture and comes and goes with the player's controls.
    if (m_buttonsToolBar->superview())
        m_playerView->setAccessoryView(m_buttonsToolBar);
    m_moviePlayerContainer->bringSubviewToFront(m_playerSpinner.get());
}

void YCVideoDetailViewController::removePlayer(const std::shared_ptr<YCMoviePlayerController>&)
{
    if (!m_playerView)
        return;
    // Remembers whether the toolbar was attached to the player, so it is put back into the
    // container only in that case.
    const bool hadToolbar = m_playerView->accessoryView() != nullptr;
    m_playerView->setAccessoryView(nullptr);
    m_playerView->setPlayer(nullptr);
    m_playerView->removeFromSuperview();
    m_playerView.reset();
    // The player's controls may have left the toolbar faded, so full opacity is restored once it
    // stands alone.
    m_buttonsToolBar->setAlpha(1.0);
    if (hadToolbar)
        m_moviePlayerContainer->addSubview(m_buttonsToolBar);
    m_moviePlayerContainer->bringSubviewToFront(m_playerSpinner.get());
}

bool YCVideoDetailViewController::moviePlayerViewDidTapRetry(MoviePlayerView&)
{
    // Returning true tells the player view the retry was handled.
    m_playback->retryPlayback();
    return true;
}

void YCVideoDetailViewController::repeatModeDidChange(bool on)
{
    m_repeatButton->setImage(Image::imageNamed(on ? "repeat_selected" : "repeat"));
}

void YCVideoDetailViewController::setLoadingMaskText(const std::optional<std::string>& key)
{
    if (key)
        m_loadingMaskView->setText(localized(*key));
    // nullopt hides the mask without touching its text; any key shows the localized text.
    m_loadingMaskView->setHidden(!key);
}

// Used when the playback object picks the row. It selects and scrolls to the row and updates the
// pages, but does not report the choice back, unlike a tap, which goes through
// playlistDidSelectVideoAtIndex.
void YCVideoDetailViewController::selectPlaylistRow(int index)
{
    if (!m_playlistViewVideosController)
        return;
    if (auto* list = m_playlistViewVideosController->listView())
        list->selectItemAtIndexPath(platform::ui::IndexPath { 0, index }, true, TableViewScrollPosition::Middle);
    playlistEntryWasSelected(index);
}

void YCVideoDetailViewController::loadNextPlaylistPage()
{
    if (m_playlistViewVideosController)
        m_playlistViewVideosController->loadMore();
}

void YCVideoDetailViewController::playlistDidFinishLoading(YCBaseListViewController& list)
{
    std::vector<FeedVideoFields> entries;
    if (const auto& results = list.results()) {
        for (const auto& entry : *results)
            entries.push_back(entry ? feedVideoFieldsOfVideo(*entry).value_or(FeedVideoFields {}) : FeedVideoFields {});
    }
    // Read before the entries are handed over. With auto-play, the mask stays up until the
    // playback object selects the start entry.
    const bool waitsForStart = m_playback->autoPlay();
    const bool any = !entries.empty();
    // hasMore is false when the list has no service.
    m_playback->playlistDidFinishLoading(std::move(entries), list.service() && list.service()->hasMore());
    // Opened without playing: the list is there to pick from.
    if (!waitsForStart && any)
        m_loadingMaskView->setHidden(true);
}

void YCVideoDetailViewController::playlistDidSelectVideoAtIndex(YCBaseListViewController&, int index, bool)
{
    playlistEntryWasSelected(index);
    m_playback->playlistDidSelectVideoAtIndex(index);
}

void YCVideoDetailViewController::playlistEntryWasSelected(int index)
{
    auto entry = m_playlistViewVideosController ? m_playlistViewVideosController->entryAtIndex(index) : nullptr;
    if (!entry)
        return;
    // m_video follows the selection, so share, rate and add act on the chosen entry.
    m_video = entry;
    // Both info pages, when present, get the new entry.
    for (const auto& info : { m_infoViewController, m_iPadInfoViewController }) {
        if (!info)
            continue;
        info->setVideo(entry);
        info->update();
    }
    if (m_commentsViewController) {
        m_commentsViewController->clear();
        // The comments page gets a new delegate for the entry and a query built from its comment
        // URL, or no query when the entry has none.
        m_commentsViewController->setDelegate(std::make_shared<YCCommentListDelegate>(entry, m_commentsViewController));
        const auto comments = YCFeedStringGenerator::commentURLOfVideo(*entry);
        m_commentsViewController->setFeedsQuery(comments ? std::optional(platform::gdata::Query(*comments)) : std::nullopt);
        // A page out of sight loads when it comes on screen.
        if (m_commentsViewController->isVisible())
            m_commentsViewController->reload();
    }
    // Rating colours are reset, since the highlight belonged to the previous entry.
    m_likeButton->setTitleColor(Color::rgba(1, 1, 1));
    m_dislikeButton->setTitleColor(Color::rgba(1, 1, 1));
}

void YCVideoDetailViewController::becameActivePlayer()
{
    // Registers this screen as the active playback target through its YCPlayback base.
    YCActivePlayer::set(std::static_pointer_cast<YCPlayback>(std::static_pointer_cast<YCVideoDetailViewController>(shared_from_this())));
}

// ---- Handlers.

void YCVideoDetailViewController::didTapOnPlay(Control&) { m_playback->didTapOnPlay(); }

void YCVideoDetailViewController::didTapOnRepeat(Control&) { m_playback->didTapOnRepeat(); }

void YCVideoDetailViewController::showSheet(const std::shared_ptr<ActionSheet>& sheet, const std::function<void()>& fromButton)
{
    // A tablet points at the button; a phone slides the sheet up over the tab bar.
    if (isPad()) {
        fromButton();
        return;
    }
    if (auto tabs = tabBarController())
        sheet->showFromTabBar(tabs->tabBar());
    else
        sheet->showInView(view());
}

void YCVideoDetailViewController::didTapOnQualiry(Control&)
{
    // Any visible sheet is closed first, so only one sheet at a time belongs to m_actionSheet.
    if (m_actionSheet && m_actionSheet->isVisible())
        m_actionSheet->dismissWithClickedButtonIndex(m_actionSheet->cancelButtonIndex(), false);
    const auto me = std::static_pointer_cast<YCVideoDetailViewController>(shared_from_this());
    m_actionSheet = std::make_shared<ActionSheet>(localized("Switch_Video_Quality"), me, "", "");
    m_actionSheet->setTag(kSheetQuality);
    const auto current = m_playback->currentQuality();
    for (const auto& title : m_playback->qualitySelections()) {
        const int index = m_actionSheet->addButtonWithTitle(title);
        // The quality now playing is marked with the destructive style. Cancel is added last, so
        // its index comes after every quality.
        if (current && title == *current)
            m_actionSheet->setDestructiveButtonIndex(index);
    }
    m_actionSheet->setCancelButtonIndex(m_actionSheet->addButtonWithTitle(localized("Cancel")));
    // The closure captures by reference; this is fine because showSheet calls it before returning.
    showSheet(m_actionSheet, [&] { m_actionSheet->showFromRect(m_qualityButton->frame(), m_buttonsToolBar, true); });
}

void YCVideoDetailViewController::didTapOnAdd(Control&)
{
    if (m_actionSheet && m_actionSheet->isVisible())
        m_actionSheet->dismissWithClickedButtonIndex(m_actionSheet->cancelButtonIndex(), false);
    // Without a signed-in account, the login alert shows and no sheet opens.
    if (!YCAccountLoginRequiredAlertView::alertIfNoSignedIn())
        return;
    const auto me = std::static_pointer_cast<YCVideoDetailViewController>(shared_from_this());
    // The three choices are handled by clickedButtonAtIndex in this order: watch later, favorites,
    // then the playlist picker.
    m_actionSheet = std::make_shared<ActionSheet>(localized("Add_To"), me, localized("Cancel"), "",
        std::vector<std::string> { localized("Watch_Later"), localized("Favorites"), localized("Playlists") });
    m_actionSheet->setTag(kSheetAddTo);
    showSheet(m_actionSheet, [&] { m_actionSheet->showFromRect(m_addButton->frame(), m_buttonsToolBar, true); });
}

void YCVideoDetailViewController::rate(bool like)
{
    // A missing video or no sign-in leaves the buttons as they are. The highlight changes before
    // the request is sent.
    if (!m_video || !YCAccountLoginRequiredAlertView::alertIfNoSignedIn())
        return;
    (like ? m_likeButton : m_dislikeButton)->setTitleColor(YCPalette::toolBarButtonHightlightedColor());
    (like ? m_dislikeButton : m_likeButton)->setTitleColor(Color::rgba(1, 1, 1));
    m_service = YCYoutubeService::create(std::static_pointer_cast<YCVideoDetailViewController>(shared_from_this()));
    m_service->setTag(kTagRate);
    m_service->rate(like, *m_video);
}

void YCVideoDetailViewController::didTapOnLike(Control&) { rate(true); }
void YCVideoDetailViewController::didTapOnDislike(Control&) { rate(false); }

void YCVideoDetailViewController::didTapOnShare(Control&)
{
    if (!m_video)
        return;
    const auto endpoints = ServiceEndpoints::current();
    const std::string link = endpoints.secureScheme + "://" + endpoints.webHost + "/watch?v=" + YCFeedStringGenerator::videoIdOfVideo(*m_video).value_or("");
    const std::string message = platform::formatPlaceholders(localized("Share_Message"), { YCFeedStringGenerator::titleOfVideo(*m_video), "Kinora for YouTube" });
    YZShareService(weak_from_this()).shareLink(link, message, m_shareButton, m_buttonsToolBar, "Share_Dialog_Title");
}

void YCVideoDetailViewController::addVideoToURL(const std::string& url)
{
    if (!m_video)
        return;
    // Uses the kTagAdd reply in serviceDidLoadFeed to show success or failure.
    m_service = YCYoutubeService::create(std::static_pointer_cast<YCVideoDetailViewController>(shared_from_this()));
    m_service->setTag(kTagAdd);
    m_service->insertFeedEntry(YCYoutubeService::videoEntryToAdd(YCFeedStringGenerator::videoIdOfVideo(*m_video).value_or("")), url);
}

void YCVideoDetailViewController::clickedButtonAtIndex(ActionSheet& sheet, int index)
{
    if (sheet.tag() == kSheetQuality) {
        // Indexes at or past the number of qualities are ignored. With three qualities, Cancel is
        // index 3 and does nothing. Button order follows qualitySelections, which is assumed to
        // match qualities().
        if (index < static_cast<int>(m_playback->qualities().size()))
            m_playback->switchToQualityAtIndex(index);
    } else if (sheet.tag() == kSheetDownload) {
        if (index < static_cast<int>(m_playback->qualities().size()))
            tryToDownload(m_playback->qualities()[static_cast<std::size_t>(index)]);
    } else if (sheet.tag() == kSheetAddTo) {
        const auto endpoints = ServiceEndpoints::current();
        // Watch later is addressed through the feed host's default-user list; favorites and the
        // playlist list come from FeedAddresses.
        if (index == 0)
            addVideoToURL(endpoints.secureScheme + "://" + endpoints.feedHost + "/feeds/api/users/default/watch_later");
        else if (index == 1)
            addVideoToURL(FeedAddresses::myFeed("favorites"));
        else if (index == 2)
            showPlaylistPicker();
    }
}

void YCVideoDetailViewController::showPlaylistPicker()
{
    const auto me = std::static_pointer_cast<YCVideoDetailViewController>(shared_from_this());
    // The picker requires sign-in, and its Cancel button reaches didTapOnDoneInPickerView through
    // a weak pointer.
    auto list = YCBaseTableFactory::playlistListViewControllerWithURL(FeedAddresses::myFeed("playlists"), true, true, me);
    list->setTitle(localized("Pick_A_Playlist"));
    list->setAuthRequired(true);
    list->navigationItem()->setLeftBarButtonItem(std::make_shared<BarButtonItem>(localized("Cancel"), BarButtonItemStyle::Bordered, [weak = std::weak_ptr(me)](BarButtonItem&) {
        if (auto screen = weak.lock())
            screen->didTapOnDoneInPickerView();
    }));
    auto navigation = std::make_shared<YCNavigationController>(list);
    navigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    // Kept so didTapOnDoneInPickerView can dismiss it; moving it out there clears the member
    // first.
    m_playlistPicker = navigation;
    presentViewController(navigation, true);
}

void YCVideoDetailViewController::didTapOnDoneInPickerView()
{
    if (!m_playlistPicker)
        return;
    // It asks whoever presented it (the navigation controller around this screen).
    const auto picker = std::move(m_playlistPicker);
    picker->dismissViewControllerAnimated(true);
}

void YCVideoDetailViewController::didPickObject(const std::shared_ptr<const platform::gdata::Entry>& playlist, int)
{
    // The picker is dismissed first. A null pick only closes it; a playlist receives the video at
    // its content source.
    didTapOnDoneInPickerView();
    if (playlist)
        addVideoToURL(playlist->contentSource());
}

// ---- Downloads.

void YCVideoDetailViewController::showCacheButton()
{
    // A video the playback object reports as cached gets no button.
    if (!m_playback->videoCached()) {
        navigationItem()->setRightBarButtonItem(m_cacheButton);
        updateCacheButton();
    }
}

void YCVideoDetailViewController::didTapOnCache()
{
    // A video already downloaded or queued says so at once rather than offering qualities.
    if (!tellAboutStoredDownload(false))
        showActionSheetForDownload();
}

void YCVideoDetailViewController::updateCacheButton()
{
    const auto fields = m_playback->video();
    const auto& cache = StoreServices::shared().cache;
    // No fields or no cache means there is no stored record, and the title stays Cache.
    const auto stored = fields && cache ? cache->videoOfGDataVideo(*fields) : nullptr;
    std::string title = localized("Cache");
    bool goesOn = false;
    if (stored) {
        switch (stored->state()) {
        case KNVideoState::Finished:
            title = localized("Downloaded");
            break;
        case KNVideoState::Failed:
            title = localized("Download_Failed");
            break;
        case KNVideoState::Paused:
            title = localized("Paused");
            goesOn = true;
            break;
        case KNVideoState::Downloading:
            if (stored->size() > 0) {
                // Progress is a whole percent capped at 99, so the title never reads 100% before
                // the state becomes Finished. For example, 50,000 of 200,000 bytes shows 25%.
                const auto percent = std::clamp<std::int64_t>(stored->bytesWrtten() * 100 / stored->size(), 0, 99);
                title = std::to_string(percent) + "%";
            } else {
                title = localized("Queued");
            }
            goesOn = true;
            break;
        default:
            title = localized("Queued");
            goesOn = true;
            break;
        }
    }
    // The title is set only when it changed, so the one-second refresh does not reset an unchanged
    // title.
    if (m_cacheButton->title() != title)
        m_cacheButton->setTitle(title);
    // Finished, Failed and not-stored states stop the refresh. Any state that may still change
    // starts a one-second repeating timer unless one is already running. The timer holds the
    // screen weakly, so a screen that is gone is not revived.
    if (!goesOn) {
        m_downloadProgressTimer.invalidate();
    } else if (!m_downloadProgressTimer.isValid()) {
        std::weak_ptr<YCVideoDetailViewController> weak = std::static_pointer_cast<YCVideoDetailViewController>(shared_from_this());
        m_downloadProgressTimer = platform::Timer(platform::RunLoop::main(), std::chrono::seconds(1), platform::Timer::Repeats::Yes, [weak] {
            if (const auto screen = weak.lock())
                screen->updateCacheButton();
        });
    }
}

bool YCVideoDetailViewController::tellAboutStoredDownload(bool autoDownloadQuiet)
{
    const auto fields = m_playback->video();
    const auto& cache = StoreServices::shared().cache;
    if (!fields || !cache)
        return false;
    const auto stored = cache->videoOfGDataVideo(*fields);
    if (!stored)
        return false;
    // Returns true for any stored record, failed ones included, so callers never start a second
    // download of the same video. Finished downloads always alert.
    if (stored->state() == KNVideoState::Finished)
        alert("Video_Already_Cached", localized("Video_Already_Cached_Detail"));
    else if (!autoDownloadQuiet || !YCVideoDownloadService::autoDownload())
        alert("Video_Already_In_Queue", localized("Video_Already_In_Queue_Detail"));
    return true;
}

void YCVideoDetailViewController::showActionSheetForDownload()
{
    // Tapping Cache while the sheet is open closes it instead of opening another.
    if (m_downloadActionSheet && m_downloadActionSheet->isVisible()) {
        m_downloadActionSheet->dismissWithClickedButtonIndex(m_downloadActionSheet->cancelButtonIndex(), true);
        return;
    }
    const auto me = std::static_pointer_cast<YCVideoDetailViewController>(shared_from_this());
    m_downloadActionSheet = std::make_shared<ActionSheet>(localized("Select_Cache_Quality"), me, "", "");
    m_downloadActionSheet->setTag(kSheetDownload);
    for (const auto& title : m_playback->qualitySelections())
        m_downloadActionSheet->addButtonWithTitle(title);
    m_downloadActionSheet->setCancelButtonIndex(m_downloadActionSheet->addButtonWithTitle(localized("Cancel")));
    showSheet(m_downloadActionSheet, [&] { m_downloadActionSheet->showFromBarButtonItem(m_cacheButton, true); });
}

void YCVideoDetailViewController::tryToDownload(const std::optional<platform::Dictionary>& record)
{
    // Quiet mode: a video the service already queued on its own does not raise an alert.
    if (!tellAboutStoredDownload(true))
        download(record);
}

void YCVideoDetailViewController::download(const std::optional<platform::Dictionary>& record)
{
    std::optional<std::string> url = m_playback->currentURL();
    std::optional<std::string> quality;
    if (record) {
        const auto found = record->find("url");
        // A record replaces the current URL even when it lacks a url string, in which case the
        // download is refused.
        url = found != record->end() && found->second.asString() ? std::optional(*found->second.asString()) : std::nullopt;
        const auto title = record->find("title");
        if (title != record->end() && title->second.asString())
            quality = *title->second.asString();
    }
    // The URL only decides whether to proceed; the download service receives the video fields and
    // the optional quality title.
    if (!url || url->empty()) {
        alert("Cache_Failed", localized("Unknown_Error"));
        return;
    }
    const auto fields = m_playback->video();
    if (const auto& downloads = YCVideoDownloadService::sharedService(); downloads && fields)
        downloads->downloadVideo(*fields, quality);
    // Refreshes at once so the button shows Queued or a percentage and its timer starts.
    updateCacheButton();
}

} // namespace kinora

namespace kinora {

void YCVideoDetailViewController::loadWebPage(const std::string& url)
{
    // Hands the URL to the embedded web page; stopWebPage below ends its loading.
    m_webPage.load(url);
}

void YCVideoDetailViewController::stopWebPage()
{
    m_webPage.stop();
}

} // namespace kinora
