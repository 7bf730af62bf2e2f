/*
 * Implements a scrolling table of sections and rows. computeGeometry asks the data source and
 * delegate for counts, titles, views and heights, and caches the absolute row tops and heights of
 * each section in m_sections. layoutCells then creates cells only for rows that meet the bounds
 * and returns the others to a reuse pool keyed by identifier. Selection is kept as index paths in
 * m_selected, apart from cells. Batched edits collect a ListUpdates, check it against row counts
 * before and after, remap visible cells and selection, recompute geometry and animate. Touches, a
 * swipe recognizer and per-cell callbacks drive highlighting, selection, delete confirmation and
 * drag reordering.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SwipeGestureRecognizer.h"

#include <algorithm>

namespace platform::ui {

namespace {
const Font kGroupedHeaderFont = Font::boldSystemFontOfSize(17);
const Font kGroupedFooterFont = Font::systemFontOfSize(15);
const Font kPlainHeaderFont = Font::boldSystemFontOfSize(17);
// Height of a plain-style section title bar.
constexpr double kPlainHeaderHeight = 22;
// Height reserved for a titled header in grouped style; layoutCells gives the label 16 less.
constexpr double kGroupedTitleHeaderHeight = 46;
// Used for a grouped section's header or footer when it has no title and no view.
constexpr double kGroupedGap = 10;
} // namespace

// Sums all row heights on every call, so the cost grows with the section's row count.
double TableView::SectionGeometry::bottom() const
{
    double rows = 0;
    for (double h : rowHeights)
        rows += h;
    return top + headerHeight + rows + footerHeight;
}

TableView::TableView(Rect frame, TableViewStyle style)
    : ScrollView(frame)
    , m_style(style)
{
    // Grouped tables get a blue-grey backdrop behind the white groups; plain tables are white.
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgba(0.84, 0.86, 0.9) : Color::whiteColor());
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // Geometry is rebuilt lazily, through ensureGeometry or the next layoutSubviews.
    m_geometryValid = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    m_tableDelegate = delegate;
    // The same object also becomes the scroll view's delegate, so it receives the scroll callbacks
    // too.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    m_geometryValid = false;
    setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    // Kept at index 0, behind everything; layoutCells then inserts cells at index 1.
    if (m_backgroundView)
        insertSubviewAtIndex(m_backgroundView, 0);
    setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    if (m_tableHeaderView)
        m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = std::move(view);
    // Its width is set in computeGeometry; its height is taken from the view's own frame.
    if (m_tableHeaderView)
        addSubview(m_tableHeaderView);
    m_geometryValid = false;
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    if (m_tableFooterView)
        m_tableFooterView->removeFromSuperview();
    m_tableFooterView = std::move(view);
    if (m_tableFooterView)
        addSubview(m_tableFooterView);
    m_geometryValid = false;
    setNeedsLayout();
}

// Cells -----------------------------------------------------------------------------

void TableView::registerClass(CellFactory factory, const std::string& identifier) { m_factories[identifier] = std::move(factory); }

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    // The pool is tried first, then the registered factory. An unknown identifier with an empty
    // pool gives null. m_cellsCreated counts only factory calls.
    if (auto cell = m_reusePool.take(identifier))
        return cell;
    auto factory = m_factories.find(identifier);
    if (factory == m_factories.end())
        return nullptr;
    ++m_cellsCreated;
    return factory->second(identifier);
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    // Null for any row without an on-screen cell, even when the row exists.
    auto it = m_visibleCells.find(indexPath);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const
{
    std::vector<std::shared_ptr<TableViewCell>> cells;
    // Cells are returned in the map's index path order.
    for (const auto& [path, cell] : m_visibleCells)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : m_visibleCells)
        paths.push_back(path);
    return paths;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    // A linear search by object identity.
    for (const auto& [path, visible] : m_visibleCells)
        if (visible.get() == &cell)
            return path;
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const
{
    // Only the y coordinate is tested. A point in a header, footer or gap returns nullopt.
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        const auto& section = m_sections[s];
        for (std::size_t r = 0; r < section.rowTops.size(); ++r)
            if (p.y >= section.rowTops[r] && p.y < section.rowTops[r] + section.rowHeights[r])
                return IndexPath { static_cast<int>(s), static_cast<int>(r) };
    }
    return std::nullopt;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell, const IndexPath& path)
{
    // The cell is removed, the delegate is told, and then it is pooled only if it has a reuse
    // identifier; otherwise it is dropped.
    cell->removeFromSuperview();
    if (auto delegate = m_tableDelegate.lock())
        delegate->didEndDisplayingCell(*this, *cell, path);
    if (!cell->reuseIdentifier().empty())
        m_reusePool.put(cell->reuseIdentifier(), cell);
}

std::shared_ptr<TableViewCell> TableView::makeCell(const IndexPath& path)
{
    auto dataSource = m_dataSource.lock();
    std::shared_ptr<TableViewCell> cell = dataSource ? dataSource->cellForRowAtIndexPath(*this, path) : nullptr;
    if (!cell) {
        // The platform would stop here; an empty row keeps the list usable.
        logLine("The table's data source returned no cell for row " + path.description());
        cell = std::make_shared<TableViewCell>();
    }
    return cell;
}

void TableView::configureCell(TableViewCell& cell, const IndexPath& path)
{
    auto dataSource = m_dataSource.lock();
    auto delegate = m_tableDelegate.lock();
    // Editing controls appear only while the table is editing and the data source allows the row.
    // With no delegate, the style defaults to Delete.
    const bool canEdit = m_editing && dataSource && dataSource->canEditRowAtIndexPath(*this, path);
    cell.setEditingStyleForTable(canEdit && delegate ? delegate->editingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete);
    // canEdit is true only when dataSource is non-null, so this dereference follows that check.
    cell.setReorderableForTable(canEdit && dataSource->canMoveRowAtIndexPath(*this, path));
    cell.setEditing(canEdit, false);
    // The state comes from m_selected, so a reused cell takes on the selection of its new row.
    cell.setSelected(m_selected.count(path) > 0, false);
    // Requires geometry that covers path.section.
    const auto& section = m_sections[static_cast<std::size_t>(path.section)];
    const bool lastInSection = path.row + 1 == static_cast<int>(section.rowHeights.size());
    const bool grouped = m_style == TableViewStyle::Grouped;
    cell.setGroupedForTable(grouped);
    // Separators are off for the None style and for the last row of a grouped section. The
    // separator inset is 10 in plain style and 0 in grouped style.
    cell.setSeparatorForTable(m_separatorStyle != TableViewCellSeparatorStyle::None && !(grouped && lastInSection), m_separatorColor, grouped ? 0 : 10);
    // A grouped section with a single row rounds that cell's corners through its layer.
    if (grouped && section.rowHeights.size() == 1) {
        cell.layer().setCornerRadius(8);
        cell.setClipsToBounds(true);
    }
    // Handlers reach the table through a weak pointer, so cells do not keep it alive. Each handler
    // looks up the cell's current path when it fires, so a reused cell reports its new row.
    std::weak_ptr<View> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<TableView>(weak.lock()); };
    cell.setHandlersForTable({
        [self](TableViewCell& c) { if (auto t = self()) t->accessoryTapped(c); },
        [self](TableViewCell& c) { if (auto t = self()) t->editingControlTapped(c); },
        [self](TableViewCell& c) { if (auto t = self()) t->deleteConfirmed(c); },
        [self](TableViewCell& c, const Touch& touch, Touch::Phase phase) { if (auto t = self()) t->reorderTouch(c, touch, phase); },
    });
}

// Geometry ---------------------------------------------------------------------------

std::shared_ptr<View> TableView::makeHeaderFooterView(const std::string& title, bool header) const
{
    // Plain style returns a translucent bar that holds the label. Grouped style returns a bare
    // multi-line label: left-aligned for headers, centred for footers.
    auto label = std::make_shared<Label>();
    label->setText(title);
    if (m_style == TableViewStyle::Plain) {
        label->setFont(kPlainHeaderFont);
        label->setTextColor(Color::whiteColor());
        label->setShadowColor(Color::black().withAlpha(0.4));
        auto bar = std::make_shared<View>();
        bar->setBackgroundColor(Color::rgba(0.6, 0.65, 0.7, 0.95));
        // The label starts 300 wide and stretches with the bar's width.
        label->setFrame({ 12, 0, 300, kPlainHeaderHeight });
        label->setAutoresizingMask(AutoresizingFlexibleWidth);
        bar->addSubview(label);
        return bar;
    }
    label->setFont(header ? kGroupedHeaderFont : kGroupedFooterFont);
    label->setTextColor(Color::rgba(0.3, 0.34, 0.42));
    label->setShadowColor(Color::whiteColor());
    label->setShadowOffset({ 0, 1 });
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setTextAlignment(header ? TextAlignment::Left : TextAlignment::Center);
    return label;
}

double TableView::groupInset() const
{
    if (m_style != TableViewStyle::Grouped)
        return 0;
    // Grouped tables are inset 45 on each side when wider than 600, else 10. Plain tables are not
    // inset.
    return bounds().width() > 600 ? 45 : 10;
}

void TableView::ensureGeometry()
{
    if (!m_geometryValid)
        computeGeometry();
}

void TableView::computeGeometry()
{
    // The flag is set first, so data source callbacks that reach ensureGeometry do not re-enter
    // this method.
    m_geometryValid = true;
    // Previous section views are removed; each section's views are asked for again below.
    for (auto& section : m_sections) {
        if (section.headerView)
            section.headerView->removeFromSuperview();
        if (section.footerView)
            section.footerView->removeFromSuperview();
    }
    m_sections.clear();
    auto dataSource = m_dataSource.lock();
    auto delegate = m_tableDelegate.lock();
    const bool grouped = m_style == TableViewStyle::Grouped;
    // The width used to wrap grouped footer text. At 320 wide and grouped, it is 320 - 20 - 20 =
    // 280. It never drops below 10.
    const double textWidth = std::max(10.0, bounds().width() - 2 * groupInset() - 20);
    // Sections start below the table header view.
    double y = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
    // A negative section count is treated as 0.
    const int count = dataSource ? std::max(0, dataSource->numberOfSectionsInTableView(*this)) : 0;
    for (int s = 0; s < count; ++s) {
        SectionGeometry section;
        section.top = y;
        section.headerTitle = dataSource->titleForHeaderInSection(*this, s);
        section.footerTitle = dataSource->titleForFooterInSection(*this, s);
        if (delegate) {
            section.headerView = delegate->viewForHeaderInSection(*this, s);
            section.footerView = delegate->viewForFooterInSection(*this, s);
        }
        const bool headerHasTitle = section.headerTitle && !section.headerTitle->empty();
        const bool footerHasTitle = section.footerTitle && !section.footerTitle->empty();
        if (!section.headerView && headerHasTitle)
            section.headerView = makeHeaderFooterView(*section.headerTitle, true);
        if (!section.footerView && footerHasTitle)
            section.footerView = makeHeaderFooterView(*section.footerTitle, false);

        // Heights come first from the delegate, then from m_sectionHeaderHeight; a negative value
        // means automatic. Automatic gives 46 for a grouped title, 22 for a plain title, 10 for an
        // empty grouped section, and 0 for an empty plain one.
        double header = delegate ? delegate->heightForHeaderInSection(*this, s) : TableViewDelegate::kAutomatic;
        if (header < 0)
            header = m_sectionHeaderHeight;
        if (header < 0) {
            // A supplied view with no title uses its own frame height. When there is a title, the
            // title's height wins.
            if (section.headerView && !headerHasTitle)
                header = section.headerView->frame().height();
            else if (headerHasTitle)
                header = grouped ? kGroupedTitleHeaderHeight : kPlainHeaderHeight;
            else
                header = grouped ? kGroupedGap : 0;
        }
        double footer = delegate ? delegate->heightForFooterInSection(*this, s) : TableViewDelegate::kAutomatic;
        if (footer < 0)
            footer = m_sectionFooterHeight;
        if (footer < 0) {
            if (section.footerView && !footerHasTitle)
                footer = section.footerView->frame().height();
            else if (footerHasTitle)
                footer = grouped ? GraphicsContext::measureText(*section.footerTitle, kGroupedFooterFont, textWidth, 0, LineBreakMode::WordWrap).height + 16 : kPlainHeaderHeight;
            else
                footer = grouped ? kGroupedGap : 0;
        }
        section.headerHeight = header;
        section.footerHeight = footer;
        y += header;
        const int rows = std::max(0, dataSource->numberOfRowsInSection(*this, s));
        section.rowTops.reserve(static_cast<std::size_t>(rows));
        section.rowHeights.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            // A negative delegate answer, or no delegate, falls back to m_rowHeight.
            double h = delegate ? delegate->heightForRowAtIndexPath(*this, { s, r }) : TableViewDelegate::kAutomatic;
            if (h < 0)
                h = m_rowHeight;
            // Row tops are absolute content y values, which the bisection in layoutCells relies
            // on.
            section.rowTops.push_back(y);
            section.rowHeights.push_back(h);
            y += h;
        }
        y += footer;
        m_sections.push_back(std::move(section));
    }
    if (m_tableFooterView) {
        // The table footer goes after the last section; its own height is kept.
        m_tableFooterView->setFrame({ 0, y, bounds().width(), m_tableFooterView->frame().height() });
        y += m_tableFooterView->frame().height();
    }
    if (m_tableHeaderView)
        m_tableHeaderView->setFrame({ 0, 0, bounds().width(), m_tableHeaderView->frame().height() });
    m_contentHeight = y;
    // The content width equals the bounds width, so nothing scrolls sideways.
    setContentSize({ bounds().width(), y });
}

void TableView::reloadData()
{
    // Every visible cell is enqueued, so the delegate hears didEndDisplayingCell for each one.
    for (const auto& [path, cell] : m_visibleCells)
        enqueue(cell, path);
    m_visibleCells.clear();
    m_selected.clear();
    m_deleteConfirmationRow.reset();
    // Selection, delete confirmation and collected updates are all discarded.
    m_pendingUpdates = {};
    computeGeometry();
    layoutCells();
    setNeedsDisplay();
}

int TableView::numberOfSections()
{
    ensureGeometry();
    return static_cast<int>(m_sections.size());
}

int TableView::numberOfRowsInSection(int section)
{
    ensureGeometry();
    // Out-of-range sections report 0 rows.
    if (section < 0 || section >= static_cast<int>(m_sections.size()))
        return 0;
    return static_cast<int>(m_sections[static_cast<std::size_t>(section)].rowHeights.size());
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& path)
{
    ensureGeometry();
    // Returns an empty rect for an invalid path; callers here treat empty as no such row.
    if (path.section < 0 || path.section >= static_cast<int>(m_sections.size()))
        return {};
    const auto& section = m_sections[static_cast<std::size_t>(path.section)];
    if (path.row < 0 || path.row >= static_cast<int>(section.rowTops.size()))
        return {};
    const double inset = groupInset();
    // The x position and width follow the group inset.
    return { inset, section.rowTops[static_cast<std::size_t>(path.row)], bounds().width() - 2 * inset, section.rowHeights[static_cast<std::size_t>(path.row)] };
}

Rect TableView::rectForSection(int s)
{
    ensureGeometry();
    if (s < 0 || s >= static_cast<int>(m_sections.size()))
        return {};
    const auto& section = m_sections[static_cast<std::size_t>(s)];
    // Spans the full width, from the top of the header to the bottom of the footer.
    return { 0, section.top, bounds().width(), section.bottom() - section.top };
}

Rect TableView::rectForHeaderInSection(int s)
{
    const Rect r = rectForSection(s);
    if (r.isEmpty())
        return {};
    return { 0, r.y(), r.width(), m_sections[static_cast<std::size_t>(s)].headerHeight };
}

Rect TableView::rectForFooterInSection(int s)
{
    const Rect r = rectForSection(s);
    if (r.isEmpty())
        return {};
    const double h = m_sections[static_cast<std::size_t>(s)].footerHeight;
    // The footer occupies the last footerHeight points of the section.
    return { 0, r.maxY() - h, r.width(), h };
}

std::shared_ptr<View> TableView::headerViewForSection(int s) const
{
    // Does not call ensureGeometry, so it answers from the last computed geometry.
    if (s < 0 || s >= static_cast<int>(m_sections.size()))
        return nullptr;
    return m_sections[static_cast<std::size_t>(s)].headerView;
}

std::shared_ptr<View> TableView::footerViewForSection(int s) const
{
    if (s < 0 || s >= static_cast<int>(m_sections.size()))
        return nullptr;
    return m_sections[static_cast<std::size_t>(s)].footerView;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated)
{
    const Rect row = rectForRowAtIndexPath(path);
    if (row.isEmpty())
        return;
    const double height = bounds().height();
    Point offset = contentOffset();
    switch (position) {
    case TableViewScrollPosition::Top:
        offset.y = row.minY();
        break;
    case TableViewScrollPosition::Middle:
        // Centres the row. A row at 500 with height 44 in a view 400 high gives 522 - 200 = 322.
        offset.y = row.midY() - height / 2;
        break;
    case TableViewScrollPosition::Bottom:
        offset.y = row.maxY() - height;
        break;
    case TableViewScrollPosition::None:
        // Scrolls only as far as needed to bring a partly hidden row fully into view.
        if (row.minY() < offset.y)
            offset.y = row.minY();
        else if (row.maxY() > offset.y + height)
            offset.y = row.maxY() - height;
        break;
    }
    const Point min = minimumContentOffset();
    const Point max = maximumContentOffset();
    // Clamping keeps rows near either end from scrolling past the content.
    offset.y = std::clamp(offset.y, min.y, max.y);
    setContentOffset(offset, animated);
}

// Layout ----------------------------------------------------------------------------

void TableView::contentOffsetDidChange()
{
    // Re-lays cells on scroll only once geometry exists; otherwise layoutSubviews builds it.
    if (m_geometryValid)
        layoutCells();
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    // A width change forces a rebuild, because the group inset and the wrapped footer heights
    // depend on width.
    if (!m_geometryValid || contentSize().width != bounds().width())
        computeGeometry();
    layoutCells();
}

void TableView::layoutCells()
{
    ensureGeometry();
    const Rect visible = bounds();
    const double inset = groupInset();
    const double width = visible.width() - 2 * inset;
    // Cells out of sight (or of rows that no longer exist) go back to the pool.
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        const IndexPath path = it->first;
        const bool exists = path.section < static_cast<int>(m_sections.size())
            && path.row < static_cast<int>(m_sections[static_cast<std::size_t>(path.section)].rowTops.size());
        // The test rect is one point wide at visible.x, so only the vertical range decides.
        const bool inSight = exists && Rect { 0, m_sections[static_cast<std::size_t>(path.section)].rowTops[static_cast<std::size_t>(path.row)], 1, m_sections[static_cast<std::size_t>(path.section)].rowHeights[static_cast<std::size_t>(path.row)] }.offsetBy(visible.x(), 0).intersects(visible);
        // The dragged row is kept even when out of sight, so its cell stays under the finger.
        if (!inSight && m_reorderingRow != path) {
            auto cell = it->second;
            it = m_visibleCells.erase(it);
            enqueue(cell, path);
        } else {
            ++it;
        }
    }
    auto delegate = m_tableDelegate.lock();
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        auto& section = m_sections[s];
        // A section entirely outside the view loses its header and footer views.
        if (section.bottom() <= visible.minY() || section.top >= visible.maxY()) {
            if (section.headerView)
                section.headerView->removeFromSuperview();
            if (section.footerView)
                section.footerView->removeFromSuperview();
            continue;
        }
        const double textInset = m_style == TableViewStyle::Grouped ? inset + 10 : 0;
        if (section.headerView) {
            // A grouped titled header starts 10 below the section top, and its height is reduced
            // by 16; a 46-point header gives a 30-point label.
            double headerTop = section.top + (m_style == TableViewStyle::Grouped && section.headerTitle ? 10 : 0);
            // A plain table's header stays at the top edge while its section is in sight,
            // and is pushed up by the end of its section.
            if (m_style == TableViewStyle::Plain && section.headerHeight > 0)
                headerTop = std::max(section.top, std::min(visible.minY() + contentInset().top, section.bottom() - section.footerHeight - section.headerHeight));
            section.headerView->setFrame({ textInset, headerTop, visible.width() - 2 * textInset,
                m_style == TableViewStyle::Grouped && section.headerTitle ? section.headerHeight - 16 : section.headerHeight });
            if (!section.headerView->superview())
                addSubview(section.headerView);
        }
        if (section.footerView) {
            const double top = section.bottom() - section.footerHeight;
            // A grouped titled footer is moved 6 down and made 10 shorter.
            section.footerView->setFrame({ textInset, top + (m_style == TableViewStyle::Grouped && section.footerTitle ? 6 : 0), visible.width() - 2 * textInset,
                m_style == TableViewStyle::Grouped && section.footerTitle ? section.footerHeight - 10 : section.footerHeight });
            if (!section.footerView->superview())
                addSubview(section.footerView);
        }
        // The first row that reaches into sight, found by bisection.
        auto first = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), visible.minY());
        // With tops 0, 44 and 88 and a view top of 50, upper_bound points at 88, index 2, so the
        // scan starts at row 1.
        std::size_t r = first == section.rowTops.begin() ? 0 : static_cast<std::size_t>(first - section.rowTops.begin()) - 1;
        for (; r < section.rowTops.size() && section.rowTops[r] < visible.maxY(); ++r) {
            // Skips a row that ends at or above the top edge.
            if (section.rowTops[r] + section.rowHeights[r] <= visible.minY())
                continue;
            const IndexPath path { static_cast<int>(s), static_cast<int>(r) };
            const Rect frame { inset, section.rowTops[r], width, section.rowHeights[r] };
            auto found = m_visibleCells.find(path);
            if (found != m_visibleCells.end()) {
                // The dragged cell's frame belongs to the finger and is left alone.
                if (m_reorderingRow != path)
                    found->second->setFrame(frame);
                continue;
            }
            auto cell = makeCell(path);
            // Registered before willDisplayCell, so delegate lookups by path find the cell.
            m_visibleCells[path] = cell;
            cell->setFrame(frame);
            configureCell(*cell, path);
            // Cells sit under the section headers and footers.
            insertSubviewAtIndex(cell, m_backgroundView ? 1 : 0);
            if (delegate)
                delegate->willDisplayCell(*this, *cell, path);
        }
    }
    // Layout puts rows back in their slots; the shift then moves them aside again around the drag
    // target.
    if (m_reorderingRow)
        shiftRowsAside();
}

void TableView::draw(GraphicsContext& g, Rect dirty) const
{
    // Plain tables draw nothing of their own.
    if (m_style != TableViewStyle::Grouped)
        return;
    // The rounded outline of each group of rows.
    const double inset = groupInset();
    for (const auto& section : m_sections) {
        // Sections without rows get no outline.
        if (section.rowTops.empty())
            continue;
        const double top = section.rowTops.front();
        const double bottom = section.rowTops.back() + section.rowHeights.back();
        const Rect group { inset, top, bounds().width() - 2 * inset, bottom - top };
        // Groups outside the dirty rect are skipped; the 2-point margin covers the stroke.
        if (!group.insetBy(-2, -2).intersects(dirty))
            continue;
        // A white shadow offset by 1, then the white body, then a grey outline 1 point outside it.
        g.fillRoundedRect(group.offsetBy(0, 1), 8, Color::whiteColor().withAlpha(0.8));
        g.fillRoundedRect(group, 8, Color::whiteColor());
        g.strokeRoundedRect(group.insetBy(-1, -1), 9, Color::white(0.7), 1);
    }
}

// Selection -------------------------------------------------------------------------

bool TableView::selectionAllowedNow() const { return m_editing ? m_allowsSelectionDuringEditing : m_allowsSelection; }
// Both selection rules depend on whether the table is editing.
bool TableView::multipleSelectionNow() const { return m_editing ? m_allowsMultipleSelectionDuringEditing : m_allowsMultipleSelection; }

void TableView::setCellSelected(const IndexPath& path, bool selected)
{
    // m_selected is a set, so selecting twice has no extra effect.
    if (selected)
        m_selected.insert(path);
    else
        m_selected.erase(path);
    // Only an on-screen cell is updated; other rows take the state when configureCell runs.
    if (auto cell = cellForRowAtIndexPath(path))
        cell->setSelected(selected, false);
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position)
{
    // A programmatic selection clears the others, with no delegate calls, in single mode or when
    // the path is null.
    if (!multipleSelectionNow() || !path) {
        const auto previous = m_selected;
        for (const auto& old : previous)
            if (old != path)
                setCellSelected(old, false);
    }
    if (!path)
        return;
    ensureGeometry();
    // An invalid path selects nothing, but the other rows are already cleared in single mode.
    if (rectForRowAtIndexPath(*path).isEmpty())
        return;
    setCellSelected(*path, true);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool) { setCellSelected(path, false); }

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    // Returns the smallest selected path in the set's order.
    if (m_selected.empty())
        return std::nullopt;
    return *m_selected.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const { return { m_selected.begin(), m_selected.end() }; }

void TableView::userDeselect(const IndexPath& path)
{
    auto delegate = m_tableDelegate.lock();
    std::optional<IndexPath> target = path;
    // The delegate may cancel with nullopt or redirect the deselection to another path.
    if (delegate)
        target = delegate->willDeselectRowAtIndexPath(*this, path);
    if (!target)
        return;
    setCellSelected(*target, false);
    if (delegate)
        delegate->didDeselectRowAtIndexPath(*this, *target);
}

void TableView::userSelect(const IndexPath& path)
{
    if (!selectionAllowedNow())
        return;
    // Keeps the table alive while delegate callbacks run.
    const auto keep = shared_from_this();
    auto delegate = m_tableDelegate.lock();
    // In multiple mode, tapping a selected row deselects it instead.
    if (multipleSelectionNow() && m_selected.count(path)) {
        userDeselect(path);
        return;
    }
    std::optional<IndexPath> target = path;
    if (delegate)
        target = delegate->willSelectRowAtIndexPath(*this, path);
    if (!target)
        return;
    // Each other row goes through userDeselect. A delegate that cancels one leaves it selected
    // alongside the new row.
    if (!multipleSelectionNow()) {
        const auto previous = m_selected;
        for (const auto& old : previous)
            if (old != *target)
                userDeselect(old);
    }
    setCellSelected(*target, true);
    if (delegate)
        delegate->didSelectRowAtIndexPath(*this, *target);
}

// Touches ---------------------------------------------------------------------------

void TableView::hideDeleteConfirmation()
{
    if (!m_deleteConfirmationRow)
        return;
    if (auto cell = cellForRowAtIndexPath(*m_deleteConfirmationRow))
        cell->showDeleteConfirmation(false);
    m_deleteConfirmationRow.reset();
}

void TableView::didMoveToWindow()
{
    ScrollView::didMoveToWindow();
    // A leftward swipe over a row offers its delete button, as the editing control does.
    if (!window() || m_swipeInstalled)
        return;
    // Installed once, on the first attachment to a window; the flag stays set afterwards.
    m_swipeInstalled = true;
    std::weak_ptr<View> weak = weak_from_this();
    auto swipe = std::make_shared<SwipeGestureRecognizer>([weak](GestureRecognizer& recognizer) {
        auto self = std::static_pointer_cast<TableView>(weak.lock());
        if (self && recognizer.state() == GestureRecognizer::State::Ended)
            self->swiped(recognizer.locationInView(self.get()));
    });
    swipe->setDirection(SwipeDirectionLeft);
    // Touches still reach the table while the swipe is tracked.
    swipe->setCancelsTouchesInView(false);
    addGestureRecognizer(swipe);
}

void TableView::swiped(Point location)
{
    const auto path = indexPathForRowAtPoint(location);
    // Swipes are ignored while editing, where the editing control offers deletion.
    if (!path || m_editing)
        return;
    auto dataSource = m_dataSource.lock();
    if (!dataSource || !dataSource->canEditRowAtIndexPath(*this, *path))
        return;
    auto delegate = m_tableDelegate.lock();
    // Only rows with the Delete style take a swipe; with no delegate, Delete is assumed.
    if (delegate && delegate->editingStyleForRowAtIndexPath(*this, *path) != TableViewCellEditingStyle::Delete)
        return;
    if (auto cell = cellForRowAtIndexPath(*path)) {
        cell->setHighlighted(false, false);
        showDeleteConfirmationAt(*path, *cell);
    }
}

void TableView::showDeleteConfirmationAt(const IndexPath& path, TableViewCell& cell)
{
    // Only one delete button shows at a time.
    hideDeleteConfirmation();
    auto delegate = m_tableDelegate.lock();
    // Uses "Delete" when there is no delegate.
    cell.setDeleteConfirmationTitle(delegate ? delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, path) : "Delete");
    cell.showDeleteConfirmation(true);
    m_deleteConfirmationRow = path;
}

void TableView::touchesBegan(const Touch& touch)
{
    ScrollView::touchesBegan(touch);
    m_touchedRow.reset();
    // While a delete button shows, a touch elsewhere only hides it.
    if (m_deleteConfirmationRow) {
        hideDeleteConfirmation();
        return;
    }
    const auto path = indexPathForRowAtPoint(touch.locationInView(this));
    // No highlight at all when selection is not allowed in the current mode.
    if (!path || !selectionAllowedNow())
        return;
    // Without a delegate, every row can be highlighted.
    if (auto delegate = m_tableDelegate.lock(); delegate && !delegate->shouldHighlightRowAtIndexPath(*this, *path))
        return;
    m_touchedRow = path;
    if (auto cell = cellForRowAtIndexPath(*path))
        cell->setHighlighted(true, false);
}

// Does not forward to ScrollView::touchesMoved, and the highlight stays on while the touch moves.
void TableView::touchesMoved(const Touch&) {}

void TableView::touchesEnded(const Touch& touch)
{
    ScrollView::touchesEnded(touch);
    // Selects the row highlighted when the touch began, not the row under the lifted finger.
    const auto path = m_touchedRow;
    m_touchedRow.reset();
    if (!path)
        return;
    if (auto cell = cellForRowAtIndexPath(*path))
        cell->setHighlighted(false, false);
    userSelect(*path);
}

void TableView::touchesCancelled(const Touch& touch)
{
    ScrollView::touchesCancelled(touch);
    if (m_touchedRow)
        if (auto cell = cellForRowAtIndexPath(*m_touchedRow))
            cell->setHighlighted(false, false);
    m_touchedRow.reset();
}

void TableView::accessoryTapped(TableViewCell& cell)
{
    // The path is null once the cell is no longer on screen, and then the delegate is not told.
    const auto path = indexPathForCell(cell);
    if (auto delegate = m_tableDelegate.lock(); delegate && path)
        delegate->accessoryButtonTappedForRowWithIndexPath(*this, *path);
}

// Editing ---------------------------------------------------------------------------

void TableView::setEditing(bool editing, bool)
{
    // The animated flag is not used.
    if (editing == m_editing)
        return;
    m_editing = editing;
    hideDeleteConfirmation();
    // Selections made in one mode do not carry into the other.
    const auto previous = m_selected;
    for (const auto& path : previous)
        setCellSelected(path, false);
    // Visible cells are reconfigured so their editing controls match; others pick it up when
    // configured.
    for (const auto& [path, cell] : m_visibleCells)
        configureCell(*cell, path);
    setNeedsLayout();
}

void TableView::editingControlTapped(TableViewCell& cell)
{
    const auto path = indexPathForCell(cell);
    if (!path)
        return;
    auto delegate = m_tableDelegate.lock();
    const auto style = delegate ? delegate->editingStyleForRowAtIndexPath(*this, *path) : TableViewCellEditingStyle::Delete;
    // Insert commits at once. Delete first shows the confirmation button, and tapping the control
    // again hides it.
    if (style == TableViewCellEditingStyle::Insert) {
        if (auto dataSource = m_dataSource.lock())
            dataSource->commitEditingStyle(*this, style, *path);
        return;
    }
    if (m_deleteConfirmationRow == path) {
        hideDeleteConfirmation();
        return;
    }
    showDeleteConfirmationAt(*path, cell);
}

void TableView::deleteConfirmed(TableViewCell& cell)
{
    const auto path = indexPathForCell(cell);
    // The confirmation is hidden before committing, and also when the cell no longer maps to a
    // row.
    hideDeleteConfirmation();
    if (!path)
        return;
    // Keeps the table alive while the data source edits rows.
    const auto keep = shared_from_this();
    if (auto dataSource = m_dataSource.lock())
        dataSource->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, *path);
}

void TableView::reorderTouch(TableViewCell& cell, const Touch& touch, Touch::Phase phase)
{
    const Point p = touch.locationInView(this);
    switch (phase) {
    case Touch::Phase::Began: {
        // If the cell has no path, the later phases do nothing.
        m_reorderingRow = indexPathForCell(cell);
        // A touch at 230 on a cell at 200 gives 30; the cell then follows the finger at that same
        // offset.
        m_reorderGrabOffset = p.y - cell.frame().y();
        // The dragged cell is raised above the other rows.
        bringSubviewToFront(&cell);
        break;
    }
    case Touch::Phase::Moved:
    case Touch::Phase::Stationary:
        if (m_reorderingRow) {
            // Near an edge the table scrolls under the finger, a step per move.
            const Rect visible = bounds();
            if (p.y < visible.minY() + kReorderEdge)
                scrollBy({ 0, -kReorderScrollStep });
            else if (p.y > visible.maxY() - kReorderEdge)
                scrollBy({ 0, kReorderScrollStep });
            // Adds the amount bounds just moved from scrollBy, so the cell follows the content
            // being scrolled.
            const double y = p.y + (bounds().y() - visible.y());
            Rect frame = cell.frame();
            // Clamped between 0 and the content height minus the cell height.
            frame.origin.y = std::clamp(y - m_reorderGrabOffset, 0.0, std::max(0.0, m_contentHeight - frame.height()));
            cell.setFrame(frame);
            // The target is found within the dragged row's section only.
            m_reorderTarget = reorderDestination(cell);
            shiftRowsAside();
        }
        break;
    case Touch::Phase::Ended: {
        const auto from = m_reorderingRow;
        m_reorderingRow.reset();
        m_reorderTarget.reset();
        if (!from)
            break;
        // The row under the cell's middle is where it goes; past the end, the last row.
        auto proposed = indexPathForRowAtPoint({ 1, cell.frame().midY() });
        if (!proposed) {
            const int last = static_cast<int>(m_sections.size()) - 1;
            // Above the top, or with no sections, the target is row 0 of section 0; otherwise it
            // is the last row of the last section.
            proposed = cell.frame().midY() < 0 || last < 0 ? IndexPath { 0, 0 } : IndexPath { last, std::max(0, numberOfRowsInSection(last) - 1) };
        }
        IndexPath to = *proposed;
        if (auto delegate = m_tableDelegate.lock())
            to = delegate->targetIndexPathForMoveFromRowAtIndexPath(*this, *from, to);
        if (to != *from) {
            if (auto dataSource = m_dataSource.lock())
                dataSource->moveRowAtIndexPath(*this, *from, to);
            // The data source has already moved its row. The current counts are recorded as the
            // before state so the check in applyUpdates compares them correctly.
            ListUpdates updates;
            updates.moveRow(*from, to);
            m_countsBeforeUpdates.clear();
            for (const auto& section : m_sections)
                m_countsBeforeUpdates.push_back(static_cast<int>(section.rowHeights.size()));
            applyUpdates(std::move(updates));
        } else {
            // With no move, layout snaps every cell back to its slot.
            layoutCells();
        }
        break;
    }
    case Touch::Phase::Cancelled:
        m_reorderingRow.reset();
        m_reorderTarget.reset();
        layoutCells();
        break;
    }
}

std::optional<IndexPath> TableView::reorderDestination(const TableViewCell& dragged) const
{
    if (!m_reorderingRow)
        return std::nullopt;
    // Within the dragged row's section: the row whose slot holds the dragged row's middle.
    const auto& section = m_sections[static_cast<std::size_t>(m_reorderingRow->section)];
    // An empty section leaves the target at the dragged row.
    if (section.rowTops.empty())
        return m_reorderingRow;
    const double middle = dragged.frame().midY();
    auto after = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), middle);
    // With tops 0, 44 and 88 and a middle of 70, upper_bound gives index 2, so the target is row
    // 1.
    const int row = after == section.rowTops.begin() ? 0 : static_cast<int>(after - section.rowTops.begin()) - 1;
    return IndexPath { m_reorderingRow->section, row };
}

void TableView::shiftRowsAside()
{
    if (!m_reorderingRow || !m_reorderTarget)
        return;
    const auto& section = m_sections[static_cast<std::size_t>(m_reorderingRow->section)];
    const int from = m_reorderingRow->row;
    const int to = m_reorderTarget->row;
    // Dragging from row 1 to row 3 moves rows 2 and 3 up by the dragged row's height. Dragging
    // from 3 to 1 moves rows 1 and 2 down by it.
    const double gap = section.rowHeights[static_cast<std::size_t>(from)];
    for (const auto& [path, cell] : m_visibleCells) {
        if (path.section != m_reorderingRow->section || path.row == from)
            continue;
        double shift = 0;
        if (from < to && path.row > from && path.row <= to)
            shift = -gap;
        else if (to < from && path.row >= to && path.row < from)
            shift = gap;
        Rect frame = cell->frame();
        frame.origin.y = section.rowTops[static_cast<std::size_t>(path.row)] + shift;
        // Animates only the cells whose frame actually changes.
        if (frame != cell->frame())
            animateWithDuration(kRowAnimationDuration, [&, &cell = cell] { cell->setFrame(frame); }); // named: clang before 16 cannot capture a structured binding
    }
}

// Updates ---------------------------------------------------------------------------

void TableView::beginUpdates()
{
    // Only the outermost begin resets the batch, and it records counts only when geometry exists.
    if (m_updateDepth++ > 0)
        return;
    m_pendingUpdates = {};
    m_countsBeforeUpdates.clear();
    if (m_geometryValid)
        for (const auto& section : m_sections)
            m_countsBeforeUpdates.push_back(static_cast<int>(section.rowHeights.size()));
}

void TableView::endUpdates()
{
    // An unmatched end is ignored; only the outermost end applies the batch.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    // The pending batch is emptied as it is taken.
    applyUpdates(std::exchange(m_pendingUpdates, {}));
}

void TableView::applyUpdates(ListUpdates updates)
{
    const auto keep = shared_from_this();
    if (!m_geometryValid) {
        // Nothing was shown yet, so there is nothing to carry over.
        reloadData();
        return;
    }
    // Without recorded counts, the current geometry serves as the before state.
    std::vector<int> before = m_countsBeforeUpdates;
    if (before.empty())
        for (const auto& section : m_sections)
            before.push_back(static_cast<int>(section.rowHeights.size()));
    std::vector<int> after;
    if (auto dataSource = m_dataSource.lock()) {
        const int sections = std::max(0, dataSource->numberOfSectionsInTableView(*this));
        for (int s = 0; s < sections; ++s)
            after.push_back(std::max(0, dataSource->numberOfRowsInSection(*this, s)));
    }
    // On any mismatch, the whole table is reloaded instead.
    if (auto problem = updates.validate(before, after)) {
        logLine("Invalid table update: " + *problem + "; reloading the whole table");
        reloadData();
        return;
    }
    std::map<IndexPath, std::shared_ptr<TableViewCell>> cells;
    for (const auto& [path, cell] : m_visibleCells) {
        // A cell whose path maps to nothing is enqueued; the others are keyed by their new paths.
        if (auto moved = updates.map(path))
            cells[*moved] = cell;
        else
            enqueue(cell, path);
    }
    m_visibleCells = std::move(cells);
    std::set<IndexPath> selected;
    for (const auto& path : m_selected)
        if (auto moved = updates.map(path))
            selected.insert(*moved);
    // Selection is remapped the same way, and rows that map to nothing lose their selection.
    m_selected = std::move(selected);
    m_deleteConfirmationRow.reset();
    // Frames are recorded before the new geometry so the cells can slide from them.
    std::map<TableViewCell*, Rect> framesBefore;
    for (const auto& [path, cell] : m_visibleCells)
        framesBefore[cell.get()] = cell->frame();
    computeGeometry();
    // Cells are reconfigured because separators, corners and editing may differ at their new
    // paths.
    for (const auto& [path, cell] : m_visibleCells)
        configureCell(*cell, path);
    layoutCells();
    // Rows that stay slide from where they were; rows that arrive fade in.
    const auto animation = std::exchange(m_pendingAnimation, TableViewRowAnimation::Automatic);
    if (animation != TableViewRowAnimation::None) {
        for (const auto& [path, cell] : m_visibleCells) {
            const Rect now = cell->frame();
            if (auto old = framesBefore.find(cell.get()); old != framesBefore.end()) {
                if (old->second == now)
                    continue;
                cell->setFrame(old->second);
                animateWithDuration(kRowAnimationDuration, [&, &cell = cell] { cell->setFrame(now); });
            } else {
                cell->setAlpha(0);
                animateWithDuration(kRowAnimationDuration, [&cell = cell] { cell->setAlpha(1); });
            }
        }
    }
    setNeedsDisplay();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    // Set before beginUpdates, so inside a larger batch the last row call's animation applies to
    // the whole batch.
    m_pendingAnimation = animation;
    beginUpdates();
    m_pendingUpdates.insertRows(paths);
    endUpdates();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    m_pendingAnimation = animation;
    beginUpdates();
    m_pendingUpdates.deleteRows(paths);
    endUpdates();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    m_pendingAnimation = animation;
    beginUpdates();
    m_pendingUpdates.reloadRows(paths);
    endUpdates();
}

void TableView::moveRowAtIndexPath(const IndexPath& from, const IndexPath& to)
{
    // Does not set an animation, so the batch uses the value already pending, Automatic by
    // default.
    beginUpdates();
    m_pendingUpdates.moveRow(from, to);
    endUpdates();
}

// The animation argument is not used.
void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation)
{
    beginUpdates();
    m_pendingUpdates.insertSections(sections);
    endUpdates();
}

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation)
{
    beginUpdates();
    m_pendingUpdates.deleteSections(sections);
    endUpdates();
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation)
{
    beginUpdates();
    m_pendingUpdates.reloadSections(sections);
    endUpdates();
}

void TableView::describeAccessibility(AccessibilityDescription& d) const
{
    // Only the rows that exist are its children: cells are reused as it scrolls.
    d.role = AccessibilityRole::List;
}

} // namespace platform::ui
