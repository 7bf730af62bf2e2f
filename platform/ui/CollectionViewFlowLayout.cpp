/*
 * Computes every frame of the flow layout in one pass. Each section gets a full-width header, then
 * items in wrapping lines inside the section insets, then a full-width footer, with y running down
 * through all sections. Each size comes from the grid's delegate when it returns one, else from
 * the layout's own property. prepare must run before sections, contentSize or frameForItem reflect
 * the grid's current counts and width; frameForItem only looks up the stored rects.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include "platform/ui/CollectionView.h"

#include <algorithm>

namespace platform::ui {

void CollectionViewFlowLayout::prepare(CollectionView& grid)
{
    m_sections.clear();
    // Without a live delegate, every size and inset is taken from the layout's properties.
    auto delegate = grid.delegate().lock();
    const double width = grid.bounds().width();
    double y = 0;
    const int sections = grid.numberOfSections();
    for (int s = 0; s < sections; ++s) {
        SectionFrames frames;
        const EdgeInsets inset = delegate ? delegate->insetForSectionAtIndex(grid, *this, s).value_or(m_sectionInset) : m_sectionInset;
        const Size header = delegate ? delegate->referenceSizeForHeaderInSection(grid, *this, s).value_or(m_headerReferenceSize) : m_headerReferenceSize;
        const Size footer = delegate ? delegate->referenceSizeForFooterInSection(grid, *this, s).value_or(m_footerReferenceSize) : m_footerReferenceSize;
        frames.header = { 0, y, width, header.height };
        y += header.height + inset.top;
        const double left = inset.left;
        const double right = width - inset.right;
        double x = left;
        double lineHeight = 0;
        const int items = grid.numberOfItemsInSection(s);
        // Items fill a line left to right with at least the interitem spacing; the
        // leftover room of a full line is spread between its items.
        std::vector<std::size_t> line;
        auto finishLine = [&](bool last) {
            if (line.empty())
                return;
            double used = 0;
            for (std::size_t i : line)
                used += frames.items[i].width();
            // On a full line the leftover width is spread over the gaps. For example, with width
            // 320, no insets, spacing 10 and four items 90 wide, the fourth wraps. The first line
            // uses 270, leaving 50 for 2 gaps of 25, so x is 0, 115 and 230. The last line keeps
            // the minimum spacing, so it stays left-aligned.
            const double gaps = line.size() > 1 ? (last ? m_minimumInteritemSpacing : std::max(m_minimumInteritemSpacing, (right - left - used) / (line.size() - 1))) : 0;
            double cx = left;
            for (std::size_t i : line) {
                frames.items[i].origin.x = cx;
                cx += frames.items[i].width() + gaps;
            }
            y += lineHeight + m_minimumLineSpacing;
            line.clear();
            lineHeight = 0;
            x = left;
        };
        for (int i = 0; i < items; ++i) {
            const Size size = delegate ? delegate->sizeForItemAtIndexPath(grid, *this, { s, i }).value_or(m_itemSize) : m_itemSize;
            // The 0.001 tolerance keeps an item that exactly reaches the right edge on its line
            // despite rounding. The empty-line check gives an item wider than the section its own
            // line instead of looping.
            if (!line.empty() && x + size.width > right + 0.001)
                finishLine(false);
            // Every item in a line takes the line's top y; shorter items are not centred
            // vertically.
            frames.items.push_back({ x, y, size.width, size.height });
            line.push_back(frames.items.size() - 1);
            x += size.width + m_minimumInteritemSpacing;
            lineHeight = std::max(lineHeight, size.height);
        }
        finishLine(true);
        // Removes the line spacing added after the last line; an empty section added none, because
        // finishLine returned early.
        if (items > 0)
            y -= m_minimumLineSpacing;
        y += inset.bottom;
        frames.footer = { 0, y, width, footer.height };
        y += footer.height;
        m_sections.push_back(std::move(frames));
    }
    // The content is as wide as the grid and as tall as all sections together.
    m_contentSize = { width, y };
}

std::optional<Rect> CollectionViewFlowLayout::frameForItem(const IndexPath& path) const
{
    // An out-of-range path, or any path before prepare has run, yields nullopt.
    if (path.section < 0 || path.section >= static_cast<int>(m_sections.size()))
        return std::nullopt;
    const auto& items = m_sections[static_cast<std::size_t>(path.section)].items;
    if (path.row < 0 || path.row >= static_cast<int>(items.size()))
        return std::nullopt;
    return items[static_cast<std::size_t>(path.row)];
}

} // namespace platform::ui
