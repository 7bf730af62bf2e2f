/*
 * Runs the search tab: a search field, a Video/Channel switch bar, a child list controller for
 * results and a dim mask over the results while typing, plus a suggestion list and a filter screen
 * that it owns. Typing asks the suggestion service for suggestions, clears the results and
 * disables Filters. The search button or a tapped suggestion resets the filters to the defaults
 * and runs search(), which points the list at the video or channel search address with a matching
 * delegate. Instances come from make(). An open-video notification brings this tab forward and
 * pushes the video's detail screen.
 */
#include "ui/browse/YCSearchViewController.h"

#include "core/Localized.h"
#include "core/YCApplication.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/Value.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "service/FeedAddresses.h"
#include "ui/browse/KNListVariantSwap.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YCChannelListDelegate.h"
#include "ui/browse/YCSearchFilterViewController.h"
#include "ui/browse/YCSearchSuggestionViewController.h"
#include "ui/browse/YCSearchViewControlleriPad.h"
#include "ui/browse/YCSearchViewControlleriPhone.h"
#include "ui/browse/YCVideoListDelegate.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/chrome/KNTabBarController.h"
#include "ui/chrome/YCPalette.h"

#include <algorithm>
#include <cmath>

namespace kinora {

using namespace platform::ui;

std::shared_ptr<YCSearchViewController> YCSearchViewController::make()
{
    // The tablet or phone subclass, by device.
    std::shared_ptr<YCSearchViewController> screen;
    if (isPad())
        screen = std::make_shared<YCSearchViewControlleriPad>();
    else
        screen = std::make_shared<YCSearchViewControlleriPhone>();
    // Done here and not in the constructor, because it calls shared_from_this, which needs the
    // object already owned by a shared_ptr.
    screen->observeNotifications();
    return screen;
}

YCSearchViewController::YCSearchViewController()
{
    setTitle(localized("Search"));
}

YCSearchViewController::~YCSearchViewController() = default;

void YCSearchViewController::observeNotifications()
{
    std::weak_ptr<YCSearchViewController> weak = std::static_pointer_cast<YCSearchViewController>(shared_from_this());
    // The observer's handle is kept in m_observers, which this object owns.
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(KNApplicationOpenVideoIDNotification,
        [weak](const platform::Notification& notification) {
            // A missing or empty videoID opens nothing; the screen is captured weakly and may be
            // gone.
            const auto videoID = platform::Value(notification.userInfo)["videoID"].stringValue();
            if (auto search = weak.lock(); search && !videoID.empty())
                search->openVideiID(videoID);
        }));
}

void YCSearchViewController::setSearchField(std::shared_ptr<SearchBar> field)
{
    m_searchField = std::move(field);
    m_searchField->setAccessibilityIdentifier("SearchField");
    m_searchField->setPlaceholder(localized("Search"));
    // The navigation bar behind it shows through.
    m_searchField->setBackgroundImage(nullptr);
    m_searchField->searchField()->setAutocapitalizationType(TextAutocapitalizationType::None);
    // This screen becomes the bar's delegate, which needs it to be owned by a shared_ptr already.
    m_searchField->setDelegate(std::static_pointer_cast<SearchBarDelegate>(std::static_pointer_cast<YCSearchViewController>(shared_from_this())));
}

void YCSearchViewController::loadView()
{
    ViewController::loadView();
    view()->setBackgroundColor(YCPalette::backgroundColor());
    view()->setClipsToBounds(true);

    // Only first frames are set here; layoutContent sets the real ones on each layout.
    m_switchBar = std::make_shared<View>(Rect { 0, 0, view()->bounds().width(), kBarHeight });
    m_switchBar->setBackgroundColor(Color::white(0.22));
    m_switchBar->setAutoresizingMask(AutoresizingFlexibleWidth);
    view()->addSubview(m_switchBar);
    m_resultTypeControl = std::make_shared<SegmentedControl>(std::vector<std::string> { localized("Video"), localized("Channel") });
    m_resultTypeControl->setAccessibilityIdentifier("ResultTypeControl");
    // Starts on Video.
    m_resultTypeControl->setSelectedSegmentIndex(kVideosSegment);
    m_switchBar->addSubview(m_resultTypeControl);

    m_listViewContainer = std::make_shared<View>();
    m_listViewContainer->setAccessibilityIdentifier("SearchResults");
    view()->addSubview(m_listViewContainer);

    // A button over the results, shown while the field is edited; a tap on it ends editing.
    m_searchMask = std::make_shared<Button>();
    m_searchMask->setAccessibilityIdentifier("SearchMask");
    m_searchMask->setBackgroundColor(Color::rgba(0, 0, 0, 0.4));
    m_searchMask->setHidden(true);
    // Added last so it sits above the list container.
    view()->addSubview(m_searchMask);
}

void YCSearchViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<YCSearchViewController>(shared_from_this());
    std::weak_ptr<YCSearchViewController> weak = self;
    setTitle(localized("Search"));
    // This screen is the service's delegate; didReceiveSuggestions passes the results on to the
    // suggestion list.
    m_suggestionService = std::make_shared<YCSearchSuggestionService>(std::static_pointer_cast<KNSearchSuggestionServiceDelegate>(self));

    m_resultTypeControl->setTitle(localized("Video"), kVideosSegment);
    m_resultTypeControl->setTitle(localized("Channel"), kChannelsSegment);
    // Each action captures the screen weakly so its control does not keep it alive.
    m_resultTypeControl->addAction([weak](Control&) {
        if (auto search = weak.lock())
            search->onSegmentControllValueChanged();
    },
        ControlEventValueChanged);
    m_searchMask->addAction([weak](Control&) {
        if (auto search = weak.lock())
            search->didTapOnSearchMark();
    },
        ControlEventTouchUpInside);
    m_filterButton = std::make_shared<BarButtonItem>(localized("Filters"), BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
        if (auto search = weak.lock())
            search->didtapOnFilterButton();
    });
    // Nothing to narrow until the first search.
    m_filterButton->setEnabled(false);

    // Each child is made only if absent, so an existing one is kept.
    if (!m_videoTableViewController) {
        m_videoTableViewController = YCBaseListViewController::listViewController();
        // The video delegate is only the starting one; search() swaps delegates to match the
        // selected type.
        m_videoTableViewController->setDelegate(std::make_shared<YCVideoListDelegate>(m_videoTableViewController));
        addChildViewController(m_videoTableViewController);
        m_videoTableViewController->view()->setFrame(m_listViewContainer->bounds());
        m_videoTableViewController->view()->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        m_listViewContainer->addSubview(m_videoTableViewController->view());
        // Child containment order: add the child, insert its view, then call
        // didMoveToParentViewController.
        m_videoTableViewController->didMoveToParentViewController(self);
    }
    if (!m_suggestionViewController) {
        // A storyboard copy is used if there is one of the right type; otherwise one is built
        // directly.
        m_suggestionViewController = std::dynamic_pointer_cast<YCSearchSuggestionViewController>(
            storyboard() ? storyboard()->instantiateViewControllerWithIdentifier(YCSearchSuggestionViewController::kStoryboardIdentifier) : nullptr);
        if (!m_suggestionViewController)
            m_suggestionViewController = std::make_shared<YCSearchSuggestionViewController>();
        // A weak back link, so the suggestion list does not keep this screen alive.
        m_suggestionViewController->setSearchViewController(weak);
    }
    if (!m_filterViewController) {
        m_filterViewController = std::dynamic_pointer_cast<YCSearchFilterViewController>(
            storyboard() ? storyboard()->instantiateViewControllerWithIdentifier(YCSearchFilterViewController::kStoryboardIdentifier) : nullptr);
        if (!m_filterViewController)
            m_filterViewController = std::make_shared<YCSearchFilterViewController>();
        // Filter changes report back to this screen.
        m_filterViewController->setDelegate(std::static_pointer_cast<KNSearchFilterViewControllerDelegate>(self));
    }
}

void YCSearchViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    layoutContent();
    // A window resized across the tablet width gets the other kind of list.
    if (m_videoTableViewController) {
        // May hand back another controller in place of the current one, so the result is stored
        // and its view resized to the container.
        m_videoTableViewController = adaptListToWindow(*this, m_videoTableViewController, *m_listViewContainer);
        m_videoTableViewController->view()->setFrame(m_listViewContainer->bounds());
    }
}

void YCSearchViewController::layoutContent()
{
    const Rect b = view()->bounds();
    m_switchBar->setFrame({ 0, 0, b.width(), kBarHeight });
    // The control is at most 260 wide, keeps 10 spare on each side and is centred: at width 320 it
    // is 260 wide at x = 30, at width 200 it is 180 wide at x = 10.
    const double controlWidth = std::min(260.0, b.width() - 20);
    m_resultTypeControl->setFrame({ std::floor((b.width() - controlWidth) / 2), 7, controlWidth, 30 });
    // The results fill the space under the bar, and the height never goes below 0.
    m_listViewContainer->setFrame({ 0, kBarHeight, b.width(), std::max(0.0, b.height() - kBarHeight) });
    // The mask covers only the results, leaving the bar's switch usable while typing.
    m_searchMask->setFrame(m_listViewContainer->frame());
}

bool YCSearchViewController::isLoadingContent() const
{
    // False while there is no result list.
    return m_videoTableViewController && m_videoTableViewController->loading();
}

void YCSearchViewController::search()
{
    // Does nothing before the field and the list exist.
    if (!m_searchField || !m_videoTableViewController)
        return;
    const std::string text = m_searchField->text();
    // Nothing, or nothing but white space, is never sent.
    if (platform::trimmed(text).empty())
        return;
    auto list = m_videoTableViewController;
    // The list gets a fresh delegate for the selected type on each search, so rows and taps fit
    // the results.
    const bool channels = m_resultTypeControl->selectedSegmentIndex() == kChannelsSegment;
    platform::gdata::Query query;
    if (channels) {
        query = platform::gdata::Query(FeedAddresses::channelSearch());
        list->setDelegate(std::make_shared<YCChannelListDelegate>(list));
    } else {
        query = platform::gdata::Query(FeedAddresses::videoSearch());
        list->setDelegate(std::make_shared<YCVideoListDelegate>(list));
        // Filters apply only to video searches; each name and value pair becomes a query
        // parameter.
        if (m_filterViewController)
            for (const auto& [name, value] : YCSearchFilterItem::queryParameters(m_filterViewController->selectedFilterItems()))
                query.setParameter(name, value);
    }
    // The text goes into q as typed, without trimming.
    query.setParameter("q", text);
    list->setFeedsQuery(std::move(query));
    list->reload();
    // Filters are offered after a video search and not after a channel search.
    m_filterButton->setEnabled(!channels);
}

void YCSearchViewController::resetFilters()
{
    // Back to the defaults, which also redraws the filter table if it is loaded.
    if (m_filterViewController)
        m_filterViewController->setSelectedFilterItems(YCSearchFilterItem::defaultFilterItems());
}

void YCSearchViewController::openVideiID(const std::string& videoID)
{
    // Brings the search tab forward, wherever the user is.
    if (auto tabBar = std::dynamic_pointer_cast<KNTabBarController>(tabBarController())) {
        // Any presented screen is closed first, without animation, before the tab switch.
        if (tabBar->presentedViewController())
            tabBar->dismissViewControllerAnimated(false);
        tabBar->showTabWithScreenIdentifier(kStoryboardIdentifier);
    }
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Only the video ID is set; the other request fields keep their defaults.
    KNVideoDetailRequest request;
    request.videoID = videoID;
    auto detail = YCViewControllerFactory::newVideoDetailViewController(request);
    // Stops if the factory gives no screen.
    if (!detail)
        return;
    navigation->pushViewController(detail, true);
}

void YCSearchViewController::searchWithSuggestion(const std::string& suggestion)
{
    if (!m_searchField)
        return;
    // Then follows the search button's path: editing ends, the filters reset and the search runs.
    m_searchField->setText(suggestion);
    searchBarSearchButtonClicked(*m_searchField);
}

void YCSearchViewController::didReceiveSuggestions(const std::vector<std::string>& suggestions)
{
    // Ignored until the suggestion list exists.
    if (m_suggestionViewController)
        m_suggestionViewController->setSuggestions(suggestions);
}

void YCSearchViewController::searchBarTextDidBeginEditing(SearchBar&)
{
    m_searchMask->setHidden(false);
    // Raised above the results so taps reach the mask and not the list.
    view()->bringSubviewToFront(m_searchMask.get());
    editingDidBegin();
}

void YCSearchViewController::searchBarTextDidEndEditing(SearchBar&)
{
    m_searchMask->setHidden(true);
    editingDidEnd();
}

void YCSearchViewController::textDidChange(SearchBar&, const std::string& searchText)
{
    // Each text change asks for suggestions, empties the results and disables Filters, since the
    // old results no longer match the text.
    if (m_suggestionService)
        m_suggestionService->loadSuggestionSearch(searchText);
    if (m_videoTableViewController)
        m_videoTableViewController->clear();
    m_filterButton->setEnabled(false);
    textDidChangeInField();
}

void YCSearchViewController::searchBarSearchButtonClicked(SearchBar& bar)
{
    bar.endEditing(true);
    bar.searchField()->resignFirstResponder();
    // Each search started from the field begins with the default filters.
    resetFilters();
    search();
}

void YCSearchViewController::didTapOnSearchMark()
{
    // A tap on the mask only ends editing; the text stays and no search runs.
    if (m_searchField) {
        m_searchField->endEditing(true);
        m_searchField->searchField()->resignFirstResponder();
    }
}

void YCSearchViewController::onSegmentControllValueChanged()
{
    // Filters are offered only on the Video side and only when the current results are non-empty.
    const bool channels = m_resultTypeControl->selectedSegmentIndex() == kChannelsSegment;
    if (channels)
        m_filterButton->setEnabled(false);
    else
        m_filterButton->setEnabled(m_videoTableViewController && m_videoTableViewController->results() && !m_videoTableViewController->results()->empty());
    resetFilters();
    // Switching type re-runs the search with the current text unless the user is still typing;
    // search() ignores blank text.
    if (m_searchField && !m_searchField->searchField()->isEditing())
        search();
}

} // namespace kinora
