/*
 * Lets the user pick a region from a table with a single "All" row in section 0 and one row per
 * region name in section 1. The names are taken from YCRegionService at construction. m_checked
 * holds the one checked row and moves as rows are tapped. Only Done writes it back to the service,
 * with "All" stored as no region, before dismissing; Cancel dismisses without saving.
 */
#include "ui/chrome/YCRegionSelectionViewController.h"

#include "core/YCRegionService.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "ui/chrome/KNRegionCell.h"
#include "core/Localized.h"
#include "ui/chrome/YCPalette.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

// The names are copied once, so the list does not change while the picker is open.
YCRegionSelectionViewController::YCRegionSelectionViewController()
    : m_regions(YCRegionService::sharedInstance().keys())
{
    setTitle(localized("Region"));
}

void YCRegionSelectionViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    auto content = container();
    m_tableView = std::make_shared<TableView>(content->bounds(), TableViewStyle::Plain);
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setRowHeight(44);
    m_tableView->registerClass([](const std::string& id) { return std::make_shared<KNRegionCell>(id); }, KNRegionCell::kReuseIdentifier);
    content->addSubview(m_tableView);
}

void YCRegionSelectionViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    // The check mark starts on the stored choice: "All" when there is none.
    const auto region = YCRegionService::sharedInstance().region();
    // When the stored region is not among the names, m_checked stays empty: no row is checked, and
    // Done then saves nothing.
    if (!region) {
        m_checked = IndexPath { 0, 0 };
    } else if (auto it = std::find(m_regions.begin(), m_regions.end(), *region); it != m_regions.end()) {
        // The name's position becomes the row: the third name gives {1, 2}.
        m_checked = IndexPath { 1, static_cast<int>(it - m_regions.begin()) };
    }
    auto self = std::dynamic_pointer_cast<YCRegionSelectionViewController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    std::weak_ptr<YCRegionSelectionViewController> weak = self;
    auto cancel = std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, [weak](BarButtonItem&) {
        if (auto s = weak.lock())
            s->didTapOnCancel();
    });
    cancel->setTitle(localized("Cancel"));
    auto done = std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [weak](BarButtonItem&) {
        if (auto s = weak.lock())
            s->didTapOnDone();
    });
    done->setTitle(localized("Done"));
    navigationItem()->setLeftBarButtonItem(cancel);
    navigationItem()->setRightBarButtonItem(done);
    m_tableView->reloadData();
    // Scrolls without animation so the checked row starts in the middle of the screen.
    if (m_checked)
        m_tableView->scrollToRowAtIndexPath(*m_checked, TableViewScrollPosition::Middle, false);
}

unsigned YCRegionSelectionViewController::supportedInterfaceOrientations() const
{
    return isPad() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskPortrait;
}

int YCRegionSelectionViewController::numberOfRowsInSection(TableView&, int section)
{
    // Section 0 always has exactly its one "All" row.
    return section == 0 ? 1 : static_cast<int>(m_regions.size());
}

std::shared_ptr<TableViewCell> YCRegionSelectionViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(KNRegionCell::kReuseIdentifier);
    auto& service = YCRegionService::sharedInstance();
    if (path.section == 0) {
        cell->imageView()->setImage(Image::imageNamed("US"));
        cell->textLabel()->setText(localized("All"));
    } else {
        const std::string& name = m_regions[static_cast<std::size_t>(path.row)];
        // Each name is looked up in regionDict for its code, which names the flag image; a name
        // missing from the dictionary gives no code.
        const std::string code = service.regionDict().count(name) ? service.regionDict().at(name).stringValue() : std::string();
        cell->imageView()->setImage(Image::imageNamed(code));
        cell->textLabel()->setText(name); // region names are shown as they are, not localized
    }
    // The checkmark is set or cleared on every cell built, so a reused cell never keeps a stale
    // mark.
    cell->setAccessoryType(m_checked == path ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
    return cell;
}

void YCRegionSelectionViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // Visible cells are updated in place instead of reloading the table. Rows off screen give no
    // cell here and get their mark later from cellForRowAtIndexPath.
    if (m_checked != path) {
        if (m_checked)
            if (auto old = table.cellForRowAtIndexPath(*m_checked))
                old->setAccessoryType(TableViewCellAccessoryType::None);
        if (auto cell = table.cellForRowAtIndexPath(path))
            cell->setAccessoryType(TableViewCellAccessoryType::Checkmark);
        m_checked = path;
    }
    // The row is deselected at once, so only the checkmark shows the choice.
    table.deselectRowAtIndexPath(path, false);
}

void YCRegionSelectionViewController::didTapOnDone()
{
    // With nothing checked, the picker closes without changing the stored region.
    if (m_checked) {
        if (m_checked->section == 0)
            YCRegionService::sharedInstance().setRegion(std::nullopt);
        else
            YCRegionService::sharedInstance().setRegion(m_regions[static_cast<std::size_t>(m_checked->row)]);
    }
    dismissViewControllerAnimated(true);
}

void YCRegionSelectionViewController::didTapOnCancel() { dismissViewControllerAnimated(true); }

} // namespace kinora
