/*
 * Shows the items of one local playlist in a table fed by the playlist's item service, and keeps
 * the table, the empty label and the bar buttons in step with the store. viewDidLoad creates the
 * service and registers this controller as its delegate and as the table's data source and
 * delegate. The service's change reports, bracketed by controllerWillChangeContent and
 * controllerDidChangeContent, then insert, delete, move and refresh rows. Afterwards the visible
 * rows are renumbered and sync runs. A drag by the user is written to the store while
 * m_userDrivenChange is set, so its reports leave the table alone.
 */
#include "ui/library/YCLPVideosViewController.h"

#include "cache/KNPBVideo.h"
#include "cache/KNVideoState.h"
#include "cache/StoreServices.h"
#include "core/Localized.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"
#include "service/YCStringUtil.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"
#include "ui/library/YCLibraryCellStyle.h"
#include "ui/library/YCLPSelectionFoldersViewController.h"
#include "ui/library/YCLPVideoCell.h"
#include "ui/library/YCLibraryPlayback.h"

namespace kinora {

using namespace platform::ui;
using platform::FetchedResultsChangeType;

YCLPVideosViewController::YCLPVideosViewController()
    : m_imageLoadingQueue(std::make_unique<platform::OperationQueue>(2))
{
}

YCLPVideosViewController::~YCLPVideosViewController()
{
    // The import picker is handed the same service, so the delegate is cleared to stop reports
    // reaching a controller that is being destroyed.
    if (m_coreDataservice)
        m_coreDataservice->setDelegate({});
}

std::shared_ptr<YCLPVideosViewController> YCLPVideosViewController::sharedSelf()
{
    // The controller must already be owned by a std::shared_ptr; otherwise shared_from_this throws
    // std::bad_weak_ptr.
    return std::static_pointer_cast<YCLPVideosViewController>(shared_from_this());
}

void YCLPVideosViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    auto content = container();
    m_tableView = std::make_shared<YZTableView>(content->bounds());
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setBackgroundColor(YCPalette::whiteColor());
    m_tableView->setSeparatorColor(YCPalette::seperatorColor());
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setAccessibilityIdentifier("PlaylistTable");
    content->addSubview(m_tableView);
    // The label is inset 20 points on each side. It is added after the table, so it lies above it.
    m_noVideosLabel = std::make_shared<Label>(Rect { 20, 0, content->bounds().width() - 40, content->bounds().height() });
    m_noVideosLabel->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_noVideosLabel->setNumberOfLines(0);
    m_noVideosLabel->setTextAlignment(TextAlignment::Center);
    m_noVideosLabel->setTextColor(Color::darkGrey());
    m_noVideosLabel->setAccessibilityIdentifier("NoVideosLabel");
    content->addSubview(m_noVideosLabel);
}

void YCLPVideosViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    // The buttons are owned by this controller, so their actions capture it weakly; a strong
    // capture would keep the controller alive through its own buttons.
    auto self = sharedSelf();
    std::weak_ptr<YCLPVideosViewController> weak = self;
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_importButton = std::make_shared<BarButtonItem>(localized("Import"), BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
        if (auto screen = weak.lock())
            screen->didTapOnImport();
    });
    m_importButton->setAccessibilityIdentifier("ImportButton");
    m_organizeButton = std::make_shared<BarButtonItem>(localized("Organize"), BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
        if (auto screen = weak.lock())
            screen->didTapOnOrganize();
    });
    m_organizeButton->setAccessibilityIdentifier("OrganizeButton");
    // Without a store stack the service stays null, and every method then treats the playlist as
    // empty.
    if (const auto& services = StoreServices::shared(); services.stack) {
        // This relies on setPlaylist having been called before the view loads.
        m_coreDataservice = YCCoreDataPBVideoService::create(services.stack, m_playlist);
        m_coreDataservice->setDelegate(std::static_pointer_cast<platform::FetchedResultsControllerDelegate>(self));
    }
    setTitle(m_playlist ? m_playlist->name() : std::string());
    m_noVideosLabel->setText(localized("No_Video_In_Playbox_Playlist"));
    m_tableView->reloadData();
    // This sets the Organize title and style and picks the first bar items.
    setEditing(false, false);
}

void YCLPVideosViewController::viewWillAppear(bool animated)
{
    YCAdsDisplayViewController::viewWillAppear(animated);
    // Items may have changed while the screen was hidden. Passing nullopt clears any row left
    // selected.
    sync();
    m_tableView->selectRowAtIndexPath(std::nullopt, false, TableViewScrollPosition::None);
}

unsigned YCLPVideosViewController::supportedInterfaceOrientations() const
{
    return isPad() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskPortrait;
}

std::vector<std::shared_ptr<KNVideo>> YCLPVideosViewController::videos() const
{
    std::vector<std::shared_ptr<KNVideo>> list;
    if (!m_coreDataservice)
        return list;
    // Items with no video are left out, so the list can be shorter than the service's count.
    for (const auto& item : m_coreDataservice->items())
        if (auto video = item->video())
            list.push_back(std::move(video));
    return list;
}

void YCLPVideosViewController::sync()
{
    // The label shows only when there is no service or no item, and it is raised above the table
    // so the empty table does not cover it.
    const bool empty = !m_coreDataservice || m_coreDataservice->count() == 0;
    if (m_noVideosLabel) {
        m_noVideosLabel->setHidden(!empty);
        if (empty)
            container()->bringSubviewToFront(m_noVideosLabel.get());
    }
    updateBarItems();
}

void YCLPVideosViewController::updateBarItems()
{
    // The buttons exist only after viewDidLoad, so earlier calls do nothing.
    if (!m_organizeButton)
        return;
    const bool empty = !m_coreDataservice || m_coreDataservice->count() == 0;
    // While editing, both buttons show, whatever the count.
    if (editing()) {
        navigationItem()->setLeftBarButtonItem(m_importButton);
        navigationItem()->setRightBarButtonItem(m_organizeButton);
    } else if (isPad()) {
        // The detail pane has no back item: both buttons stay.
        navigationItem()->setLeftBarButtonItem(m_importButton);
        navigationItem()->setRightBarButtonItem(empty ? nullptr : m_organizeButton);
    } else {
        // On a phone the left slot stays free for the back item. The right slot holds Import for
        // an empty playlist, since there is nothing to organize.
        navigationItem()->setLeftBarButtonItem(nullptr);
        navigationItem()->setRightBarButtonItem(empty ? m_importButton : m_organizeButton);
    }
}

void YCLPVideosViewController::setEditing(bool editing, bool animated)
{
    // The base call runs first so that editing() already has the new value when updateBarItems
    // reads it.
    ViewController::setEditing(editing, animated);
    if (m_tableView)
        m_tableView->setEditing(editing, animated);
    if (m_organizeButton) {
        m_organizeButton->setTitle(localized(editing ? "Done" : "Organize"));
        m_organizeButton->setStyle(editing ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered);
    }
    updateBarItems();
}

void YCLPVideosViewController::didTapOnOrganize()
{
    setEditing(!editing(), true);
}

void YCLPVideosViewController::didTapOnImport()
{
    // Any edit mode is ended before the picker is shown.
    setEditing(false, true);
    import();
}

void YCLPVideosViewController::import()
{
    if (!m_coreDataservice)
        return;
    auto picker = std::make_shared<YCLPSelectionFoldersViewController>();
    // The picker works on this controller's own service, so imported items come back here as
    // Insert reports.
    picker->setPlaylistVideosCoreDataService(m_coreDataservice);
    auto navigation = std::make_shared<YCNavigationController>(picker);
    if (isPad())
        navigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presentViewController(navigation, true);
}

void YCLPVideosViewController::reloadNoOfIndexPaths()
{
    if (!m_tableView)
        return;
    // Only visible rows are renumbered; rows scrolled in later get their number from
    // configureCell. Example: after a drop from row 0 to row 2, the rows read 1, 2, 3 again.
    for (const auto& path : m_tableView->indexPathsForVisibleRows())
        if (auto cell = std::dynamic_pointer_cast<YCLPVideoCell>(m_tableView->cellForRowAtIndexPath(path)))
            cell->noLabel()->setText(std::to_string(path.row + 1));
}

int YCLPVideosViewController::numberOfRowsInSection(TableView&, int)
{
    return m_coreDataservice ? static_cast<int>(m_coreDataservice->count()) : 0;
}

std::shared_ptr<TableViewCell> YCLPVideosViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<YCLPVideoCell>(table.dequeueReusableCellWithIdentifier(YCLPVideoCell::kCellIdentifier));
    if (!cell)
        cell = std::make_shared<YCLPVideoCell>();
    configureCell(*cell, path.row);
    return cell;
}

void YCLPVideosViewController::configureCell(TableViewCell& tableCell, int row)
{
    auto* cell = dynamic_cast<YCLPVideoCell*>(&tableCell);
    // This is null when there is no service or the object is not a KNPBVideo; the cell is then
    // left as it was.
    auto item = m_coreDataservice ? std::dynamic_pointer_cast<KNPBVideo>(m_coreDataservice->objectAtIndex(static_cast<std::size_t>(row))) : nullptr;
    auto video = item ? item->video() : nullptr;
    if (!cell || !video)
        return;
    cell->titleLabel()->setText(video->title());
    cell->authorLabel()->setText(video->author());
    cell->durationLabel()->setText(YCStringUtil::formatDurationWithNumber(static_cast<double>(video->duration())));
    // Rows count from 0 but the numbers from 1, so row 0 shows "1". A non-empty number also gives
    // the cell its 30-point number column.
    cell->noLabel()->setText(std::to_string(row + 1));
    cell->setShowsReorderControl(true);
    // The cell's remembered address lets a second configure for the same video skip reloading the
    // picture.
    YCLibraryCellStyle::loadThumbnail(cell->thumbnailView(), cell->shownThumbnailURL(), video->thumbnailPathOrURL(), false, m_imageLoadingQueue.get());
    // The number text changes where the thumbnail sits, so the cell is laid out again.
    cell->setNeedsLayout();
}

void YCLPVideosViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    table.deselectRowAtIndexPath(path, true);
    const auto list = videos();
    // The video list skips items without a video, so a row beyond its end is ignored.
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= list.size())
        return;
    // The queue keeps the finished videos; the tapped one's place among them is the start.
    int start = 0;
    // Example: if rows 0 and 2 are finished and row 1 is not, a tap on row 3 gives start 2.
    for (int i = 0; i < path.row; ++i)
        if (list[static_cast<std::size_t>(i)]->state() == KNVideoState::Finished)
            ++start;
    // play clamps the start into the queue's range and does nothing for an empty queue.
    YCLibraryPlayback::play(*this, KNVideo::playerVideosOfVideos(list), start);
}

void YCLPVideosViewController::commitEditingStyle(TableView&, TableViewCellEditingStyle style, const IndexPath& path)
{
    // The video stays in the downloads; only the item goes.
    if (style == TableViewCellEditingStyle::Delete && m_coreDataservice)
        m_coreDataservice->deleteObjectAtIndex(static_cast<std::size_t>(path.row));
}

void YCLPVideosViewController::moveRowAtIndexPath(TableView&, const IndexPath& from, const IndexPath& to)
{
    // Dropping a row onto its own place changes nothing.
    if (!m_coreDataservice || from == to)
        return;
    auto item = std::dynamic_pointer_cast<KNPBVideo>(m_coreDataservice->objectAtIndex(static_cast<std::size_t>(from.row)));
    if (!item)
        return;
    // The table shows the drop itself; the store's report of the new order must not move
    // the row a second time.
    m_userDrivenChange = true;
    // The flag is up only while moveVideo runs, so only reports sent during this call are skipped.
    m_coreDataservice->moveVideo(item, to.row);
    m_userDrivenChange = false;
    // The numbers follow once the table has put the row in its place.
    std::weak_ptr<YCLPVideosViewController> weak = sharedSelf();
    // Posting to the main run loop delays the renumbering until after the table finishes this
    // drop.
    platform::RunLoop::main().post([weak] {
        if (auto self = weak.lock())
            self->reloadNoOfIndexPaths();
    });
}

void YCLPVideosViewController::controllerWillChangeContent(platform::FetchedResultsController&)
{
    // Moves from an earlier batch are discarded.
    m_movedRows.clear();
    // For a user drag both beginUpdates and endUpdates are skipped, so the pair stays balanced.
    if (!m_userDrivenChange && m_tableView)
        m_tableView->beginUpdates();
}

void YCLPVideosViewController::didChangeObject(platform::FetchedResultsController&, const std::shared_ptr<platform::ManagedObject>&,
    std::optional<platform::IndexPath> indexPath, FetchedResultsChangeType type, std::optional<platform::IndexPath> newIndexPath)
{
    if (m_userDrivenChange || !m_tableView)
        return;
    // The store's index path is converted to the table's, with section and row cast to int.
    auto path = [](const platform::IndexPath& p) { return IndexPath { static_cast<int>(p.section), static_cast<int>(p.row) }; };
    switch (type) {
    case FetchedResultsChangeType::Insert:
        m_tableView->insertRowsAtIndexPaths({ path(*newIndexPath) }, TableViewRowAnimation::Automatic);
        break;
    case FetchedResultsChangeType::Delete:
        m_tableView->deleteRowsAtIndexPaths({ path(*indexPath) }, TableViewRowAnimation::Automatic);
        break;
    case FetchedResultsChangeType::Move:
        m_tableView->moveRowAtIndexPath(path(*indexPath), path(*newIndexPath));
        // Destination rows are kept so that their cells can be configured again after endUpdates.
        m_movedRows.push_back(static_cast<int>(newIndexPath->row));
        break;
    case FetchedResultsChangeType::Update:
        // Only a visible row has a cell to refresh; other rows are configured when they scroll in.
        if (auto cell = m_tableView->cellForRowAtIndexPath(path(*indexPath)))
            configureCell(*cell, static_cast<int>(newIndexPath->row));
        break;
    }
}

void YCLPVideosViewController::controllerDidChangeContent(platform::FetchedResultsController&)
{
    if (!m_userDrivenChange && m_tableView) {
        // std::exchange empties m_movedRows while the loop walks the old rows.
        m_tableView->endUpdates();
        // Moved rows keep their cells, which may show what changed with the move.
        for (const int row : std::exchange(m_movedRows, {}))
            if (auto cell = m_tableView->cellForRowAtIndexPath({ 0, row }))
                configureCell(*cell, row);
    }
    // Renumbering and sync run for user drags too, since those skipped the table updates above.
    reloadNoOfIndexPaths();
    sync();
}

} // namespace kinora
