/*
 * Shows the filter choices as a sectioned list and keeps the chosen item of each section.
 * m_filterSections gives the section names, m_filterSelections gives the rows at the same section
 * index, and m_selectedFilterItems maps a section name to its chosen item; a row is checked when
 * its title matches that item. A tap on another row replaces the choice, sets hasChange, redraws
 * that section's visible rows and tells the delegate. Done only tells the delegate that the screen
 * will go and leaves dismissal to it.
 */
#include "ui/browse/YCSearchFilterViewController.h"

#include "core/Localized.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

YCSearchFilterViewController::YCSearchFilterViewController()
{
    // Filled here as well, so selectedFilterItems() holds the defaults even if the view never
    // loads.
    m_selectedFilterItems = YCSearchFilterItem::defaultFilterItems();
    m_filterSelections = YCSearchFilterItem::filterItemsSelections();
    m_filterSections = YCSearchFilterItem::filterSections();
    // The button's action is bound in viewDidLoad, since shared_from_this cannot be used in a
    // constructor.
    m_doneButton = std::make_shared<BarButtonItem>(localized("Done"), BarButtonItemStyle::Done);
}

void YCSearchFilterViewController::setSelectedFilterItems(YCSearchFilterItem::Selection selection)
{
    m_selectedFilterItems = std::move(selection);
    // Before loadView there is no table to reload; hasChange is not touched.
    if (m_tableView)
        m_tableView->reloadData();
}

void YCSearchFilterViewController::loadView()
{
    ViewController::loadView();
    // Sized to the root view and resizing with it.
    m_tableView = std::make_shared<TableView>(view()->bounds());
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setAccessibilityIdentifier("SearchFilters");
    m_tableView->setBackgroundColor(Color::white(0.18));
    m_tableView->setSeparatorColor(Color::white(0.28));
    m_tableView->setScrollsToTop(false);
    view()->addSubview(m_tableView);
}

void YCSearchFilterViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setTitle(localized("Filters"));
    // A language change since the screen was made shows from here on.
    m_selectedFilterItems = YCSearchFilterItem::defaultFilterItems();
    m_filterSelections = YCSearchFilterItem::filterItemsSelections();
    m_filterSections = YCSearchFilterItem::filterSections();
    // Needs the controller to be owned by a shared_ptr; the table takes it as data source and
    // delegate.
    auto self = std::static_pointer_cast<YCSearchFilterViewController>(shared_from_this());
    std::weak_ptr<YCSearchFilterViewController> weak = self;
    // Captures a weak pointer so the button does not keep the controller alive.
    m_doneButton->setAction([weak](BarButtonItem&) {
        if (auto filters = weak.lock())
            filters->didTapDoneButton();
    });
    m_tableView->registerClass([](const std::string& id) { return std::make_shared<TableViewCell>(id); }, kCellIdentifier);
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_tableView->reloadData();
}

YCSearchFilterItem::Pointer YCSearchFilterViewController::itemAt(const IndexPath& path) const
{
    // Sections or rows out of range give null, and every caller checks for it.
    if (path.section < 0 || path.section >= static_cast<int>(m_filterSelections.size()))
        return nullptr;
    const auto& items = m_filterSelections[static_cast<std::size_t>(path.section)];
    if (path.row < 0 || path.row >= static_cast<int>(items.size()))
        return nullptr;
    return items[static_cast<std::size_t>(path.row)];
}

int YCSearchFilterViewController::numberOfRowsInSection(TableView&, int section)
{
    if (section < 0 || section >= static_cast<int>(m_filterSelections.size()))
        return 0;
    return static_cast<int>(m_filterSelections[static_cast<std::size_t>(section)].size());
}

bool YCSearchFilterViewController::shouldCheckCellAtIndexPath(const IndexPath& path) const
{
    const auto item = itemAt(path);
    // The section index must also lie within m_filterSections, which names the section.
    if (!item || path.section >= static_cast<int>(m_filterSections.size()))
        return false;
    const auto chosen = m_selectedFilterItems.find(m_filterSections[static_cast<std::size_t>(path.section)]);
    // Matched by title rather than by pointer; a section with no choice, or a null choice, checks
    // nothing.
    return chosen != m_selectedFilterItems.end() && chosen->second && chosen->second->title() == item->title();
}

std::shared_ptr<TableViewCell> YCSearchFilterViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // Reused cells keep their old accessory view, so configureCell sets or clears it every time.
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    configureCell(*cell, path);
    return cell;
}

void YCSearchFilterViewController::configureCell(TableViewCell& cell, const IndexPath& path) const
{
    const auto item = itemAt(path);
    // A path with no item gets an empty title.
    cell.textLabel()->setText(item ? item->title() : std::string());
    cell.textLabel()->setTextColor(YCPalette::lightTextColor());
    cell.setBackgroundColor(Color::clear());
    if (shouldCheckCellAtIndexPath(path)) {
        // A new 20 by 20 checkmark view is made each time the cell is set up.
        auto check = std::make_shared<ImageView>(Image::imageNamed("table_cell_red_checkmark"));
        check->setFrame({ 0, 0, 20, 20 });
        check->setAccessibilityIdentifier("FilterChosen");
        cell.setAccessoryView(check);
    } else {
        cell.setAccessoryView(nullptr);
    }
}

std::optional<std::string> YCSearchFilterViewController::titleForHeaderInSection(TableView&, int section)
{
    if (section < 0 || section >= static_cast<int>(m_filterSections.size()))
        return std::nullopt;
    return m_filterSections[static_cast<std::size_t>(section)];
}

std::shared_ptr<View> YCSearchFilterViewController::viewForHeaderInSection(TableView& table, int section)
{
    // 28 high to match heightForHeaderInSection; the label is inset 12 on each side, hence width -
    // 24.
    auto header = std::make_shared<View>(Rect { 0, 0, table.bounds().width(), 28 });
    header->setBackgroundColor(Color::white(0.1));
    auto label = std::make_shared<Label>(Rect { 12, 0, table.bounds().width() - 24, 28 });
    label->setAutoresizingMask(AutoresizingFlexibleWidth);
    // A section without a name gets an empty label.
    label->setText(titleForHeaderInSection(table, section).value_or(""));
    label->setTextColor(YCPalette::goldenTextColor());
    label->setFont(Font::boldSystemFontOfSize(14));
    label->setBackgroundColor(Color::clear());
    header->addSubview(label);
    return header;
}

void YCSearchFilterViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    table.deselectRowAtIndexPath(path, true);
    const auto item = itemAt(path);
    // A tap on the row already chosen changes nothing and does not notify the delegate.
    if (!item || shouldCheckCellAtIndexPath(path))
        return;
    // Replaces the section's choice, keyed by the section's name.
    m_selectedFilterItems[m_filterSections[static_cast<std::size_t>(path.section)]] = item;
    m_hasChange = true;
    // Only the rows of this section change their checkmark.
    for (int row = 0; row < numberOfRowsInSection(table, path.section); ++row) {
        // Rows with no cell, not shown at the moment, are skipped and get set up when next
        // dequeued.
        if (auto cell = table.cellForRowAtIndexPath({ path.section, row }))
            configureCell(*cell, { path.section, row });
    }
    // The delegate is held weakly and may be gone.
    if (auto d = m_delegate.lock())
        d->filterViewSelectionDidChange(*this);
}

void YCSearchFilterViewController::didTapDoneButton()
{
    // Dismissing is left to the delegate.
    if (auto d = m_delegate.lock())
        d->filterViewWillDisappear(*this);
}

} // namespace kinora
