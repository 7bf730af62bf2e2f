/*
 * Lists every finished download, newest first, in a table and plays them all from the tapped row.
 * The view first builds the table, then connects itself as the table's data source and delegate
 * and opens a fetched results controller on the cache. The table asks for rows and cells through
 * the data source methods, and each cell is filled by configureCell. Store changes arrive as a
 * will-change, per-object and did-change sequence, which is mirrored into one batched table
 * update. Rows that moved are remembered until that batch ends.
 */
#include "ui/library/YCLPAllVideoViewController.h"

#include "cache/KNVideo.h"
#include "cache/KNVideoState.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataCacheService.h"
#include "core/Localized.h"
#include "platform/ui/Screen.h"
#include "service/YCStringUtil.h"
#include "ui/chrome/YCPalette.h"
#include "ui/library/YCLPVideoCell.h"
#include "ui/library/YCLibraryCellStyle.h"
#include "ui/library/YCLibraryPlayback.h"

namespace kinora {

using namespace platform::ui;
using platform::FetchedResultsChangeType;

YCLPAllVideoViewController::YCLPAllVideoViewController()
    : m_imageLoadingQueue(std::make_unique<platform::OperationQueue>(2))
{
}

YCLPAllVideoViewController::~YCLPAllVideoViewController()
{
    // Detaches this controller as delegate so no later store change reaches an object being
    // destroyed.
    if (m_fetchedResultsController)
        m_fetchedResultsController->setDelegate({});
}

void YCLPAllVideoViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    // The table fills the container and resizes with it; it is the table every other method reads
    // through m_tableView.
    m_tableView = std::make_shared<YZTableView>(container()->bounds());
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setBackgroundColor(YCPalette::whiteColor());
    m_tableView->setSeparatorColor(YCPalette::seperatorColor());
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setAccessibilityIdentifier("FinishedVideosTable");
    container()->addSubview(m_tableView);
}

void YCLPAllVideoViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    // shared_from_this needs this controller to be owned by a shared_ptr by the time the view
    // loads.
    auto self = std::static_pointer_cast<YCLPAllVideoViewController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    setTitle(localized("All"));
    if (const auto cache = StoreServices::shared().cache) {
        // Only videos in the Finished state; if the predicate fails to parse or no cache exists,
        // m_fetchedResultsController stays null and the table shows zero rows.
        auto finished = platform::Predicate::parse("state == %d", { platform::Value(static_cast<std::int64_t>(KNVideoState::Finished)) });
        if (finished)
            m_fetchedResultsController = cache->fetchedResultsControllerWithSortDescriptors(
                std::vector<platform::SortDescriptor> { { "lastModified", platform::SortOrder::Descending } }, std::move(*finished),
                std::static_pointer_cast<platform::FetchedResultsControllerDelegate>(self));
    }
    // The fetch is set up before this reload, so the first layout already counts its rows.
    m_tableView->reloadData();
}

void YCLPAllVideoViewController::viewWillAppear(bool animated)
{
    YCAdsDisplayViewController::viewWillAppear(animated);
    // Passing no index path clears any row left selected, for example after coming back from the
    // player.
    m_tableView->selectRowAtIndexPath(std::nullopt, false, TableViewScrollPosition::None);
}

unsigned YCLPAllVideoViewController::supportedInterfaceOrientations() const
{
    // Every orientation on a pad, portrait only elsewhere.
    return isPad() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskPortrait;
}

int YCLPAllVideoViewController::numberOfRowsInSection(TableView&, int)
{
    return m_fetchedResultsController ? static_cast<int>(m_fetchedResultsController->count()) : 0;
}

std::shared_ptr<TableViewCell> YCLPAllVideoViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // A dequeued cell of another type is replaced, so configureCell always gets a YCLPVideoCell.
    auto cell = table.dequeueReusableCellWithIdentifier(YCLPVideoCell::kCellIdentifier);
    if (!std::dynamic_pointer_cast<YCLPVideoCell>(cell))
        cell = std::make_shared<YCLPVideoCell>();
    configureCell(*cell, path.row);
    return cell;
}

void YCLPAllVideoViewController::configureCell(TableViewCell& tableCell, int row)
{
    // Rows map to section 0 of the fetch; the cell is left untouched when it is not a
    // YCLPVideoCell or the row has no video.
    auto* cell = dynamic_cast<YCLPVideoCell*>(&tableCell);
    auto video = m_fetchedResultsController ? std::dynamic_pointer_cast<KNVideo>(m_fetchedResultsController->objectAtIndexPath({ 0, static_cast<std::size_t>(row) })) : nullptr;
    if (!cell || !video)
        return;
    cell->titleLabel()->setText(video->title());
    cell->authorLabel()->setText(video->author());
    cell->durationLabel()->setText(YCStringUtil::formatDurationWithNumber(static_cast<double>(video->duration())));
    // This list shows no numbers, so a reused cell's number is cleared.
    cell->noLabel()->setText("");
    YCLibraryCellStyle::loadThumbnail(cell->thumbnailView(), cell->shownThumbnailURL(), video->thumbnailPathOrURL(), false, m_imageLoadingQueue.get());
    cell->setNeedsLayout();
}

void YCLPAllVideoViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // Deselected at once, so the row does not stay highlighted under the player.
    table.deselectRowAtIndexPath(path, true);
    if (!m_fetchedResultsController)
        return;
    std::vector<std::shared_ptr<KNVideo>> videos;
    // The whole fetch, in its order, is passed to the player, so row 3 starts the fourth video and
    // the rest follow after it.
    for (const auto& object : m_fetchedResultsController->fetchedObjects())
        videos.push_back(std::static_pointer_cast<KNVideo>(object));
    YCLibraryPlayback::play(*this, KNVideo::playerVideosOfVideos(videos), path.row);
}

void YCLPAllVideoViewController::controllerWillChangeContent(platform::FetchedResultsController&)
{
    // Starts a batch that controllerDidChangeContent closes with endUpdates; moves collected for
    // an earlier batch are dropped here.
    m_movedRows.clear();
    m_tableView->beginUpdates();
}

void YCLPAllVideoViewController::didChangeObject(platform::FetchedResultsController&, const std::shared_ptr<platform::ManagedObject>&,
    std::optional<platform::IndexPath> indexPath, FetchedResultsChangeType type, std::optional<platform::IndexPath> newIndexPath)
{
    // Converts the store's size_t index path to the table's int index path.
    auto path = [](const platform::IndexPath& p) { return IndexPath { static_cast<int>(p.section), static_cast<int>(p.row) }; };
    switch (type) {
    case FetchedResultsChangeType::Insert:
        // Inserts use the new path and deletes use the old one, matching where the row will be or
        // was.
        m_tableView->insertRowsAtIndexPaths({ path(*newIndexPath) }, TableViewRowAnimation::Automatic);
        break;
    case FetchedResultsChangeType::Delete:
        m_tableView->deleteRowsAtIndexPaths({ path(*indexPath) }, TableViewRowAnimation::Automatic);
        break;
    case FetchedResultsChangeType::Move:
        m_tableView->moveRowAtIndexPath(path(*indexPath), path(*newIndexPath));
        // A move alone does not redraw the cell, so its new row is kept for reconfiguring once the
        // batch ends.
        m_movedRows.push_back(static_cast<int>(newIndexPath->row));
        break;
    case FetchedResultsChangeType::Update:
        // Only a visible row has a cell; a changed row off screen is filled when it scrolls in.
        if (auto cell = m_tableView->cellForRowAtIndexPath(path(*indexPath)))
            configureCell(*cell, static_cast<int>(newIndexPath->row));
        break;
    }
}

void YCLPAllVideoViewController::controllerDidChangeContent(platform::FetchedResultsController&)
{
    // Moved rows are reconfigured after endUpdates, when the cells sit at their new rows;
    // std::exchange also empties the list for the next batch.
    m_tableView->endUpdates();
    for (const int row : std::exchange(m_movedRows, {}))
        if (auto cell = m_tableView->cellForRowAtIndexPath({ 0, row }))
            configureCell(*cell, row);
}

} // namespace kinora
