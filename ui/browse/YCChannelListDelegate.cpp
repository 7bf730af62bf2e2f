/*
 * Fills and handles channel rows in a shared list: each row is a three-line entry cell, either
 * directly as a table cell or wrapped in a hosting cell for the grid layout, and selecting a row
 * pushes the channel page.
 */
#include "ui/browse/YCChannelListDelegate.h"

#include "platform/ui/NavigationController.h"
#include "service/YCFeedStringGenerator.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YCEntryRowCell.h"
#include "ui/browse/YCHostingCollectionViewCell.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

namespace kinora {

using namespace platform::ui;

std::shared_ptr<TableViewCell> YCChannelListDelegate::makeTableCell() const
{
    // Three lines, matching the title, description and upload count that configureCell writes at
    // indices 0 to 2.
    return std::make_shared<YCEntryRowCell>(cellIdentifer(), 3);
}

std::shared_ptr<CollectionViewCell> YCChannelListDelegate::makeGridCell() const
{
    // The grid cell wraps a table row, so configureCell reaches both layouts through
    // YCEntryRowCell::of.
    return std::make_shared<YCHostingCollectionViewCell>(makeTableCell());
}

Size YCChannelListDelegate::gridItemSize(double gridWidth) const
{
    // Two columns from 610 wide, with a 10-point gap: a 700 grid gives floor((700 - 10) / 2) = 345
    // by 90; a 600 grid gives one column of 600 by 90.
    const double columns = gridWidth >= 610 ? 2 : 1;
    return { std::floor((gridWidth - (columns - 1) * 10) / columns), 90 };
}

void YCChannelListDelegate::configureCell(YCBaseListViewController& list, View& cell, int index)
{
    auto* row = YCEntryRowCell::of(cell);
    auto entry = list.entryAtIndex(index);
    // Nothing is written when the cell is not an entry row or the index has no entry.
    if (!row || !entry)
        return;
    row->lines()[0]->setText(YCFeedStringGenerator::titleOfChannel(*entry).value_or(""));
    const auto description = YCFeedStringGenerator::descriptionOfChannel(*entry);
    row->lines()[1]->setText(description.empty() ? "No description." : description);
    row->lines()[2]->setText(YCFeedStringGenerator::uploadCountOfChannel(*entry, true).value_or(""));
    YZAsyncImageLoadQueue::loadImageView(row->thumbnail(), YCFeedStringGenerator::thumbnailUrlOfChannel(*entry), true, {}, &list.imageLoadingQueue());
}

void YCChannelListDelegate::didSelectAtIndex(YCBaseListViewController& list, int index, bool)
{
    auto entry = list.entryAtIndex(index);
    auto navigation = list.navigationController();
    if (!entry || !navigation)
        return;
    // The factory gets the channel entry and an empty user ID; a null result pushes nothing.
    if (auto channel = YCViewControllerFactory::newChannelDetailViewController(entry, {}))
        navigation->pushViewController(channel, true);
}

} // namespace kinora
