#pragma once

#include "platform/ui/CollectionView.h"
#include "ui/browse/YZListViewProtocol.h"

#include <functional>
#include <optional>
#include <vector>

namespace kinora {

class YZCollectionViewCell;

// The grid a list screen drives on a tablet. Between beginUpdates and endUpdates it
// records each change and replays them in one batch at the end.
class YZCollectionView : public platform::ui::CollectionView, public YZListViewProtocol {
public:
    enum class ChangeKind { Insert = 1, Delete = 2, Move = 3, Reload = 4 };
    struct Change {
        ChangeKind kind;
        IndexPath path;
        IndexPath to;
    };
    // A delete button or detail button of a cell was tapped: the list screen hears it
    // as the table's commit / accessory tap.
    using CellButtonHandler = std::function<void(const IndexPath&)>;

    YZCollectionView(platform::ui::Rect frame, std::shared_ptr<platform::ui::CollectionViewFlowLayout> layout)
        : CollectionView(frame, std::move(layout))
    {
    }

    void setDeleteHandler(CellButtonHandler h) { m_deleteHandler = std::move(h); }
    void setDetailHandler(CellButtonHandler h) { m_detailHandler = std::move(h); }
    // Gives a dequeued cell the grid's editing state and binds its buttons.
    void prepareCell(YZCollectionViewCell&);
    const std::optional<std::vector<Change>>& objectChanges() const { return m_objectChanges; }

    platform::ui::ScrollView& scrollView() override { return *this; }
    void reloadData() override { CollectionView::reloadData(); }
    int numberOfItemsInSection(int section) override { return CollectionView::numberOfItemsInSection(section); }
    ViewPointer cellForItemAtIndexPath(const IndexPath& path) const override { return CollectionView::cellForItemAtIndexPath(path); }
    std::vector<ViewPointer> visibleCells() const override;
    std::vector<IndexPath> indexPathsForVisibleItems() const override { return CollectionView::indexPathsForVisibleItems(); }
    std::optional<IndexPath> indexPathForSelectedItem() const override;
    void selectItemAtIndexPath(const std::optional<IndexPath>&, bool animated, platform::ui::TableViewScrollPosition) override;
    void insertItemsAtIndexPaths(const std::vector<IndexPath>&) override;
    void moveItemAtIndexPath(const IndexPath& from, const IndexPath& to) override;
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>&) override;
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>&) override;
    bool moving() const override { return tracking() || dragging() || decelerating(); }
    void beginUpdates() override { m_objectChanges.emplace(); }
    void endUpdates() override;
    bool listEditing() const override { return m_editing; }
    void setListEditing(bool) override;

private:
    bool m_editing { false };
    std::optional<std::vector<Change>> m_objectChanges;
    CellButtonHandler m_deleteHandler;
    CellButtonHandler m_detailHandler;
};

} // namespace kinora
