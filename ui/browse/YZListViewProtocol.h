#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <vector>

namespace kinora {

// What a list screen asks of its list view, so one screen drives a table or a grid.
class YZListViewProtocol {
public:
    using IndexPath = platform::ui::IndexPath;
    using ViewPointer = std::shared_ptr<platform::ui::View>;

    virtual ~YZListViewProtocol() = default;

    // The scroll view itself (the table or the grid).
    virtual platform::ui::ScrollView& scrollView() = 0;

    virtual void reloadData() = 0;
    virtual int numberOfItemsInSection(int section) = 0;
    virtual ViewPointer cellForItemAtIndexPath(const IndexPath&) const = 0;
    virtual std::vector<ViewPointer> visibleCells() const = 0;
    virtual std::vector<IndexPath> indexPathsForVisibleItems() const = 0;
    virtual std::optional<IndexPath> indexPathForSelectedItem() const = 0;
    // A nil path clears the selection.
    virtual void selectItemAtIndexPath(const std::optional<IndexPath>&, bool animated, platform::ui::TableViewScrollPosition) = 0;
    virtual void insertItemsAtIndexPaths(const std::vector<IndexPath>&) = 0;
    virtual void moveItemAtIndexPath(const IndexPath& from, const IndexPath& to) = 0;
    virtual void deleteItemsAtIndexPaths(const std::vector<IndexPath>&) = 0;
    virtual void reloadItemsAtIndexPaths(const std::vector<IndexPath>&) = 0;
    // Whether the user touches, drags, or the list still glides.
    virtual bool moving() const = 0;
    virtual void beginUpdates() = 0;
    virtual void endUpdates() = 0;
    virtual bool listEditing() const = 0;
    virtual void setListEditing(bool) = 0;
};

} // namespace kinora
