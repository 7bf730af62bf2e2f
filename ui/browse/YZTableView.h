/*
 * Adapts the platform table view to the list protocol by forwarding each item call to its
 * row-based counterpart. Inserts and reloads use a fade animation and deletes use automatic.
 * Batching, editing and selection rely on the table's own machinery, whereas the grid records
 * changes itself.
 */
#pragma once

#include "platform/ui/TableView.h"
#include "ui/browse/YZListViewProtocol.h"

namespace kinora {

// The table a list screen drives on a phone: the list calls map onto rows of the table.
class YZTableView : public platform::ui::TableView, public YZListViewProtocol {
public:
    explicit YZTableView(platform::ui::Rect frame = {}, platform::ui::TableViewStyle style = platform::ui::TableViewStyle::Plain)
        : TableView(frame, style)
    {
    }

    platform::ui::ScrollView& scrollView() override { return *this; }
    void reloadData() override { TableView::reloadData(); }
    // Items and rows are the same here: each item path names a table row.
    int numberOfItemsInSection(int section) override { return numberOfRowsInSection(section); }
    ViewPointer cellForItemAtIndexPath(const IndexPath& path) const override { return cellForRowAtIndexPath(path); }
    std::vector<ViewPointer> visibleCells() const override;
    std::vector<IndexPath> indexPathsForVisibleItems() const override { return indexPathsForVisibleRows(); }
    std::optional<IndexPath> indexPathForSelectedItem() const override { return indexPathForSelectedRow(); }
    void selectItemAtIndexPath(const std::optional<IndexPath>& path, bool, platform::ui::TableViewScrollPosition position) override
    {
        // The animated flag is ignored, so selection always animates, and the table scrolls to the
        // requested position.
        selectRowAtIndexPath(path, true, position);
    }
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& paths) override { insertRowsAtIndexPaths(paths, platform::ui::TableViewRowAnimation::Fade); }
    void moveItemAtIndexPath(const IndexPath& from, const IndexPath& to) override { moveRowAtIndexPath(from, to); }
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths) override { deleteRowsAtIndexPaths(paths, platform::ui::TableViewRowAnimation::Automatic); }
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths) override { reloadRowsAtIndexPaths(paths, platform::ui::TableViewRowAnimation::Fade); }
    bool moving() const override { return tracking() || dragging() || decelerating(); }
    // Uses the table's own batching; nothing is recorded as it is in the grid.
    void beginUpdates() override { TableView::beginUpdates(); }
    void endUpdates() override { TableView::endUpdates(); }
    bool listEditing() const override { return editing(); }
    // Editing changes always animate.
    void setListEditing(bool editing) override { setEditing(editing, true); }
};

} // namespace kinora
