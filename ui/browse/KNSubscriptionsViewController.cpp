/*
 * Shows the subscription service's list in one of two views chosen at construction: a table or a
 * grid with flow layout, never both. viewDidLoad makes this screen the data source and delegate of
 * that view, attaches a pull-to-refresh control and subscribes to the service's notifications.
 * Each load, add or delete notification reloads the view, and the cell methods read the service's
 * list again on each call. Load notifications also start and stop the refresh spinner. Choosing a
 * row pushes the channel detail screen onto the navigation stack.
 */
#include "ui/browse/KNSubscriptionsViewController.h"

#include "core/Localized.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "service/YCFeedStringGenerator.h"
#include "service/YCStringUtil.h"
#include "ui/browse/KNSubscriptionCell.h"
#include "ui/browse/KNSubscriptionCollectionCell.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

#include <cmath>

namespace kinora {

using namespace platform::ui;

namespace {

// Fills the one "%@" of a localized format.
std::string fillSubscriptionFormat(std::string format, const std::string& value)
{
    // Only the first "%@" is replaced, and a format without one comes back unchanged. For example,
    // "%@ videos" with "12" gives "12 videos".
    if (auto at = format.find("%@"); at != std::string::npos)
        format.replace(at, 2, value);
    return format;
}

} // namespace

std::shared_ptr<KNSubscriptionsViewController> KNSubscriptionsViewController::init()
{
    // Prefers the storyboard scene; if none is made or it is of another class, builds one by hand,
    // as a grid on a pad.
    auto scene = std::dynamic_pointer_cast<KNSubscriptionsViewController>(KNScenes::instantiateScene(kStoryboardIdentifier));
    return scene ? scene : std::make_shared<KNSubscriptionsViewController>(isPad());
}

KNSubscriptionsViewController::KNSubscriptionsViewController(bool grid)
    : m_grid(grid)
{
    setTitle(localized("Subscriptions"));
}

KNSubscriptionsViewController::~KNSubscriptionsViewController() = default;

std::vector<std::shared_ptr<const platform::gdata::Entry>> KNSubscriptionsViewController::subscriptions() const
{
    const auto service = subscriptionService();
    // Before the service has loaded, or while it has no list, the screen shows zero rows instead
    // of partial data.
    if (!service->loaded() || !service->subscriptions())
        return {};
    return *service->subscriptions();
}

bool KNSubscriptionsViewController::loadInFlight()
{
    const auto service = subscriptionService();
    // Both conditions must hold; a service that reports loading with no base service doesn't
    // count.
    return service->loading() && service->baseService() != nullptr;
}

int KNSubscriptionsViewController::shownCount() const
{
    // Only one of the two views exists, so at most one branch applies.
    if (m_tableView)
        return m_tableView->numberOfRowsInSection(0);
    if (m_collectionView)
        return m_collectionView->numberOfItemsInSection(0);
    return 0;
}

void KNSubscriptionsViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    if (m_grid) {
        auto layout = std::make_shared<CollectionViewFlowLayout>();
        // The starting item size is 300 by the row height; sizeForItemAtIndexPath supplies each
        // item's size from the grid's current width.
        layout->setItemSize({ 300, kRowHeight });
        m_collectionView = std::make_shared<CollectionView>(container()->bounds(), layout);
        m_collectionView->setBackgroundColor(YCPalette::whiteColor());
        m_collectionView->setAccessibilityIdentifier("SubscriptionGrid");
        container()->addSubview(m_collectionView);
    } else {
        // The table resizes with its container; the grid gets no mask because
        // viewWillLayoutSubviews sets its frame on every layout.
        m_tableView = std::make_shared<TableView>(container()->bounds());
        m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        m_tableView->setRowHeight(kRowHeight);
        m_tableView->setAccessibilityIdentifier("SubscriptionTable");
        container()->addSubview(m_tableView);
    }
}

void KNSubscriptionsViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    auto self = std::static_pointer_cast<KNSubscriptionsViewController>(shared_from_this());
    // The action captures a weak reference so the refresh control, which this screen owns, does
    // not keep the screen alive.
    std::weak_ptr<KNSubscriptionsViewController> weak = self;
    m_refreshController = std::make_shared<RefreshControl>();
    m_refreshController->addAction([weak](Control&) {
        if (auto screen = weak.lock())
            screen->handleRefresh();
    },
        ControlEventValueChanged);
    if (m_tableView) {
        m_tableView->registerClass([](const std::string& id) { return std::make_shared<KNSubscriptionCell>(id); }, KNSubscriptionCell::kReuseIdentifier);
        m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
        m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
        m_tableView->setRefreshControl(m_refreshController);
    } else {
        // The grid registers under the table's identifier because cellForItemAtIndexPath dequeues
        // with that same identifier.
        m_collectionView->registerClass([](const std::string&) { return std::make_shared<KNSubscriptionCollectionCell>(); }, KNSubscriptionCell::kReuseIdentifier);
        m_collectionView->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
        m_collectionView->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
        m_collectionView->setRefreshControl(m_refreshController);
    }
    // Observers are added before the first reload so that a load finishing after this point still
    // refreshes the list.
    observeNotifications();
    reloadList();
}

void KNSubscriptionsViewController::viewWillAppear(bool animated)
{
    YCAdsDisplayViewController::viewWillAppear(animated);
    if (m_tableView) {
        if (auto selected = m_tableView->indexPathForSelectedRow())
            m_tableView->deselectRowAtIndexPath(*selected, animated);
    } else {
        for (const auto& path : m_collectionView->indexPathsForSelectedItems())
            m_collectionView->deselectItemAtIndexPath(path, animated);
    }
    // A load that started before viewDidLoad found no refresh control to spin, so the spinner is
    // started here when a load is still in flight.
    if (loadInFlight() && !m_refreshController->refreshing())
        m_refreshController->beginRefreshing();
}

void KNSubscriptionsViewController::viewWillLayoutSubviews()
{
    YCAdsDisplayViewController::viewWillLayoutSubviews();
    if (!m_collectionView)
        return;
    const Rect area = container()->frame();
    auto layout = m_collectionView->collectionViewLayout();
    // Wide views get a 25-point margin on each side and 10-point gaps. For example, a view over
    // 600 wide with a container 700 wide gives a grid 650 wide. Narrower views get a 10-point
    // margin and no gaps.
    if (view()->bounds().width() > 600) {
        m_collectionView->setFrame({ area.x() + 25, area.y(), area.width() - 50, area.height() });
        layout->setMinimumInteritemSpacing(10);
        layout->setMinimumLineSpacing(10);
        layout->setSectionInset({ 20, 0, 0, 0 });
    } else {
        m_collectionView->setFrame({ area.x() + 10, area.y(), area.width() - 20, area.height() });
        layout->setMinimumInteritemSpacing(0);
        layout->setMinimumLineSpacing(0);
        layout->setSectionInset({ 10, 0, 0, 0 });
    }
    // The layout is invalidated so the new width reaches sizeForItemAtIndexPath.
    m_collectionView->invalidateLayout();
    adjustCollectionViewFooter();
}

void KNSubscriptionsViewController::adjustCollectionViewFooter()
{
    // The list has no paging footer: the whole list arrives at once, so there is nothing
    // to keep below the last item.
}

void KNSubscriptionsViewController::observeNotifications()
{
    std::weak_ptr<KNSubscriptionsViewController> weak = std::static_pointer_cast<KNSubscriptionsViewController>(shared_from_this());
    auto& center = platform::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(YCSubscriptionLoadStartedNotification, [weak](const platform::Notification&) {
        if (auto screen = weak.lock())
            screen->onSubscriptionLoading();
    }));
    m_observers.push_back(center.addObserver(YCSubscriptionLoadFinishedNotification, [weak](const platform::Notification&) {
        if (auto screen = weak.lock())
            screen->onSubscriptionLoaded();
    }));
    // Adds and deletes share one handler; every token is kept in m_observers for as long as the
    // screen lives.
    for (const char* name : { YCSubscriptionAddSuccessNotification, YCSubscriptionDeleteSuccessNotification })
        m_observers.push_back(center.addObserver(name, [weak](const platform::Notification&) {
            if (auto screen = weak.lock())
                screen->onSubscriptionChanged();
        }));
}

void KNSubscriptionsViewController::onSubscriptionLoading()
{
    // A load started elsewhere also shows the spinner, unless it is already spinning.
    if (m_refreshController && !m_refreshController->refreshing())
        m_refreshController->beginRefreshing();
    reloadList();
}

void KNSubscriptionsViewController::onSubscriptionLoaded()
{
    if (m_refreshController)
        m_refreshController->endRefreshing();
    reloadList();
}

void KNSubscriptionsViewController::onSubscriptionChanged()
{
    reloadList();
}

void KNSubscriptionsViewController::handleRefresh()
{
    // Pulling during a load starts no second load; the spinner stops when the running load posts
    // its finished notification.
    if (loadInFlight())
        return;
    subscriptionService()->reload();
}

void KNSubscriptionsViewController::reloadList()
{
    if (m_tableView)
        m_tableView->reloadData();
    if (m_collectionView)
        m_collectionView->reloadData();
}

void KNSubscriptionsViewController::fill(const std::shared_ptr<ImageView>& image, Label& title, Label& count, const platform::gdata::Entry& entry)
{
    title.setText(YCFeedStringGenerator::titleOfSubscription(entry));
    // The count is formatted by the decimal-style helper and then placed into the localized
    // format's placeholder.
    count.setText(fillSubscriptionFormat(localized("Number_%@_Videos"), YCStringUtil::formatByDecimalStyle(entry.countHint())));
    YZAsyncImageLoadQueue::loadImageView(image, YCFeedStringGenerator::thumbailUrlOfSubscription(entry), true, {},
        &m_imageLoadingQueue);
}

std::shared_ptr<TableViewCell> KNSubscriptionsViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = std::static_pointer_cast<KNSubscriptionCell>(table.dequeueReusableCellWithIdentifier(KNSubscriptionCell::kReuseIdentifier));
    const auto list = subscriptions();
    // A row past the end of the current list, or with a null entry, is left unfilled.
    if (path.row < static_cast<int>(list.size()) && list[static_cast<std::size_t>(path.row)])
        fill(cell->imageView(), *cell->titleLabel(), *cell->videoCountLabel(), *list[static_cast<std::size_t>(path.row)]);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->setNeedsLayout();
    return cell;
}

std::shared_ptr<CollectionViewCell> KNSubscriptionsViewController::cellForItemAtIndexPath(CollectionView& grid, const IndexPath& path)
{
    auto cell = std::static_pointer_cast<KNSubscriptionCollectionCell>(grid.dequeueReusableCellWithReuseIdentifier(KNSubscriptionCell::kReuseIdentifier, path));
    const auto list = subscriptions();
    if (path.row < static_cast<int>(list.size()) && list[static_cast<std::size_t>(path.row)])
        fill(cell->imageView(), *cell->titleLabel(), *cell->videoCountLabel(), *list[static_cast<std::size_t>(path.row)]);
    cell->row()->setNeedsLayout();
    return cell;
}

std::optional<Size> KNSubscriptionsViewController::sizeForItemAtIndexPath(CollectionView& grid, CollectionViewFlowLayout&, const IndexPath&)
{
    const double width = grid.bounds().width();
    // For example, a grid 650 wide gets two columns of floor((650 - 10) / 2) = 320; a grid 600
    // wide gets one item 600 wide.
    const double columns = width >= 610 ? 2 : 1;
    return Size { std::floor((width - (columns - 1) * 10) / columns), kRowHeight };
}

void KNSubscriptionsViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    selectAtIndex(path.row);
}

void KNSubscriptionsViewController::didSelectItemAtIndexPath(CollectionView&, const IndexPath& path)
{
    selectAtIndex(path.row);
}

void KNSubscriptionsViewController::selectAtIndex(int index)
{
    const auto list = subscriptions();
    // The list is read again here, so an index from a stale tap outside the current list does
    // nothing.
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    const auto& entry = list[static_cast<std::size_t>(index)];
    // The channel is found by the entry's username alone. Nothing is pushed if the factory returns
    // null or the screen is not in a navigation stack.
    auto page = YCViewControllerFactory::newChannelDetailViewController(nullptr, entry->username());
    auto navigation = navigationController();
    if (page && navigation)
        navigation->pushViewController(page, true);
}

} // namespace kinora
