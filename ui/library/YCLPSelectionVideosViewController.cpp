/*
 * Runs the video picker of a playlist import for one folder. The table's own multiple selection
 * holds the choice, and videosSelected reads it back as videos. makeInitialSelection turns the
 * videos passed in through setSelectedVideos into selected rows, matched by video ID. Checkmarks
 * are drawn by markRow and by cellForRowAtIndexPath. updateSelectAllButton keeps the bar button's
 * title in step with the selection. When the fetched folder changes, the selection is snapshotted
 * into m_selectedVideos, the table is reloaded and the selection is restored from that snapshot.
 * Closing the screen hands the selection to the delegate.
 */
#include "ui/library/YCLPSelectionVideosViewController.h"

#include "cache/KNVideoState.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataCacheService.h"
#include "core/Localized.h"
#include "service/YCStringUtil.h"
#include "ui/chrome/YCPalette.h"
#include "ui/library/YCLPVideoCell.h"
#include "ui/library/YCLibraryCellStyle.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

YCLPSelectionVideosViewController::YCLPSelectionVideosViewController()
    : m_imageLoadingQueue(std::make_unique<platform::OperationQueue>(2))
{
}

// Detaches this controller as delegate so no later store change reaches an object being destroyed.
YCLPSelectionVideosViewController::~YCLPSelectionVideosViewController()
{
    if (m_fetchedResultsController)
        m_fetchedResultsController->setDelegate({});
}

void YCLPSelectionVideosViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    m_tableView = std::make_shared<YZTableView>(container()->bounds());
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setBackgroundColor(YCPalette::whiteColor());
    m_tableView->setSeparatorColor(YCPalette::seperatorColor());
    m_tableView->setRowHeight(kRowHeight);
    // Several rows can be selected, and this selection is what videosSelected reports.
    m_tableView->setAllowsMultipleSelection(true);
    m_tableView->setAccessibilityIdentifier("VideoPickerTable");
    container()->addSubview(m_tableView);
}

void YCLPSelectionVideosViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    auto self = std::static_pointer_cast<YCLPSelectionVideosViewController>(shared_from_this());
    // The Select All closure holds only a weak pointer, so the button does not keep the picker
    // alive.
    std::weak_ptr<YCLPSelectionVideosViewController> weak = self;
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    setTitle(m_folder ? m_folder->name() : std::string());
    m_selectAllButton = std::make_shared<BarButtonItem>(localized("Select All"), BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
        auto picker = weak.lock();
        if (!picker)
            return;
        // Toggles the selection: 3 of 5 rows selected selects all five; 5 of 5 deselects all. With
        // no rows, 0 < 0 is false, and deselecting nothing changes nothing.
        if (picker->videosSelected().size() < static_cast<std::size_t>(picker->m_tableView->numberOfRowsInSection(0)))
            picker->didTapOnSelectAll();
        else
            picker->didTapOnDeselectAll();
    });
    m_selectAllButton->setAccessibilityIdentifier("SelectAllButton");
    navigationItem()->setRightBarButtonItem(m_selectAllButton);
    // Only finished videos of this folder, newest first; without a cache, a folder or a parsed
    // predicate, the table has zero rows.
    if (const auto cache = StoreServices::shared().cache; cache && m_folder) {
        auto filter = platform::Predicate::parse("state == %d && folder.name == %@",
            { platform::Value(static_cast<std::int64_t>(KNVideoState::Finished)), platform::Value(m_folder->name()) });
        if (filter)
            m_fetchedResultsController = cache->fetchedResultsControllerWithSortDescriptors(
                std::vector<platform::SortDescriptor> { { "lastModified", platform::SortOrder::Descending } }, std::move(*filter),
                std::static_pointer_cast<platform::FetchedResultsControllerDelegate>(self));
    }
    // Rows must exist before makeInitialSelection can select them.
    m_tableView->reloadData();
    makeInitialSelection();
}

void YCLPSelectionVideosViewController::viewWillDisappear(bool animated)
{
    YCAdsDisplayViewController::viewWillDisappear(animated);
    // Runs on every disappearance and hands the selection and folder name to the delegate; nothing
    // is reported without a delegate or a folder.
    if (auto owner = delegate(); owner && m_folder)
        owner->didFinishSelection(videosSelected(), m_folder->name());
}

void YCLPSelectionVideosViewController::makeInitialSelection()
{
    if (!m_fetchedResultsController)
        return;
    const auto& objects = m_fetchedResultsController->fetchedObjects();
    for (std::size_t row = objects.size(); row-- > 0;) {
        const auto video = std::static_pointer_cast<KNVideo>(objects[row]);
        // Matches by video ID rather than by pointer, so another object for the same video still
        // counts; null entries are ignored. Each row scans the whole list.
        const bool chosen = std::any_of(m_selectedVideos.begin(), m_selectedVideos.end(),
            [&](const std::shared_ptr<KNVideo>& selected) { return selected && selected->videoID() == video->videoID(); });
        if (chosen)
            m_tableView->selectRowAtIndexPath(IndexPath { 0, static_cast<int>(row) }, false, TableViewScrollPosition::None);
    }
    // Programmatic selection sets no accessory, so visible rows get their checkmarks here; rows
    // off screen get them in cellForRowAtIndexPath.
    for (const auto& path : m_tableView->indexPathsForVisibleRows())
        markRow(path);
    updateSelectAllButton();
}

std::vector<std::shared_ptr<KNVideo>> YCLPSelectionVideosViewController::videosSelected() const
{
    std::vector<std::shared_ptr<KNVideo>> videos;
    // Empty before the view has loaded or when there is no fetch.
    if (!m_fetchedResultsController || !m_tableView)
        return videos;
    for (const auto& path : m_tableView->indexPathsForSelectedRows())
        if (auto object = m_fetchedResultsController->objectAtIndexPath({ 0, static_cast<std::size_t>(path.row) }))
            videos.push_back(std::static_pointer_cast<KNVideo>(object));
    return videos;
}

bool YCLPSelectionVideosViewController::isIndexPathSelected(const IndexPath& path) const
{
    // A linear search through the table's selected paths.
    const auto selected = m_tableView->indexPathsForSelectedRows();
    return std::find(selected.begin(), selected.end(), path) != selected.end();
}

void YCLPSelectionVideosViewController::didTapOnSelectAll()
{
    const int rows = m_tableView->numberOfRowsInSection(0);
    // Selects every row of section 0 without animation, including rows off screen.
    for (int row = 0; row < rows; ++row)
        m_tableView->selectRowAtIndexPath(IndexPath { 0, row }, false, TableViewScrollPosition::None);
    // Only visible cells can be marked; the rest are marked when they are dequeued.
    for (const auto& path : m_tableView->indexPathsForVisibleRows())
        markRow(path);
    updateSelectAllButton();
}

void YCLPSelectionVideosViewController::didTapOnDeselectAll()
{
    // Deselects without animation.
    for (const auto& path : m_tableView->indexPathsForSelectedRows())
        m_tableView->deselectRowAtIndexPath(path, false);
    for (const auto& path : m_tableView->indexPathsForVisibleRows())
        markRow(path);
    updateSelectAllButton();
}

void YCLPSelectionVideosViewController::updateSelectAllButton()
{
    if (!m_selectAllButton)
        return;
    const auto rows = static_cast<std::size_t>(m_tableView->numberOfRowsInSection(0));
    // The title reads Deselect All only when at least one row exists and every row is selected; an
    // empty list shows Select All.
    const bool all = rows > 0 && m_tableView->indexPathsForSelectedRows().size() >= rows;
    m_selectAllButton->setTitle(localized(all ? "Deselect All" : "Select All"));
}

void YCLPSelectionVideosViewController::markRow(const IndexPath& path)
{
    // A row off screen has no cell and is skipped.
    if (auto cell = m_tableView->cellForRowAtIndexPath(path))
        cell->setAccessoryType(isIndexPathSelected(path) ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
}

int YCLPSelectionVideosViewController::numberOfRowsInSection(TableView&, int)
{
    // Zero without a fetch, so the table never asks for cells then.
    return m_fetchedResultsController ? static_cast<int>(m_fetchedResultsController->count()) : 0;
}

std::shared_ptr<TableViewCell> YCLPSelectionVideosViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<YCLPVideoCell>(table.dequeueReusableCellWithIdentifier(YCLPVideoCell::kCellIdentifier));
    if (!cell)
        cell = std::make_shared<YCLPVideoCell>();
    auto video = std::static_pointer_cast<KNVideo>(m_fetchedResultsController->objectAtIndexPath({ 0, static_cast<std::size_t>(path.row) }));
    if (!video)
        return cell;
    cell->titleLabel()->setText(video->title());
    cell->authorLabel()->setText(video->author());
    cell->durationLabel()->setText(YCStringUtil::formatDurationWithNumber(static_cast<double>(video->duration())));
    cell->noLabel()->setText("");
    // The accessory is set on every cell, so a reused cell does not keep the previous row's
    // checkmark.
    cell->setAccessoryType(isIndexPathSelected(path) ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
    YCLibraryCellStyle::loadThumbnail(cell->thumbnailView(), cell->shownThumbnailURL(), video->thumbnailPathOrURL(), false, m_imageLoadingQueue.get());
    cell->setNeedsLayout();
    return cell;
}

void YCLPSelectionVideosViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    // The table has already changed its selection; only the checkmark and the button title follow
    // it.
    markRow(path);
    updateSelectAllButton();
}

void YCLPSelectionVideosViewController::didDeselectRowAtIndexPath(TableView&, const IndexPath& path)
{
    markRow(path);
    updateSelectAllButton();
}

void YCLPSelectionVideosViewController::controllerWillChangeContent(platform::FetchedResultsController&)
{
    // Rows come and go under the selection: the chosen videos stay chosen.
    m_selectedVideos = videosSelected();
}

void YCLPSelectionVideosViewController::controllerDidChangeContent(platform::FetchedResultsController&)
{
    // A full reload rather than batched row updates, after which the snapshot is selected again by
    // video ID; a chosen video that left the folder then drops out of the selection.
    m_tableView->reloadData();
    makeInitialSelection();
}

} // namespace kinora
