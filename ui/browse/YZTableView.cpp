/*
 * Upcasts the table's visible cells to plain view pointers for the list protocol.
 */
#include "ui/browse/YZTableView.h"

namespace kinora {

std::vector<YZListViewProtocol::ViewPointer> YZTableView::visibleCells() const
{
    std::vector<ViewPointer> cells;
    for (auto& cell : TableView::visibleCells())
        cells.push_back(cell);
    return cells;
}

} // namespace kinora
