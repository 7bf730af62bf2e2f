/*
 * Shows the list screen's entries as a grid in a flow-layout collection view that fills the
 * container. The controller is the grid's data source and delegate: item counts come from the base
 * class's results, and taps, delete buttons and detail buttons go back to base-class methods. The
 * list delegate supplies each cell and its item size. Every layout pass picks margins and spacing
 * by view width. A delayed adjustCollectionViewFooter, run after each layout and each loaded page,
 * pads the section bottom so the content is taller than the grid. The footer view is made once,
 * and its spinner follows the base class's load-more hooks.
 */
#include "ui/browse/YCBaseCollectionViewController.h"

#include "ui/browse/YZCollectionViewCell.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

void YCBaseCollectionViewController::loadView()
{
    // The base view loads first, and only then is container() read for the grid's starting frame.
    YCBaseListViewController::loadView();
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    // This matches the default of YCBaseListDelegate::gridItemSize; sizeForItemAtIndexPath gives
    // the size per delegate.
    layout->setItemSize({ 300, 110 });
    layout->setFooterReferenceSize({ 0, kFooterHeight });
    // The frame starts as the container's bounds; viewWillLayoutSubviews replaces it with an inset
    // frame on every pass.
    m_collectionView = std::make_shared<YZCollectionView>(container()->bounds(), layout);
    m_collectionView->setBackgroundColor(YCPalette::whiteColor());
    m_collectionView->setAccessibilityIdentifier("ListGrid");
    container()->addSubview(m_collectionView);
}

void YCBaseCollectionViewController::viewDidLoad()
{
    // sharedSelf relies on shared_from_this, so the controller must already be owned by a
    // shared_ptr. The handlers below hold it weakly, so the grid does not keep its controller
    // alive.
    auto self = std::static_pointer_cast<YCBaseCollectionViewController>(sharedSelf());
    m_collectionView->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
    m_collectionView->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
    std::weak_ptr<YCBaseCollectionViewController> weak = self;
    m_collectionView->setDeleteHandler([weak](const IndexPath& path) {
        if (auto list = weak.lock())
            list->deleteEntryAtIndex(path.row);
    });
    m_collectionView->setDetailHandler([weak](const IndexPath& path) {
        if (auto list = weak.lock())
            list->accessoryTappedAtIndex(path.row);
    });
    // listView() is non-null by now, so the base class can attach pull-to-refresh to the grid and
    // copy its background color.
    YCBaseListViewController::viewDidLoad();
    // The base constructor made this queue with 2 concurrent operations; the grid allows 4.
    imageLoadingQueue().setMaxConcurrentOperationCount(4);
}

void YCBaseCollectionViewController::viewWillLayoutSubviews()
{
    YCBaseListViewController::viewWillLayoutSubviews();
    const Rect area = container()->frame();
    auto layout = m_collectionView->collectionViewLayout();
    // For example, a container at x 0 that is 768 wide gives a grid at x 25 that is 718 wide. The
    // −25 right indicator inset moves the scroll indicator back out to the container's edge.
    if (view()->bounds().width() > 600) {
        m_collectionView->setFrame({ area.x() + 25, area.y(), area.width() - 50, area.height() });
        m_collectionView->setScrollIndicatorInsets({ 0, 0, 0, -25 });
        layout->setMinimumInteritemSpacing(10);
        layout->setMinimumLineSpacing(10);
        layout->setSectionInset({ 20, 0, 0, 0 });
    } else {
        m_collectionView->setFrame({ area.x() + 10, area.y(), area.width() - 20, area.height() });
        m_collectionView->setScrollIndicatorInsets({ 0, 0, 0, -5 });
        layout->setMinimumInteritemSpacing(0);
        layout->setMinimumLineSpacing(0);
        layout->setSectionInset({ 10, 0, 0, 0 });
    }
    // The spacing changes take effect only after invalidation. The footer is adjusted 0.1 s later,
    // once the new layout has settled.
    m_collectionView->invalidateLayout();
    performAfter(0.1, [](YCBaseListViewController& self) { static_cast<YCBaseCollectionViewController&>(self).adjustCollectionViewFooter(); });
}

void YCBaseCollectionViewController::adjustCollectionViewFooter()
{
    if (!m_collectionView)
        return;
    // The layout pass comes first so that contentSize reflects the current items. Example: content
    // 400 in a grid 700 tall gives a bottom inset of 301, and 701 of content. Without visible
    // cells, nothing is padded.
    m_collectionView->layoutIfNeeded();
    const double content = m_collectionView->contentSize().height;
    const double height = m_collectionView->bounds().height();
    if (content < height && !m_collectionView->visibleCells().empty()) {
        auto layout = m_collectionView->collectionViewLayout();
        auto inset = layout->sectionInset();
        inset.bottom = height - content + 1;
        layout->setSectionInset(inset);
        m_collectionView->invalidateLayout();
    }
}

int YCBaseCollectionViewController::numberOfItemsInSection(CollectionView&, int)
{
    // There is one section, so the section argument is ignored.
    return rowCount();
}

std::shared_ptr<CollectionViewCell> YCBaseCollectionViewController::cellForItemAtIndexPath(CollectionView& grid, const IndexPath& path)
{
    auto d = delegate();
    const std::string identifier = d ? d->cellIdentifer() : std::string();
    // Registration happens again whenever the delegate's identifier differs from the last one
    // registered, and on every call when it is empty. The factory holds the delegate weakly and
    // makes a plain cell once the delegate is gone.
    if (m_registeredIdentifier != identifier || identifier.empty()) {
        std::weak_ptr<YCBaseListDelegate> weak = d;
        grid.registerClass([weak](const std::string&) -> std::shared_ptr<CollectionViewCell> {
            auto owner = weak.lock();
            return owner ? owner->makeGridCell() : std::make_shared<CollectionViewCell>();
        },
            identifier);
        m_registeredIdentifier = identifier;
    }
    auto cell = grid.dequeueReusableCellWithReuseIdentifier(identifier, path);
    // The grid prepares its own cell type before the delegate fills the cell.
    if (auto yz = std::dynamic_pointer_cast<YZCollectionViewCell>(cell))
        m_collectionView->prepareCell(*yz);
    if (d && cell)
        d->configureCell(*this, *cell, path.row);
    return cell;
}

std::shared_ptr<CollectionReusableView> YCBaseCollectionViewController::viewForSupplementaryElementOfKind(CollectionView&, const std::string& kind, const IndexPath&)
{
    // Only the section footer is supplied. That single instance is returned for every footer
    // request.
    if (kind != kCollectionElementKindSectionFooter)
        return nullptr;
    if (!m_footer)
        m_footer = std::make_shared<KNBaseCollectionFooter>();
    return m_footer;
}

void YCBaseCollectionViewController::didSelectItemAtIndexPath(CollectionView&, const IndexPath& path)
{
    selectAtIndexPath(path);
}

std::optional<Size> YCBaseCollectionViewController::sizeForItemAtIndexPath(CollectionView& grid, CollectionViewFlowLayout&, const IndexPath&)
{
    // Without a delegate, no size is returned and the size is left to the layout.
    if (auto d = delegate())
        return d->gridItemSize(grid.bounds().width());
    return std::nullopt;
}

void YCBaseCollectionViewController::footerWillLoadMore()
{
    // The spinner runs only if the grid has already asked for the footer.
    if (m_footer)
        m_footer->spinner()->startAnimating();
}

void YCBaseCollectionViewController::footerDidLoadPage()
{
    // The page may have changed the content height, so the footer padding is worked out again
    // after layout.
    performAfter(0.1, [](YCBaseListViewController& self) { static_cast<YCBaseCollectionViewController&>(self).adjustCollectionViewFooter(); });
    if (m_footer)
        m_footer->spinner()->stopAnimating();
}

void YCBaseCollectionViewController::scrollToRow(int row)
{
    // The layout pass runs first so that item frames are known. Rows outside 0..rowCount−1 are
    // ignored.
    m_collectionView->layoutIfNeeded();
    if (row < 0 || row >= rowCount())
        return;
    if (auto frame = m_collectionView->collectionViewLayout()->frameForItem({ 0, row })) {
        // The item's top minus the section's top inset puts the row at the top with the usual gap.
        // Example: item y 230 with inset 20 gives offset 210, and a maximum offset of 150 lowers
        // that to 150.
        Point offset { 0, frame->y() - m_collectionView->collectionViewLayout()->sectionInset().top };
        const Point max = m_collectionView->maximumContentOffset();
        // The upper bound is never below the minimum, because std::clamp needs lo ≤ hi when the
        // content is shorter than the grid.
        offset.y = std::clamp(offset.y, m_collectionView->minimumContentOffset().y, std::max(max.y, m_collectionView->minimumContentOffset().y));
        m_collectionView->setContentOffset(offset);
    }
}

} // namespace kinora
