/*
 * Implements the grid side of the list protocol. Between beginUpdates and endUpdates, insert,
 * delete, reload and move calls are only queued, and endUpdates replays them in recorded order
 * inside one performBatchUpdates. Selecting with a scroll position computes and clamps the content
 * offset here. prepareCell gives each cell the grid's editing state and binds its buttons once to
 * the grid's handlers.
 */
#include "ui/browse/YZCollectionView.h"

#include "ui/browse/YZCollectionViewCell.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

std::vector<YZListViewProtocol::ViewPointer> YZCollectionView::visibleCells() const
{
    std::vector<ViewPointer> cells;
    for (auto& cell : CollectionView::visibleCells())
        cells.push_back(cell);
    return cells;
}

std::optional<IndexPath> YZCollectionView::indexPathForSelectedItem() const
{
    auto selected = indexPathsForSelectedItems();
    if (selected.empty())
        return std::nullopt;
    // With several items selected, only the first one the platform reports counts.
    return selected.front();
}

void YZCollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& path, bool animated, TableViewScrollPosition position)
{
    // An empty path deselects every selected item and does not scroll.
    if (!path) {
        for (const auto& selected : indexPathsForSelectedItems())
            deselectItemAtIndexPath(selected, animated);
        return;
    }
    CollectionView::selectItemAtIndexPath(path, animated);
    if (position == TableViewScrollPosition::None)
        return;
    // Items just inserted have their frames after a layout pass.
    layoutIfNeeded();
    const auto frame = collectionViewLayout()->frameForItem(*path);
    if (!frame)
        return;
    const double height = bounds().height();
    // Example with a view height of 400 and an item spanning y 900 to 1100: Middle gives 1000 -
    // 200 = 800, Bottom gives 1100 - 400 = 700, and any other position gives the item's top, 900.
    double y = frame->y();
    if (position == TableViewScrollPosition::Middle)
        y = frame->midY() - height / 2;
    else if (position == TableViewScrollPosition::Bottom)
        y = frame->maxY() - height;
    // When the content is shorter than the view this is 0, which pins the offset to the top.
    const double bottom = std::max(0.0, contentSize().height - height);
    setContentOffset({ contentOffset().x, std::clamp(y, 0.0, bottom) }, animated);
}

void YZCollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& paths)
{
    // Outside a begin/end pair the change goes straight to the collection view, and the three
    // methods below follow the same rule.
    if (!m_objectChanges)
        return CollectionView::insertItemsAtIndexPaths(paths);
    for (const auto& path : paths)
        m_objectChanges->push_back({ ChangeKind::Insert, path, path });
}

void YZCollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths)
{
    if (!m_objectChanges)
        return CollectionView::deleteItemsAtIndexPaths(paths);
    for (const auto& path : paths)
        m_objectChanges->push_back({ ChangeKind::Delete, path, path });
}

void YZCollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths)
{
    if (!m_objectChanges)
        return CollectionView::reloadItemsAtIndexPaths(paths);
    for (const auto& path : paths)
        m_objectChanges->push_back({ ChangeKind::Reload, path, path });
}

void YZCollectionView::moveItemAtIndexPath(const IndexPath& from, const IndexPath& to)
{
    if (!m_objectChanges)
        return CollectionView::moveItemAtIndexPath(from, to);
    m_objectChanges->push_back({ ChangeKind::Move, from, to });
}

void YZCollectionView::endUpdates()
{
    auto changes = std::move(m_objectChanges);
    // Moving from an optional leaves it engaged, so reset is what ends recording mode; later calls
    // then go straight through.
    m_objectChanges.reset();
    // Calling endUpdates without beginUpdates, or with nothing recorded, does nothing.
    if (!changes || changes->empty())
        return;
    performBatchUpdates([&] {
        for (const auto& change : *changes) {
            switch (change.kind) {
            // These are base-class calls, so the replay is not queued again.
            case ChangeKind::Insert: CollectionView::insertItemsAtIndexPaths({ change.path }); break;
            case ChangeKind::Delete: CollectionView::deleteItemsAtIndexPaths({ change.path }); break;
            case ChangeKind::Move: CollectionView::moveItemAtIndexPath(change.path, change.to); break;
            case ChangeKind::Reload: CollectionView::reloadItemsAtIndexPaths({ change.path }); break;
            }
        }
    });
}

void YZCollectionView::setListEditing(bool editing)
{
    m_editing = editing;
    setAllowsSelection(!editing);
    // Only visible cells are updated here; cells dequeued later get the state from prepareCell.
    for (auto& cell : CollectionView::visibleCells())
        if (auto yz = std::dynamic_pointer_cast<YZCollectionViewCell>(cell))
            yz->setEditing(editing);
}

void YZCollectionView::prepareCell(YZCollectionViewCell& cell)
{
    cell.setEditing(m_editing);
    auto bind = [this, &cell](const std::shared_ptr<Button>& button, bool isDelete) {
        // A button that already has a touch-up action was bound on an earlier dequeue, so reused
        // cells are not bound twice.
        if (button->actionCountForEvents(ControlEventTouchUpInside) > 0)
            return;
        std::weak_ptr<View> weakCell = cell.shared_from_this();
        std::weak_ptr<View> weakGrid = shared_from_this();
        button->addAction([weakCell, weakGrid, isDelete](Control&) {
            auto grid = std::dynamic_pointer_cast<YZCollectionView>(weakGrid.lock());
            auto owner = std::dynamic_pointer_cast<CollectionViewCell>(weakCell.lock());
            if (!grid || !owner)
                return;
            // The path is looked up at tap time, because a reused cell may show a different item
            // than when its button was bound.
            auto path = grid->indexPathForCell(*owner);
            if (!path)
                return;
            auto& handler = isDelete ? grid->m_deleteHandler : grid->m_detailHandler;
            if (handler)
                handler(*path);
        },
            ControlEventTouchUpInside);
    };
    bind(cell.deleteButton(), true);
    bind(cell.detailButton(), false);
}

} // namespace kinora
