/*
 * Builds and runs the More tab's page. It is a table whose first section lays out the overflow
 * pages as buttons, two per row, and whose second lists other applications read from a remote
 * list. rebuildButtons turns m_viewControllers into m_buttons, one button per page at the same
 * index, and does nothing until loadView has made the table. The application list is fetched on
 * m_appsReader's thread and handed back to the main run loop through appsRead. m_loadingMoreApps
 * and m_storeViewController together decide whether the shared spinner keeps turning. Callbacks
 * hold weak pointers, so results that arrive after the page is gone are dropped.
 */
#include "ui/chrome/YCMoreViewController.h"

#include "core/Localized.h"
#include "core/ProductSwitches.h"
#include "core/YCApplication.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "ui/chrome/YCApplicationHooks.h"
#include "ui/chrome/YCInstalledApplications.h"
#include "ui/chrome/YCMoreAppCell.h"
#include "ui/chrome/YCMoreCell.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YCWebPageViewController.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"
#include "ui/chrome/YZShareService.h"

#include <algorithm>
#include <cstdio>

namespace kinora {

using namespace platform::ui;

namespace {

// Section numbers used by every data source and delegate method below; section 0 is the button
// grid and section 1 is the application list.
constexpr int kMorePagesSection = 0;
constexpr int kMoreAppsSection = 1;

// Changes the text byte by byte through std::toupper. The cast to unsigned char keeps bytes above
// 127 from reaching toupper as negative values.
std::string upperCased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

YCMoreViewController::YCMoreViewController()
    : m_appsReader(std::make_unique<platform::WorkerThreads>("YCMoreViewController"))
{
}

YCMoreViewController::~YCMoreViewController()
{
    // A read still under way ends before the page's fields go.
    m_appsReader.reset();
}

// Replaces the whole page list; the buttons are rebuilt so that button i still belongs to page i.
void YCMoreViewController::setViewControllers(std::vector<Pointer> controllers)
{
    m_viewControllers = std::move(controllers);
    rebuildButtons();
}

void YCMoreViewController::addViewController(const Pointer& controller)
{
    m_viewControllers.push_back(controller);
    rebuildButtons();
}

// The title is set only once the view exists, so an unloaded page does not load its view here;
// rebuildButtons itself waits for the table.
void YCMoreViewController::reloadPages()
{
    if (isViewLoaded())
        setTitle(localized("More"));
    rebuildButtons();
}

// The value is stored even when no buttons exist yet, so buttons built later by rebuildButtons
// take it.
void YCMoreViewController::setNowPlayerButtonEnabled(bool enabled)
{
    m_nowPlayerButtonEnabled = enabled;
    // Walks m_buttons, not the page list; rebuildButtons keeps both the same length, so index i
    // names the same page in each.
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (isNowPlayingPage(m_viewControllers[i]))
            m_buttons[i]->setEnabled(enabled);
}

// A null page counts as not the now-playing page; the match is by storyboard identifier only.
bool YCMoreViewController::isNowPlayingPage(const Pointer& page)
{
    return page && page->storyboardIdentifier() == kNowPlayingIdentifier;
}

void YCMoreViewController::openPageAtIndex(int index)
{
    // Out-of-range indexes are ignored, so a stale button index after a list change opens nothing.
    if (index < 0 || index >= static_cast<int>(m_viewControllers.size()))
        return;
    const Pointer page = m_viewControllers[static_cast<std::size_t>(index)];
    // The now-playing page is never pushed. Its button only runs the action, and only while
    // enabled and set.
    if (isNowPlayingPage(page)) {
        if (m_nowPlayerButtonEnabled && m_nowPlayingAction)
            m_nowPlayingAction();
        return;
    }
    auto navigation = navigationController();
    if (!navigation)
        return;
    // The page may still belong to the tab's navigation screen it came from, which is
    // no longer shown.
    page->removeFromParentViewController();
    navigation->pushViewController(page, true);
}

// Gives nullptr for any index out of range, which includes every index before the view has loaded,
// because no buttons exist yet.
std::shared_ptr<YCMoreButton> YCMoreViewController::buttonAtIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[static_cast<std::size_t>(index)];
}

void YCMoreViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    view()->setBackgroundColor(YCPalette::backgroundColor());
    // The table fills the container, while the spinner goes on view() itself so
    // viewWillLayoutSubviews can centre it over the whole page.
    m_tableView = std::make_shared<TableView>(container()->bounds(), TableViewStyle::Plain);
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setBackgroundColor(YCPalette::backgroundColor());
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_tableView->setAccessibilityIdentifier("more.grid");
    // Both cell classes are registered under the reuse identifiers that cellForRowAtIndexPath
    // dequeues; without this, dequeuing has no class to build.
    m_tableView->registerClass([](const std::string& id) { return std::make_shared<YCMoreCell>(id); }, YCMoreCell::kReuseIdentifier);
    m_tableView->registerClass([](const std::string& id) { return std::make_shared<YCMoreAppCell>(id); }, YCMoreAppCell::kReuseIdentifier);
    container()->addSubview(m_tableView);
    m_spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    m_spinner->setHidesWhenStopped(true);
    m_spinner->setAccessibilityIdentifier("more.spinner");
    view()->addSubview(m_spinner);
}

void YCMoreViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    setTitle(localized("More"));
    // shared_from_this needs the page to be owned by a shared pointer before viewDidLoad runs.
    auto self = std::static_pointer_cast<YCMoreViewController>(shared_from_this());
    m_shareService = std::make_shared<YZShareService>(std::static_pointer_cast<ViewController>(self), YCApplicationHooks::shared().launcher);
    std::weak_ptr<YCMoreViewController> weak = self;
    // The bar item holds only a weak pointer, so it does not keep the page alive.
    m_actionButton = std::make_shared<BarButtonItem>(BarButtonSystemItem::Action, [weak](BarButtonItem&) {
        if (auto page = weak.lock())
            page->didTapOnAction();
    });
    navigationItem()->setRightBarButtonItem(m_actionButton);
    // Data source and delegate are set only here, after loadView made the table. The
    // rebuildButtons call that follows then fills the grid, because the table now exists.
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    rebuildButtons();
}

void YCMoreViewController::viewWillAppear(bool animated)
{
    YCAdsDisplayViewController::viewWillAppear(animated);
    // Runs on every appearance, but loadMoreAppsInBackground returns at once after one read has
    // finished or while one runs, so the list is fetched at most once.
    loadMoreAppsInBackground();
}

void YCMoreViewController::viewWillLayoutSubviews()
{
    YCAdsDisplayViewController::viewWillLayoutSubviews();
    if (m_spinner) {
        const Rect b = view()->bounds();
        // A 20-by-20 spinner centred in the bounds: for 320 by 480 the frame origin is (150, 230).
        m_spinner->setFrame({ b.width() / 2 - 10, b.height() / 2 - 10, 20, 20 });
    }
}

void YCMoreViewController::rebuildButtons()
{
    if (!m_tableView)
        return;
    // Old buttons are dropped whole. Each new one captures its own index i, which
    // cellForRowAtIndexPath places in row i / 2, on the left when i is even.
    m_buttons.clear();
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (std::size_t i = 0; i < m_viewControllers.size(); ++i) {
        const auto& page = m_viewControllers[i];
        const auto item = page->tabBarItem();
        auto button = std::make_shared<YCMoreButton>(item->title(), item->image());
        button->setAccessibilityIdentifier("more.page." + std::to_string(i));
        if (isNowPlayingPage(page))
            button->setEnabled(m_nowPlayerButtonEnabled);
        const int index = static_cast<int>(i);
        // The action holds a weak pointer and an index, not the page object, so a list replaced
        // later is looked up afresh by openPageAtIndex.
        button->addAction([weak, index](Control&) {
            if (auto self = std::static_pointer_cast<YCMoreViewController>(weak.lock()))
                self->openPageAtIndex(index);
        }, ControlEventTouchUpInside);
        m_buttons.push_back(button);
    }
    m_tableView->reloadData();
}

// The list of other applications.

void YCMoreViewController::loadMoreAppsInBackground()
{
    // Guards the single read: a list already held, even an empty one, or a read under way stops a
    // second start.
    if (m_apps || m_loadingMoreApps)
        return;
    // The flag is set before the thread starts, so isLoadingContent reports true and a quick
    // second appearance does not start another read.
    m_loadingMoreApps = true;
    if (m_spinner)
        m_spinner->startAnimating();
    std::weak_ptr<YCMoreViewController> weak = std::static_pointer_cast<YCMoreViewController>(shared_from_this());
    // The address is taken here, on the main thread, and copied into the task.
    m_appsReader->start([weak, url = YCMoreAppsList::address()](std::stop_token stop) {
        auto request = platform::net::HttpRequest::get(url);
        // The read is bounded by the session's small-request timeout and a body cap of 1024 * 1024
        // bytes.
        request.totalTimeout = platform::net::HttpSession::kSmallRequestTimeout;
        request.maxBodyBytes = 1024 * 1024;
        platform::net::HttpSession session;
        // The predicate lets the session abandon the request once a stop is requested, as when the
        // destructor resets m_appsReader.
        auto answer = session.perform(request, [&stop] { return stop.stop_requested(); });
        std::vector<YCMoreApp> apps;
        // On any failure apps stays empty and is still delivered below, so m_apps becomes an empty
        // list and the read is not tried again.
        if (answer && answer->isSuccess())
            apps = YCMoreAppsList::parse(answer->body, ProductSwitches::bundleIdentifier);
        else
            platform::logLine("The list of other applications could not be read: "
                + (answer ? "status " + std::to_string(answer->status) : answer.error().localizedDescription()));
        // A stopped read delivers nothing to the main thread.
        if (stop.stop_requested())
            return;
        // The list moves into the main-thread task; the page may have gone by then, and
        // weak.lock() finds that.
        platform::RunLoop::performOnMain([weak, apps = std::move(apps)]() mutable {
            if (auto page = weak.lock())
                page->appsRead(std::move(apps));
        });
    });
}

void YCMoreViewController::appsRead(std::vector<YCMoreApp> apps)
{
    m_loadingMoreApps = false;
    // An empty list too: the read is not repeated while the page lives.
    m_apps = std::move(apps);
    if (m_tableView)
        m_tableView->reloadData();
    // The spinner is shared with the store page load, so it keeps turning while a store page is
    // still loading.
    if (m_spinner && !m_storeViewController)
        m_spinner->stopAnimating();
}

// Picks one of three labels. An installed application gives the uppercased "Open". A non-zero
// price is formatted with %g, so 1.99 gives "$1.99" and 2.0 gives "$2". A zero price gives the
// uppercased "Free".
std::string YCMoreViewController::priceText(const YCMoreApp& app)
{
    if (YCInstalledApplications::desktopEntry(app.bundleId))
        return upperCased(localized("Open"));
    if (app.price != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "$%g", app.price);
        return text;
    }
    return upperCased(localized("Free"));
}

void YCMoreViewController::didPressPurchaseButtonAtIndexPath(const IndexPath& path)
{
    // Only rows of the application section within the list read so far are acted on; anything else
    // returns quietly.
    if (path.section != kMoreAppsSection || !m_apps || path.row < 0 || path.row >= static_cast<int>(m_apps->size()))
        return;
    const YCMoreApp& app = (*m_apps)[static_cast<std::size_t>(path.row)];
    if (const auto entry = YCInstalledApplications::desktopEntry(app.bundleId)) {
        // An installed application is started through the launcher hook. Nothing happens without a
        // launcher, and a failed start is only logged.
        if (const auto& launcher = YCApplicationHooks::shared().launcher)
            if (auto started = launcher->launch(YCInstalledApplications::launchCommand(*entry)); !started)
                platform::logLine(started.error().localizedDescription());
        return;
    }
    // Only one store page loads at a time, so a second press while one loads is ignored.
    if (m_storeViewController)
        return;
    if (m_spinner)
        m_spinner->startAnimating();
    // The web page loads off screen; storePageLoaded pushes it only after it reports a successful
    // load.
    m_storeViewController = std::make_shared<YCWebPageViewController>();
    m_storeViewController->setTitle(app.name);
    std::weak_ptr<YCMoreViewController> weak = std::static_pointer_cast<YCMoreViewController>(shared_from_this());
    // The load handler holds the page weakly, so the web page does not keep the page alive.
    m_storeViewController->setLoadHandler([weak](bool loaded) {
        if (auto page = weak.lock())
            page->storePageLoaded(loaded);
    });
    m_storeViewController->loadURL(YCMoreAppsList::pageAddress(app));
}

void YCMoreViewController::storePageLoaded(bool loaded)
{
    // The slot is emptied before anything else, so isLoadingContent turns false and a new press is
    // accepted. The handler is cleared so this page no longer gets calls from it.
    const auto store = std::move(m_storeViewController);
    m_storeViewController.reset();
    store->setLoadHandler(nullptr);
    // The spinner stops unless the application list read still needs it.
    if (m_spinner && !m_loadingMoreApps)
        m_spinner->stopAnimating();
    // A failed load drops the web page without showing anything.
    if (!loaded)
        return;
    if (auto navigation = navigationController())
        navigation->pushViewController(store, true);
}

// Tell friends and rate.

void YCMoreViewController::didTapOnAction()
{
    // A tap while the sheet is shown closes it as a cancel instead of opening a second one.
    if (m_actionSheet && m_actionSheet->isVisible()) {
        m_actionSheet->dismissWithClickedButtonIndex(m_actionSheet->cancelButtonIndex(), true);
        m_actionSheet.reset();
        return;
    }
    // The page itself is the sheet's delegate. Tell_Friends is listed before Rate_this_version,
    // the order the two button constants in clickedButtonAtIndex compare against.
    m_actionSheet = std::make_shared<ActionSheet>("", std::dynamic_pointer_cast<ActionSheetDelegate>(shared_from_this()), localized("Cancel"), "",
        std::vector<std::string> { localized("Tell_Friends"), localized("Rate_this_version") });
    m_actionSheet->showFromBarButtonItem(m_actionButton, true);
}

void YCMoreViewController::clickedButtonAtIndex(ActionSheet& sheet, int buttonIndex)
{
    // Clicks from any sheet other than the current one are ignored.
    if (&sheet != m_actionSheet.get())
        return;
    // Holds the page alive until this method ends, whatever the share or review calls do to the
    // last outside reference.
    const auto keep = shared_from_this();
    if (buttonIndex == kTellFriendsButtonIndex) {
        const auto& hooks = YCApplicationHooks::shared();
        // The share text comes from the application hook; no hook means no message text.
        const std::string message = hooks.shareMessage ? hooks.shareMessage() : std::string();
        m_shareService->shareLink(ProductSwitches::storePageURL, message, m_actionButton,
            platform::formatPlaceholders(localized("Share_Dialog_Title"), { ProductSwitches::shortProductName }));
    } else if (buttonIndex == kRateButtonIndex) {
        YCApplication::shared().openReviewURL();
    }
    // Any button, Cancel included, clears the sheet, so the next action tap builds a new one.
    m_actionSheet.reset();
}

// Table.

int YCMoreViewController::numberOfRowsInSection(TableView&, int section)
{
    // Two buttons per row, rounded up: 5 pages give 3 rows, 4 give 2, and none gives 0.
    if (section == kMorePagesSection)
        return static_cast<int>((m_viewControllers.size() + 1) / 2);
    // The application section stays empty until the list has been read once.
    if (section == kMoreAppsSection && m_apps)
        return static_cast<int>(m_apps->size());
    return 0;
}

std::shared_ptr<TableViewCell> YCMoreViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    if (path.section == kMorePagesSection) {
        auto cell = std::static_pointer_cast<YCMoreCell>(table.dequeueReusableCellWithIdentifier(YCMoreCell::kReuseIdentifier));
        const auto left = static_cast<std::size_t>(path.row) * 2;
        // Row r shows buttons 2r and 2r + 1. With 5 buttons, row 2 has left = 4, so it shows
        // button 4 and an empty right slot.
        cell->setButtons(left < m_buttons.size() ? m_buttons[left] : nullptr, left + 1 < m_buttons.size() ? m_buttons[left + 1] : nullptr);
        // The now-playing button follows the player each time its row is built.
        for (std::size_t i = left; i < std::min(left + 2, m_buttons.size()); ++i)
            if (isNowPlayingPage(m_viewControllers[i]))
                m_buttons[i]->setEnabled(m_nowPlayerButtonEnabled);
        return cell;
    }
    auto cell = std::static_pointer_cast<YCMoreAppCell>(table.dequeueReusableCellWithIdentifier(YCMoreAppCell::kReuseIdentifier));
    const YCMoreApp& app = (*m_apps)[static_cast<std::size_t>(path.row)];
    cell->nameLabel()->setText(app.name);
    cell->descriptionLabel()->setText(app.description);
    cell->setPriceText(priceText(app));
    cell->setAccessibilityIdentifier("more.app." + std::to_string(path.row));
    // The icon loads asynchronously through the shared image queue.
    YZAsyncImageLoadQueue::loadImageView(cell->iconView(), app.icon, &YZAsyncImageLoadQueue::queue());
    std::weak_ptr<YCMoreViewController> weak = std::static_pointer_cast<YCMoreViewController>(shared_from_this());
    // The press looks up the cell's index path when it happens, because a reused cell may have
    // moved to another row. A cell no longer in the table gives no path, and nothing is done.
    cell->setPurchaseHandler([weak](YCMoreAppCell& pressed) {
        auto page = weak.lock();
        if (!page || !page->m_tableView)
            return;
        if (auto at = page->m_tableView->indexPathForCell(pressed))
            page->didPressPurchaseButtonAtIndexPath(*at);
    });
    return cell;
}

double YCMoreViewController::heightForRowAtIndexPath(TableView&, const IndexPath& path)
{
    // Grid rows use this page's kRowHeight and application rows use the cell class's own height.
    return path.section == kMorePagesSection ? kRowHeight : YCMoreAppCell::kRowHeight;
}

double YCMoreViewController::heightForHeaderInSection(TableView&, int section)
{
    if (section != kMoreAppsSection)
        return 0;
    // Only the application section has a header: 40 points tall on a tablet, 25 on a phone.
    return isPad() ? 40 : 25;
}

std::shared_ptr<View> YCMoreViewController::viewForHeaderInSection(TableView& table, int section)
{
    if (section != kMoreAppsSection)
        return nullptr;
    auto label = std::make_shared<Label>(Rect { 0, 0, table.bounds().width(), heightForHeaderInSection(table, section) });
    label->setBackgroundColor(Color::clear());
    label->setTextColor(YCPalette::darkGoldenTextColor());
    label->setFont(Font("HelveticaNeue", 14));
    // The title is indented with leading spaces, 12 on a tablet and 3 on a phone.
    label->setText(std::string(isPad() ? 12 : 3, ' ') + localized("More Apps"));
    return label;
}

std::optional<IndexPath> YCMoreViewController::willSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    // Grid rows cannot be selected, so taps there reach only their buttons.
    if (path.section == kMorePagesSection)
        return std::nullopt;
    return path;
}

void YCMoreViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // Selecting an application row does the same as pressing its purchase button.
    table.deselectRowAtIndexPath(path, true);
    didPressPurchaseButtonAtIndexPath(path);
}

} // namespace kinora
