/*
 * Builds the grouped table shared by the settings pages and registers its cell factories, so each
 * page only dequeues by identifier. The detail and picker cells come from one lambda and look
 * alike; the switch cells are YCSettingSwitchCell with a label that shrinks to fit.
 */
#include "ui/settings/YCSettingsTableStyle.h"

#include "ui/chrome/YCPalette.h"
#include "ui/settings/YCSettingSwitchCell.h"

namespace kinora {

using namespace platform::ui;

std::shared_ptr<TableView> YCSettingsTableStyle::makeTable(Rect frame)
{
    auto table = std::make_shared<TableView>(frame, TableViewStyle::Grouped);
    // Flexible width and height keep the table sized to its container after creation.
    table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    table->setBackgroundColor(YCPalette::backgroundColor());
    table->setSeparatorColor(YCPalette::seperatorColor());
    const auto detailCell = [](const std::string& id) {
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, id);
        cell->textLabel()->setFont(Font("HelveticaNeue-Medium", 15));
        cell->textLabel()->setTextColor(YCPalette::darkTextColor());
        cell->setBackgroundColor(YCPalette::groupedCellBackgroundColor());
        cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
        return std::static_pointer_cast<TableViewCell>(cell);
    };
    // One factory serves both identifiers, so the two kinds differ only in the name they are
    // dequeued with.
    table->registerClass(detailCell, "DetailCell");
    table->registerClass(detailCell, "PickerCell");
    // Unlike the detail cells, switch cells set no selection style here.
    table->registerClass([](const std::string& id) {
        auto cell = std::make_shared<YCSettingSwitchCell>(id);
        cell->textLabel()->setFont(Font("HelveticaNeue-Medium", 15));
        // Longer titles (German) shrink beside the switch rather than lose their end.
        cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
        // Text shrinks no further than 11 points; past that it is cut.
        cell->textLabel()->setMinimumFontSize(11);
        cell->textLabel()->setTextColor(YCPalette::darkTextColor());
        cell->setBackgroundColor(YCPalette::groupedCellBackgroundColor());
        return cell;
    }, "SwitchCell");
    return table;
}

} // namespace kinora
