/*
 * Implements a scrolling grid that asks a weakly held data source for counts and cells, lets a
 * flow layout turn those counts into frames, and shows only the cells whose frames meet the
 * visible bounds. layoutCells() is the core: it recycles cells that left sight into a pool keyed
 * by reuse identifier, asks the data source for cells that came into sight, and manages one footer
 * per section the same way. Selection lives in m_selected as index paths and is copied to cells
 * when they appear. Insert, delete, reload and move calls are collected between beginBatch() and
 * endBatch(); the outermost endBatch() checks them against the item counts before and after and
 * then remaps visible cells and selection instead of reloading everything.
 */
#include "platform/ui/CollectionView.h"

#include "platform/foundation/Log.h"

namespace platform::ui {

CollectionView::CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame)
    , m_layout(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>())
{
    setAlwaysBounceVertical(true);
    setBackgroundColor(Color::whiteColor());
}

CollectionView::~CollectionView() = default;

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // The old layout no longer matches the new data source; the next layout pass rebuilds it.
    m_layoutValid = false;
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    m_gridDelegate = delegate;
    // The grid delegate also serves as the scroll view's delegate, so one object receives both
    // kinds of callbacks.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    m_layoutValid = false;
    setNeedsLayout();
}

void CollectionView::registerClass(CellFactory factory, const std::string& identifier) { m_cellFactories[identifier] = std::move(factory); }

void CollectionView::registerClass(SupplementaryFactory factory, const std::string& kind, const std::string& identifier)
{
    // Supplementary factories and pools use kind + "/" + identifier as key, so footers and headers
    // with the same identifier stay apart.
    m_supplementaryFactories[kind + "/" + identifier] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier, const IndexPath&)
{
    // A pooled cell is returned as it was put back; only new cells are counted in m_cellsCreated.
    if (auto cell = m_cellPool.take(identifier))
        return cell;
    auto factory = m_cellFactories.find(identifier);
    // Without a registered factory a plain CollectionViewCell is made.
    std::shared_ptr<CollectionViewCell> cell = factory != m_cellFactories.end() ? factory->second(identifier) : std::make_shared<CollectionViewCell>();
    // enqueueCell later files the cell back under this identifier.
    cell->setReuseIdentifier(identifier);
    ++m_cellsCreated;
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind, const std::string& identifier, const IndexPath&)
{
    const std::string key = kind + "/" + identifier;
    if (auto view = m_supplementaryPool.take(key))
        return view;
    auto factory = m_supplementaryFactories.find(key);
    auto view = factory != m_supplementaryFactories.end() ? factory->second(identifier) : std::make_shared<CollectionReusableView>();
    // The composite key becomes the reuse identifier, so putting the view back into
    // m_supplementaryPool lands it where this lookup searches.
    view->setReuseIdentifier(key);
    return view;
}

int CollectionView::numberOfSections()
{
    auto dataSource = m_dataSource.lock();
    // Negative counts from the data source are treated as zero, and no data source means no
    // sections.
    return dataSource ? std::max(0, dataSource->numberOfSectionsInCollectionView(*this)) : 0;
}

int CollectionView::numberOfItemsInSection(int section)
{
    auto dataSource = m_dataSource.lock();
    return dataSource ? std::max(0, dataSource->numberOfItemsInSection(*this, section)) : 0;
}

void CollectionView::prepareLayout()
{
    // prepare() reads the counts through this grid; the content size follows the new layout at
    // once.
    m_layout->prepare(*this);
    m_layoutValid = true;
    setContentSize(m_layout->contentSize());
}

void CollectionView::enqueueCell(const std::shared_ptr<CollectionViewCell>& cell)
{
    cell->removeFromSuperview();
    m_cellPool.put(cell->reuseIdentifier(), cell);
}

void CollectionView::reloadData()
{
    // Every visible cell and footer returns to its pool and selection is dropped before the layout
    // is rebuilt from the data source.
    for (const auto& [path, cell] : m_visibleCells)
        enqueueCell(cell);
    m_visibleCells.clear();
    for (const auto& [section, footer] : m_footers) {
        footer->removeFromSuperview();
        m_supplementaryPool.put(footer->reuseIdentifier(), footer);
    }
    m_footers.clear();
    m_selected.clear();
    prepareLayout();
    layoutCells();
}

void CollectionView::contentOffsetDidChange()
{
    // Scrolling only lays out cells against a layout that has been prepared; otherwise the next
    // layoutSubviews() does both.
    if (m_layoutValid)
        layoutCells();
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // The layout is rebuilt when it is invalid or when the grid's width no longer matches the
    // content width, as after a resize.
    if (!m_layoutValid || m_layout->contentSize().width != bounds().width())
        prepareLayout();
    layoutCells();
}

void CollectionView::layoutCells()
{
    // For a scroll view the bounds are the visible part of the content, in the same space as the
    // layout's frames.
    const Rect visible = bounds();
    const auto& sections = m_layout->sections();
    // First pass: cells whose item no longer has a frame, or whose frame left sight, go back to
    // the pool.
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        auto frame = m_layout->frameForItem(it->first);
        if (!frame || !frame->intersects(visible)) {
            enqueueCell(it->second);
            it = m_visibleCells.erase(it);
        } else {
            ++it;
        }
    }
    auto dataSource = m_dataSource.lock();
    // Without a data source no new cells or footers are requested; cells still in sight stay.
    if (!dataSource)
        return;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const auto& section = sections[s];
        for (std::size_t i = 0; i < section.items.size(); ++i) {
            const Rect frame = section.items[i];
            if (!frame.intersects(visible))
                continue;
            const IndexPath path { static_cast<int>(s), static_cast<int>(i) };
            auto found = m_visibleCells.find(path);
            // A cell already shown only gets its possibly changed frame.
            if (found != m_visibleCells.end()) {
                found->second->setFrame(frame);
                continue;
            }
            auto cell = dataSource->cellForItemAtIndexPath(*this, path);
            // A missing cell is logged and replaced by a blank one, so every visible item has a
            // view.
            if (!cell) {
                logLine("The grid's data source returned no cell for item " + path.description());
                cell = std::make_shared<CollectionViewCell>();
            }
            cell->setFrame(frame);
            // Cells that scroll into sight take their selection from m_selected, which keeps state
            // across recycling.
            cell->setSelected(m_selected.count(path) > 0);
            m_visibleCells[path] = cell;
            // Index 0 places cells beneath all other subviews, footers included.
            insertSubviewAtIndex(cell, 0);
        }
        const int section_ = static_cast<int>(s);
        // An empty footer frame means the section has no footer.
        const bool footerInSight = !section.footer.isEmpty() && section.footer.intersects(visible);
        auto footer = m_footers.find(section_);
        if (footerInSight && footer == m_footers.end()) {
            // The data source may decline a footer; then none is stored and it is asked again on
            // the next pass.
            if (auto view = dataSource->viewForSupplementaryElementOfKind(*this, kCollectionElementKindSectionFooter, { section_, 0 })) {
                view->setFrame(section.footer);
                addSubview(view);
                m_footers[section_] = view;
            }
        } else if (footerInSight) {
            footer->second->setFrame(section.footer);
        } else if (footer != m_footers.end()) {
            footer->second->removeFromSuperview();
            m_supplementaryPool.put(footer->second->reuseIdentifier(), footer->second);
            m_footers.erase(footer);
        }
    }
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& path) const
{
    auto it = m_visibleCells.find(path);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const
{
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (const auto& [path, cell] : m_visibleCells)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : m_visibleCells)
        paths.push_back(path);
    return paths;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const
{
    // Matched by identity, so only cells currently shown have a path.
    for (const auto& [path, visible] : m_visibleCells)
        if (visible.get() == &cell)
            return path;
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) const
{
    const auto& sections = m_layout->sections();
    for (std::size_t s = 0; s < sections.size(); ++s)
        for (std::size_t i = 0; i < sections[s].items.size(); ++i)
            if (sections[s].items[i].contains(p))
                return IndexPath { static_cast<int>(s), static_cast<int>(i) };
    return std::nullopt;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForFooterInSection(int section) const
{
    auto it = m_footers.find(section);
    return it == m_footers.end() ? nullptr : it->second;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& path, bool animated)
{
    if (auto frame = m_layout->frameForItem(path))
        scrollRectToVisible(*frame, animated);
}

void CollectionView::setItemSelected(const IndexPath& path, bool selected)
{
    // m_selected and any visible cell are kept in step; cells off screen pick up the state when
    // they appear.
    if (selected)
        m_selected.insert(path);
    else
        m_selected.erase(path);
    if (auto cell = cellForItemAtIndexPath(path))
        cell->setSelected(selected);
}

void CollectionView::selectItemAtIndexPath(std::optional<IndexPath> path, bool)
{
    // With single selection, or when path is empty, every selected item is cleared first; no
    // delegate methods are called here.
    if (!m_allowsMultipleSelection || !path) {
        // Copied because setItemSelected erases from m_selected during the loop.
        const auto previous = m_selected;
        for (const auto& old : previous)
            setItemSelected(old, false);
    }
    if (path)
        setItemSelected(*path, true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& path, bool) { setItemSelected(path, false); }

void CollectionView::touchesBegan(const Touch& touch)
{
    ScrollView::touchesBegan(touch);
    // The touched path is stored so that touchesEnded selects the item under the finger where the
    // touch began.
    m_touched = indexPathForItemAtPoint(touch.locationInView(this));
    if (!m_touched || !m_allowsSelection)
        return;
    auto delegate = m_gridDelegate.lock();
    // A refused highlight also drops the touch, so the touch's end selects nothing.
    if (delegate && !delegate->shouldHighlightItemAtIndexPath(*this, *m_touched)) {
        m_touched.reset();
        return;
    }
    if (auto cell = cellForItemAtIndexPath(*m_touched))
        cell->setHighlighted(true);
}

void CollectionView::touchesEnded(const Touch& touch)
{
    ScrollView::touchesEnded(touch);
    const auto path = m_touched;
    m_touched.reset();
    if (!path)
        return;
    if (auto cell = cellForItemAtIndexPath(*path))
        cell->setHighlighted(false);
    // Keeps the grid alive while delegate callbacks run, in case one of them drops the last
    // reference.
    const auto keep = shared_from_this();
    auto delegate = m_gridDelegate.lock();
    // In multiple selection a tap on a selected item deselects it, if the delegate allows.
    if (m_allowsMultipleSelection && m_selected.count(*path)) {
        if (delegate && !delegate->shouldDeselectItemAtIndexPath(*this, *path))
            return;
        setItemSelected(*path, false);
        if (delegate)
            delegate->didDeselectItemAtIndexPath(*this, *path);
        return;
    }
    if (delegate && !delegate->shouldSelectItemAtIndexPath(*this, *path))
        return;
    // Single selection deselects every other item and reports each one before the new item is
    // selected. Tapping the already selected item asks and reports didSelect again.
    if (!m_allowsMultipleSelection) {
        const auto previous = m_selected;
        for (const auto& old : previous)
            if (old != *path) {
                setItemSelected(old, false);
                if (delegate)
                    delegate->didDeselectItemAtIndexPath(*this, old);
            }
    }
    setItemSelected(*path, true);
    if (delegate)
        delegate->didSelectItemAtIndexPath(*this, *path);
}

void CollectionView::touchesCancelled(const Touch& touch)
{
    ScrollView::touchesCancelled(touch);
    // A cancelled touch only removes the highlight; nothing is selected.
    if (m_touched)
        if (auto cell = cellForItemAtIndexPath(*m_touched))
            cell->setHighlighted(false);
    m_touched.reset();
}

void CollectionView::beginBatch()
{
    // Nested batches only count depth; the outermost one resets the pending updates and records
    // the item count of each section before any change.
    if (m_batchDepth++ > 0)
        return;
    m_pending = {};
    m_countsBefore.clear();
    // When the layout was never prepared no counts are recorded; apply then falls back to a full
    // reload.
    if (m_layoutValid)
        for (const auto& section : m_layout->sections())
            m_countsBefore.push_back(static_cast<int>(section.items.size()));
}

void CollectionView::endBatch()
{
    // An unmatched endBatch() is ignored; only the outermost one applies the collected updates.
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    apply(std::exchange(m_pending, {}));
}

void CollectionView::apply(ListUpdates updates)
{
    // Without a prepared layout there are no before counts to check against, so everything is
    // reloaded.
    if (!m_layoutValid) {
        reloadData();
        return;
    }
    std::vector<int> after;
    const int sections = numberOfSections();
    for (int s = 0; s < sections; ++s)
        after.push_back(numberOfItemsInSection(s));
    // The updates must account for the change from the recorded counts to the data source's
    // current counts; otherwise the grid reloads entirely and logs why.
    if (auto problem = updates.validate(m_countsBefore, after)) {
        logLine("Invalid grid update: " + *problem + "; reloading the whole grid");
        reloadData();
        return;
    }
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> cells;
    for (const auto& [path, cell] : m_visibleCells) {
        // A cell whose item survives is refiled under its new path; one whose item was deleted or
        // reloaded, where map returns nothing, goes back to the pool.
        if (auto moved = updates.map(path))
            cells[*moved] = cell;
        else
            enqueueCell(cell);
    }
    m_visibleCells = std::move(cells);
    std::set<IndexPath> selected;
    // Selection follows the same mapping, and paths that map to nothing lose their selection.
    for (const auto& path : m_selected)
        if (auto moved = updates.map(path))
            selected.insert(*moved);
    m_selected = std::move(selected);
    prepareLayout();
    layoutCells();
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates, Completion completion)
{
    beginBatch();
    if (updates)
        updates();
    endBatch();
    // The updates are applied synchronously, so the completion always runs right away and always
    // with true.
    if (completion)
        completion(true);
}

// Each call is its own batch unless made inside performBatchUpdates, where it only adds to the
// pending updates.
void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& p) { beginBatch(); m_pending.insertRows(p); endBatch(); }
void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& p) { beginBatch(); m_pending.deleteRows(p); endBatch(); }
void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& p) { beginBatch(); m_pending.reloadRows(p); endBatch(); }
void CollectionView::moveItemAtIndexPath(const IndexPath& from, const IndexPath& to) { beginBatch(); m_pending.moveRow(from, to); endBatch(); }
void CollectionView::insertSections(const std::vector<int>& s) { beginBatch(); m_pending.insertSections(s); endBatch(); }
void CollectionView::deleteSections(const std::vector<int>& s) { beginBatch(); m_pending.deleteSections(s); endBatch(); }
void CollectionView::reloadSections(const std::vector<int>& s) { beginBatch(); m_pending.reloadSections(s); endBatch(); }

void CollectionView::describeAccessibility(AccessibilityDescription& d) const
{
    // Only the role is set; Control and View descriptions are not consulted.
    d.role = AccessibilityRole::List;
}

} // namespace platform::ui
