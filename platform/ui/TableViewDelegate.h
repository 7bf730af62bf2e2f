/*
 * Declares the table delegate. Each default returns a neutral answer: kAutomatic heights, null
 * header and footer views, pass-through index paths and the Delete style. Overriding one callback
 * therefore changes only that behaviour. It extends ScrollViewDelegate, so one object serves both
 * interfaces.
 */
#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class TableView;

// What a table asks and tells its delegate. Every callback is optional; heights left
// at kAutomatic use the table's own measures.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // A negative sentinel that no real height takes.
    static constexpr double kAutomatic = -1;

    virtual double heightForRowAtIndexPath(TableView&, const IndexPath&) { return kAutomatic; }
    virtual double heightForHeaderInSection(TableView&, int /*section*/) { return kAutomatic; }
    virtual double heightForFooterInSection(TableView&, int /*section*/) { return kAutomatic; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int /*section*/) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath&) {}

    // By default every row may highlight.
    virtual bool shouldHighlightRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    // Returns the row to select instead, or nothing to select none.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) { return indexPath; }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    // Follows the same contract as willSelectRowAtIndexPath, for deselection; the default keeps
    // the given row.
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView&, const IndexPath& indexPath) { return indexPath; }
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) {}

    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) { return TableViewCellEditingStyle::Delete; }
    // Same text the cell starts with as its delete title.
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&) { return "Delete"; }
    virtual void willBeginEditingRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didEndEditingRowAtIndexPath(TableView&, const IndexPath&) {}
    // By default the move goes where proposed; an override can return another index path to
    // redirect it.
    virtual IndexPath targetIndexPathForMoveFromRowAtIndexPath(TableView&, const IndexPath& /*sourceIndexPath*/, const IndexPath& proposedDestinationIndexPath)
    {
        return proposedDestinationIndexPath;
    }
};

} // namespace platform::ui
