/*
 * Presents the shared list logic as a single-section table view. The table acts as its own data
 * source and delegate. Cell creation, row height and the header come from the list delegate. The
 * footer is shown or removed through the base class's footer hooks as pages load. loadView must
 * run before viewDidLoad, because viewDidLoad uses the table and the container.
 */
#include "ui/browse/YCBaseTableViewController.h"

#include "platform/ui/Screen.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

void YCBaseTableViewController::loadView()
{
    // The base loadView must run first because it creates the container that sizes the table.
    YCBaseListViewController::loadView();
    // The table starts with the container's bounds and then resizes with it through the
    // autoresizing mask.
    m_tableView = std::make_shared<YZTableView>(container()->bounds());
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setBackgroundColor(YCPalette::whiteColor());
    m_tableView->setAccessibilityIdentifier("ListTable");
    // The table covers the screen and paints its background; the views under it need not.
    view()->setBackgroundColor(Color::clear());
    container()->addSubview(m_tableView);
}

void YCBaseTableViewController::viewDidLoad()
{
    auto self = std::static_pointer_cast<YCBaseTableViewController>(sharedSelf());
    // The table is wired to this object before the base setup runs, so the table already has its
    // data source and delegate during that setup.
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    YCBaseListViewController::viewDidLoad();
    // The footer is 90 points tall and takes the container's width as it is at load time.
    m_loadMoreFootView = std::make_shared<YCVideoTableViewFooter>(Rect { 0, 0, container()->bounds().width(), 90 }, false);
    std::weak_ptr<YCBaseTableViewController> weak = self;
    // The button holds the controller only weakly, so it does not keep the controller alive.
    m_loadMoreFootView->loadMoreButton()->addAction([weak](Control&) {
        if (auto list = weak.lock())
            list->didTapOnLoadMore();
    },
        ControlEventTouchUpInside);
    // A header is installed only when a delegate exists and returns one.
    if (auto d = delegate())
        if (auto header = d->createHeaderView())
            m_tableView->setTableHeaderView(header);
    m_tableView->reloadData();
}

unsigned YCBaseTableViewController::supportedInterfaceOrientations() const
{
    return InterfaceOrientationMaskPortrait;
}

int YCBaseTableViewController::numberOfRowsInSection(TableView&, int)
{
    return rowCount();
}

std::shared_ptr<TableViewCell> YCBaseTableViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto d = delegate();
    const std::string identifier = d ? d->cellIdentifer() : std::string();
    // The cell factory is registered again only when the delegate's identifier changes. Without a
    // delegate nothing is registered and the identifier is empty.
    if (d && m_registeredIdentifier != identifier) {
        std::weak_ptr<YCBaseListDelegate> weak = d;
        table.registerClass([weak](const std::string& id) -> std::shared_ptr<TableViewCell> {
            auto owner = weak.lock();
            // If the delegate is gone, the factory returns a plain cell under the requested
            // identifier.
            return owner ? owner->makeTableCell() : std::make_shared<TableViewCell>(id);
        },
            identifier);
        m_registeredIdentifier = identifier;
    }
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    // When nothing is dequeued, for example without a delegate, a plain cell is made.
    if (!cell)
        cell = std::make_shared<TableViewCell>(identifier);
    if (d)
        d->configureCell(*this, *cell, path.row);
    return cell;
}

void YCBaseTableViewController::commitEditingStyle(TableView&, TableViewCellEditingStyle style, const IndexPath& path)
{
    // Only the Delete style removes an entry; every other editing style is ignored.
    if (style == TableViewCellEditingStyle::Delete)
        deleteEntryAtIndex(path.row);
}

double YCBaseTableViewController::heightForRowAtIndexPath(TableView&, const IndexPath& path)
{
    if (auto d = delegate())
        if (auto height = d->rowHeightForCellAtRow(*this, path.row))
            return *height;
    // This default is used when there is no delegate or when the delegate gives no height for the
    // row.
    return kDefaultRowHeight;
}

void YCBaseTableViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    selectAtIndexPath(path);
}

void YCBaseTableViewController::accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath& path)
{
    accessoryTappedAtIndex(path.row);
}

void YCBaseTableViewController::footerWillLoadMore()
{
    if (m_loadMoreFootView)
        m_loadMoreFootView->setLoading(true);
}

void YCBaseTableViewController::footerDidLoadPage()
{
    if (!m_loadMoreFootView || !m_tableView)
        return;
    m_loadMoreFootView->setLoading(false);
    // The footer stays after a page only while the service reports more pages; otherwise it is
    // removed.
    if (service() && service()->hasMore())
        m_tableView->setTableFooterView(m_loadMoreFootView);
    else
        m_tableView->setTableFooterView(nullptr);
}

void YCBaseTableViewController::footerDidClear()
{
    if (m_tableView)
        m_tableView->setTableFooterView(nullptr);
}

void YCBaseTableViewController::scrollToRow(int row)
{
    // Layout is forced first so that the rows exist before the scroll. A row outside the range 0
    // to rowCount minus one is ignored: with 5 rows, row 5 does nothing.
    m_tableView->layoutIfNeeded();
    if (row >= 0 && row < rowCount())
        m_tableView->scrollToRowAtIndexPath({ 0, row }, TableViewScrollPosition::Top, false);
}

} // namespace kinora
