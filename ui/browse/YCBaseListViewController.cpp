/*
 * Implements the list screen shared by the table and grid variants. reload makes a fresh
 * YCYoutubeService for the query, serviceDidLoadFeeds appends each page it answers to m_results
 * and inserts the rows, and loadMore and listViewDidScroll ask that same service for the next
 * page. m_loading marks a request in flight, and m_reloading marks that its answer replaces the
 * list. The indicator view switches between loading, no-results and error text. Delayed work goes
 * through performAfter, whose timers are cancelled in the destructor. variantForWindowWidth moves
 * all this state into a controller of the other kind when the window's width crosses the grid
 * threshold.
 */
#include "ui/browse/YCBaseListViewController.h"

#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/browse/YCBaseCollectionViewController.h"
#include "ui/browse/YCBaseTableViewController.h"

#include <chrono>

namespace kinora {

using namespace platform::ui;

std::shared_ptr<YCBaseListViewController> YCBaseListViewController::listViewController()
{
    // The device kind alone chooses the variant here; window width plays no part.
    if (isPad())
        return std::make_shared<YCBaseCollectionViewController>();
    return tableViewController();
}

std::shared_ptr<YCBaseListViewController> YCBaseListViewController::tableViewController()
{
    return std::make_shared<YCBaseTableViewController>();
}

std::shared_ptr<YCBaseListViewController> YCBaseListViewController::variantForWindowWidth(double width)
{
    const bool grid = wantsGridInWindowWidth(width);
    // Example: a loaded table in a 700-wide window wants a grid, so a grid is built. A loaded grid
    // at the same width returns null, and so does any screen that is unloaded or in the middle of
    // a load.
    if (grid == isGrid() || !isViewLoaded() || m_loading)
        return nullptr;
    std::shared_ptr<YCBaseListViewController> other = grid ? std::static_pointer_cast<YCBaseListViewController>(std::make_shared<YCBaseCollectionViewController>())
                                                            : std::static_pointer_cast<YCBaseListViewController>(std::make_shared<YCBaseTableViewController>());
    // The row in sight at the top stays in sight at the top.
    int topRow = 0;
    if (auto* list = listView()) {
        const auto visible = list->indexPathsForVisibleItems();
        if (!visible.empty())
            topRow = std::min_element(visible.begin(), visible.end())->row;
    }
    other->m_delegate = m_delegate;
    if (m_delegate)
        m_delegate->setListViewController(other);
    other->m_playlistDelegate = m_playlistDelegate;
    other->m_feedsQuery = m_feedsQuery;
    other->m_service = m_service;
    if (m_service)
        m_service->setDelegate(std::static_pointer_cast<YCYoutubeServiceDelegate>(other));
    other->m_results = m_results;
    other->m_paging = m_paging;
    other->m_authRequired = m_authRequired;
    other->m_pageSize = m_pageSize;
    other->m_neverShowIndicatorView = m_neverShowIndicatorView;
    other->m_pickerMode = m_pickerMode;
    other->m_pickerDelegate = m_pickerDelegate;
    other->m_addable = m_addable;
    other->m_disablePullToRefresh = m_disablePullToRefresh;
    other->setTitle(title());
    // This forces the new view to load so that listView() exists before its data is reloaded.
    other->view();
    if (m_editable)
        other->setEditable(true);
    if (auto* list = other->listView()) {
        list->reloadData();
        other->hideIndicatorView();
        if (!m_results || m_results->empty())
            other->indicateNoResults();
        other->footerDidLoadPage();
        // viewDidLayoutSubviews consumes this once the container has a height.
        other->m_pendingTopRow = topRow;
    }
    return other;
}

bool YCBaseListViewController::autoLoadMore()
{
    return Preferences::boolForKey(keys::kAutoLoadMore);
}

void YCBaseListViewController::setAutoLoadMore(bool value)
{
    Preferences::setBool(value, keys::kAutoLoadMore);
}

YCBaseListViewController::YCBaseListViewController()
    : m_imageLoadingQueue(std::make_unique<platform::OperationQueue>(2))
{
}

YCBaseListViewController::~YCBaseListViewController()
{
    // Delayed tasks also check a weak pointer, so a timer that already fired while the screen was
    // alive is harmless.
    for (auto timer : m_timers)
        platform::RunLoop::main().cancelTimer(timer);
}

std::shared_ptr<YCBaseListViewController> YCBaseListViewController::sharedSelf()
{
    return std::static_pointer_cast<YCBaseListViewController>(shared_from_this());
}

void YCBaseListViewController::performAfter(double seconds, std::function<void(YCBaseListViewController&)> task)
{
    std::weak_ptr<YCBaseListViewController> weak = sharedSelf();
    // Fractional seconds are converted to the run loop's clock duration. Each timer id is kept so
    // the destructor can cancel it.
    const auto delay = std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(seconds));
    m_timers.push_back(platform::RunLoop::main().performAfterDelay(delay, [weak, task = std::move(task)] {
        if (auto self = weak.lock())
            task(*self);
    }));
}

void YCBaseListViewController::setDelegate(std::shared_ptr<YCBaseListDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

YCBaseListViewController::EntryPointer YCBaseListViewController::entryAtIndex(int index) const
{
    // The result is null when nothing is loaded or the index is out of range.
    if (!m_results || index < 0 || index >= static_cast<int>(m_results->size()))
        return nullptr;
    return (*m_results)[static_cast<std::size_t>(index)];
}

void YCBaseListViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    // Every loaded screen pages; reload passes this to each new service.
    m_paging = true;

    // The indicator: a spinner over a loading label, and the info label for messages.
    const Rect area = container()->bounds();
    m_indicatorView = std::make_shared<View>(area);
    m_indicatorView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_indicatorView->setAccessibilityIdentifier("ListIndicator");
    // The indicator lets touches through to the list beneath it.
    m_indicatorView->setUserInteractionEnabled(false);
    m_spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    m_spinner->setFrame({ area.width() / 2 - 10, 120, 20, 20 });
    m_spinner->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin);
    m_loadingLabel = std::make_shared<Label>(Rect { 10, 150, area.width() - 20, 24 });
    // Both labels sit at y 150. indicateMessage and indicateLoading show one and hide the other.
    m_infoLabel = std::make_shared<Label>(Rect { 10, 150, area.width() - 20, 48 });
    for (const auto& label : { m_loadingLabel, m_infoLabel }) {
        label->setTextAlignment(TextAlignment::Center);
        label->setTextColor(Color::darkGrey());
        label->setAutoresizingMask(AutoresizingFlexibleWidth);
        label->setHidden(true);
        m_indicatorView->addSubview(label);
    }
    m_infoLabel->setNumberOfLines(2);
    m_infoLabel->setAccessibilityIdentifier("ListInfoLabel");
    m_loadingLabel->setAccessibilityIdentifier("ListLoadingLabel");
    m_indicatorView->addSubview(m_spinner);
    container()->addSubview(m_indicatorView);
    m_indicatorView->setHidden(true);

    auto* list = listView();
    // Pull-to-refresh needs a list view and can be turned off per screen. Its handler holds the
    // screen weakly.
    if (list && !m_disablePullToRefresh) {
        m_refreshController = std::make_shared<RefreshControl>();
        std::weak_ptr<YCBaseListViewController> weak = sharedSelf();
        m_refreshController->addAction([weak](Control&) {
            if (auto self = weak.lock())
                self->handleRefresh();
        },
            ControlEventValueChanged);
        list->scrollView().setRefreshControl(m_refreshController);
    }
    if (list)
        m_indicatorView->setBackgroundColor(list->scrollView().backgroundColor());
}

void YCBaseListViewController::viewDidLayoutSubviews()
{
    YCAdsDisplayViewController::viewDidLayoutSubviews();
    // A list that took over another's entries scrolls to its row once it has a size.
    if (m_pendingTopRow && listView() && container()->bounds().height() > 0) {
        const int row = *m_pendingTopRow;
        m_pendingTopRow.reset();
        scrollToRow(row);
    }
}

void YCBaseListViewController::viewWillAppear(bool animated)
{
    YCAdsDisplayViewController::viewWillAppear(animated);
    // Without a playlist delegate, any selection is cleared when the screen reappears.
    if (!playlistDelegate())
        if (auto* list = listView())
            list->selectItemAtIndexPath(std::nullopt, true, TableViewScrollPosition::None);
}

void YCBaseListViewController::viewDidAppear(bool animated)
{
    YCAdsDisplayViewController::viewDidAppear(animated);
    const bool serviceLoading = m_service && m_service->loading();
    // When nothing has loaded and nothing is loading, "No results" shows first. A screen with a
    // query then starts loading, which replaces the message with the loading text.
    if (!m_results && !serviceLoading && !m_loading)
        indicateNoResults();
    if (m_feedsQuery && !serviceLoading && !m_loading && !m_results)
        reload();
}

unsigned YCBaseListViewController::supportedInterfaceOrientations() const
{
    return isPad() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskPortrait;
}

void YCBaseListViewController::reload()
{
    if (!m_feedsQuery)
        return;
    // A new service is made for each reload, so answers from an older one fail the check in
    // serviceDidLoadFeeds. m_reloading makes the first page reload the view instead of inserting
    // rows.
    clear();
    indicateLoading();
    m_loading = true;
    m_reloading = true;
    m_service = YCYoutubeService::create(std::static_pointer_cast<YCYoutubeServiceDelegate>(sharedSelf()));
    // A page size of 0 keeps the service's own page size.
    if (m_pageSize > 0)
        m_service->setPageSize(m_pageSize);
    m_service->setPaging(m_paging);
    m_service->setAuthRequired(m_authRequired);
    m_service->setResultType(YCYoutubeService::List);
    m_service->loadWithQuery(*m_feedsQuery);
}

void YCBaseListViewController::clear()
{
    // The query starts again from its first entry.
    if (m_feedsQuery)
        m_feedsQuery->setStartIndex(1);
    m_results.reset();
    if (auto* list = listView())
        list->reloadData();
    indicateNoResults();
    footerDidClear();
}

void YCBaseListViewController::loadNewQuery(Query query)
{
    // The old query is cleared before it is replaced; reload then clears the new one the same way.
    clear();
    m_feedsQuery = std::move(query);
    reload();
}

void YCBaseListViewController::loadMore()
{
    // The screen's own flag guards too: the service does not count a next page in flight
    // as loading, and a second request would append the same page twice.
    if (m_service && !m_loading && !m_service->loading() && m_service->hasMore()) {
        m_loading = true;
        m_service->loadMore();
    }
    // The footer spinner also starts when a load was already running.
    if (m_loading)
        footerWillLoadMore();
}

bool YCBaseListViewController::scrollLoadsMore() const
{
    // On tablets scrolling always loads more; on phones it depends on the preference.
    return isPad() || autoLoadMore();
}

void YCBaseListViewController::listViewDidScroll(ScrollView& scroll)
{
    if (!scrollLoadsMore())
        return;
    // Example: content 2000, frame 600 and offset 1395 leave 5, which is within kLoadMoreDistance,
    // so the next page loads.
    const int remaining = static_cast<int>(scroll.contentSize().height - scroll.frame().height()) - static_cast<int>(scroll.contentOffset().y);
    // An empty list never pages from scrolling.
    if (remaining <= kLoadMoreDistance && m_service && m_service->hasMore() && !m_loading && m_results && !m_results->empty())
        loadMore();
}

void YCBaseListViewController::serviceDidLoadFeeds(YCYoutubeService& service, const std::optional<FeedEntries>& feeds, const std::optional<platform::Error>& error)
{
    // Answers from any service other than the current one are dropped.
    if (&service != m_service.get())
        return;
    // Results become present even when empty, which viewDidAppear takes as already loaded.
    if (!m_results)
        m_results.emplace();
    hideIndicatorView();
    auto* list = listView();
    if (feeds && !feeds->empty()) {
        // Numbering starts at the view's own row count, so each new index path follows the rows
        // the view already shows. Subscription events are skipped without using up an index.
        int n = list ? list->numberOfItemsInSection(0) : static_cast<int>(m_results->size());
        std::vector<IndexPath> inserted;
        for (const auto& entry : *feeds) {
            if (entry && entry->userEventType() == "user_subscription_added")
                continue;
            m_results->push_back(entry);
            inserted.push_back({ 0, n++ });
        }
        if (list) {
            // On a reload, clear emptied the view, so it is reloaded whole.
            if (m_reloading)
                list->reloadData();
            else if (!inserted.empty())
                list->insertItemsAtIndexPaths(inserted);
        }
    } else if (!m_neverShowIndicatorView) {
        if (error)
            indicateMessage(error->localizedDescription());
        else
            indicateNoResults();
    }
    m_loading = false;
    m_reloading = false;
    footerDidLoadPage();
    // Last, so that the playlist delegate may ask for the next page at once.
    if (auto playlist = playlistDelegate())
        playlist->playlistDidFinishLoading(*this);
}

void YCBaseListViewController::selectAtIndexPath(const IndexPath& path)
{
    // Picker mode comes first, then the playlist delegate, then the list delegate. A picker mode
    // without a picker falls through to the next one.
    if (m_pickerMode) {
        if (auto picker = pickerDelegate()) {
            picker->didPickObject(entryAtIndex(path.row), path.row);
            return;
        }
    }
    if (auto playlist = playlistDelegate()) {
        playlist->playlistDidSelectVideoAtIndex(*this, path.row, false);
        return;
    }
    if (m_delegate)
        m_delegate->didSelectAtIndex(*this, path.row, false);
}

void YCBaseListViewController::accessoryTappedAtIndex(int index)
{
    if (m_delegate)
        m_delegate->didSelectAtIndex(*this, index, true);
}

void YCBaseListViewController::indicateNoResults()
{
    indicateMessage(localized("No_Results"));
}

void YCBaseListViewController::indicateMessage(const std::string& message)
{
    // Before viewDidLoad there is no indicator, and all indicator calls do nothing.
    if (!m_indicatorView)
        return;
    m_indicatorView->setHidden(false);
    m_infoLabel->setText(message);
    m_infoLabel->setHidden(false);
    m_spinner->stopAnimating();
    m_loadingLabel->setHidden(true);
}

void YCBaseListViewController::indicateLoading()
{
    if (!m_indicatorView)
        return;
    m_indicatorView->setHidden(false);
    m_loadingLabel->setText(localized("Loading..."));
    m_loadingLabel->setHidden(false);
    m_spinner->startAnimating();
    m_infoLabel->setHidden(true);
}

void YCBaseListViewController::hideIndicatorView()
{
    if (!m_indicatorView)
        return;
    m_spinner->stopAnimating();
    m_indicatorView->setHidden(true);
}

void YCBaseListViewController::setEditable(bool editable)
{
    m_editable = editable;
    // The Edit button is made once and put on the right.
    if (editable && !m_editButton) {
        std::weak_ptr<YCBaseListViewController> weak = sharedSelf();
        m_editButton = std::make_shared<BarButtonItem>(localized("Edit"), BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
            if (auto self = weak.lock())
                self->toggleEditButton();
        });
        navigationItem()->setRightBarButtonItem(m_editButton, true);
    }
    // The Add button is made even when the screen is not editable; it appears only while editing
    // an addable list.
    if (!m_addButton) {
        std::weak_ptr<YCBaseListViewController> weak = sharedSelf();
        m_addButton = std::make_shared<BarButtonItem>(BarButtonSystemItem::Add, [weak](BarButtonItem&) {
            if (auto self = weak.lock())
                self->addTapped();
        });
    }
    // Changing editability always leaves editing mode.
    setListEditing(false);
}

void YCBaseListViewController::setListEditing(bool editing)
{
    // The flag is stored even when the screen is not editable, but nothing else changes then.
    m_editing = editing;
    if (!m_editable)
        return;
    if (editing) {
        m_editButton->setStyle(BarButtonItemStyle::Done);
        m_editButton->setTitle(localized("Done"));
        if (m_addable) {
            // The left button is saved so that leaving editing mode can restore it.
            m_leftButtonBeforeEditting = navigationItem()->leftBarButtonItem();
            navigationItem()->setLeftBarButtonItem(m_addButton, true);
        }
    } else {
        m_editButton->setStyle(BarButtonItemStyle::Bordered);
        m_editButton->setTitle(localized("Edit"));
        if (m_addable)
            navigationItem()->setLeftBarButtonItem(m_leftButtonBeforeEditting, true);
    }
    if (auto* list = listView())
        list->setListEditing(editing);
}

void YCBaseListViewController::toggleEditButton()
{
    setListEditing(!m_editing);
}

void YCBaseListViewController::addTapped()
{
    if (m_delegate && m_delegate->respondsToAdd())
        m_delegate->add();
}

void YCBaseListViewController::handleRefresh()
{
    // Both tasks run half a second after the pull: one ends the refresh animation and the other
    // reloads.
    performAfter(0.5, [](YCBaseListViewController& self) {
        if (self.m_refreshController)
            self.m_refreshController->endRefreshing();
    });
    performAfter(0.5, [](YCBaseListViewController& self) { self.reload(); });
}

void YCBaseListViewController::deleteEntryAtIndex(int index)
{
    // Out-of-range indexes do nothing, because entryAtIndex returns null for them.
    auto entry = entryAtIndex(index);
    if (!entry)
        return;
    // A separate service handles the delete, so it does not replace m_service or its paging.
    m_deleteService = YCYoutubeService::create(std::static_pointer_cast<YCYoutubeServiceDelegate>(sharedSelf()));
    m_deleteService->deleteFeedEntry(entry);
    // Results shrink before the view deletes the row, so the view's item count matches when it
    // asks.
    m_results->erase(m_results->begin() + index);
    if (auto* list = listView())
        list->deleteItemsAtIndexPaths({ { 0, index } });
}

void YCBaseListViewController::serviceDidDeleteWithError(YCYoutubeService&, const std::optional<platform::Error>& error)
{
    // A successful delete shows nothing; a failure shows an alert with the error.
    if (!error)
        return;
    auto alert = std::make_shared<AlertView>(localized("Failed_To_Delete"), error->localizedDescription(), std::weak_ptr<AlertViewDelegate>(), localized("OK"));
    alert->show();
}

} // namespace kinora
