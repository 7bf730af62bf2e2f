/*
 * Implements the pick-one list: its rows are the selection strings, the selected index carries a
 * checkmark, and tapping a row moves the checkmark there. In pushed style each tap goes straight
 * to the delegate; in modal style the choice is reported only from didTapOnDone, and Cancel
 * dismisses without reporting. The opener's properties must be set before the view loads, because
 * viewDidLoad decides from m_modalViewStyle which bar buttons to show.
 */
#include "ui/settings/YCSettingsSelectionInputViewController.h"

#include "core/Localized.h"
#include "ui/chrome/YCPalette.h"
#include "ui/settings/YCSettingsTableStyle.h"

namespace kinora {

using namespace platform::ui;

void YCSettingsSelectionInputViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    m_tableView = YCSettingsTableStyle::makeTable(container()->bounds());
    container()->addSubview(m_tableView);
}

void YCSettingsSelectionInputViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    auto self = std::dynamic_pointer_cast<YCSettingsSelectionInputViewController>(shared_from_this());
    std::weak_ptr<YCSettingsSelectionInputViewController> weak = self;
    // The buttons capture the controller weakly so the navigation item does not keep it alive; a
    // tap after it is gone does nothing.
    m_cancelButton = std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, [weak](BarButtonItem&) {
        if (auto s = weak.lock())
            s->didTapOnCancel();
    });
    m_cancelButton->setTitle(localized("Cancel"));
    m_doneButton = std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [weak](BarButtonItem&) {
        if (auto s = weak.lock())
            s->didTapOnDone();
    });
    m_doneButton->setTitle(localized("Done"));
    // Both buttons are always created but are shown only in modal style.
    if (m_modalViewStyle) {
        navigationItem()->setLeftBarButtonItem(m_cancelButton);
        navigationItem()->setRightBarButtonItem(m_doneButton);
    } else {
        // Pushed: the bar's own back button on the left, no Done.
        navigationItem()->setLeftBarButtonItem(nullptr);
        navigationItem()->setRightBarButtonItem(nullptr);
    }
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_tableView->reloadData();
}

std::shared_ptr<TableViewCell> YCSettingsSelectionInputViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier("DetailCell");
    // The row count comes from m_selections.size(), so each row index falls inside the list.
    cell->textLabel()->setText(m_selections[static_cast<std::size_t>(path.row)]);
    cell->detailTextLabel()->setText("");
    // The checkmark follows m_selectedIndex, so an index outside the list, such as -1, marks no
    // row.
    cell->setAccessoryType(path.row == m_selectedIndex ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
    return cell;
}

std::optional<IndexPath> YCSettingsSelectionInputViewController::willSelectRowAtIndexPath(TableView&, const IndexPath& path) { return path; }

void YCSettingsSelectionInputViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // Keeps this controller alive until the method ends, even if the delegate releases it during
    // the call.
    const auto keep = shared_from_this();
    // Unmarks the old row on its visible cell, always in section 0; if the table returns no cell,
    // the row gets the right mark when it is built again.
    if (auto old = table.cellForRowAtIndexPath({ 0, m_selectedIndex }))
        old->setAccessoryType(TableViewCellAccessoryType::None);
    if (auto cell = table.cellForRowAtIndexPath(path))
        cell->setAccessoryType(TableViewCellAccessoryType::Checkmark);
    // For example, tapping row 3 with row 1 selected moves the check to row 3 and stores 3.
    m_selectedIndex = path.row;
    table.deselectRowAtIndexPath(path, true);
    // Modal style only remembers the tap; the choice waits for Done.
    if (!m_modalViewStyle)
        if (auto delegate = m_delegate.lock())
            delegate->onSelectChangedToIndex(this, m_selectedIndex);
}

void YCSettingsSelectionInputViewController::didTapOnDone()
{
    // Holds a strong reference across the delegate call and the dismissal that follows.
    const auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->onSelectChangedToIndex(this, m_selectedIndex);
    // Dismisses whether or not a delegate is still alive.
    dismissViewControllerAnimated(true);
}

// Reports nothing, though m_selectedIndex keeps whatever row was last tapped.
void YCSettingsSelectionInputViewController::didTapOnCancel() { dismissViewControllerAnimated(true); }

} // namespace kinora
