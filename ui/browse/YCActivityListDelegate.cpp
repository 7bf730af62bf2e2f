/*
 * Supplies the rows of an activity feed to a shared list screen. It builds table rows with five
 * text lines, or grid cards hosting the same row, and fills both through configureCell from each
 * event's embedded video. Selecting an event opens that video's detail screen.
 */
#include "ui/browse/YCActivityListDelegate.h"

#include "platform/ui/NavigationController.h"
#include "service/YCFeedStringGenerator.h"
#include "service/YCStringUtil.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YCEntryRowCell.h"
#include "ui/browse/YCHostingCollectionViewCell.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

namespace kinora {

using namespace platform::ui;

namespace {

// Lines of the row, top first.
enum Line { VideoTitle, Activity, Date, VideoAuthor, ViewCount, LineCount };
constexpr double kActivityRowHeight = 120;

} // namespace

std::string YCActivityListDelegate::activityOfType(const std::string& type)
{
    if (type == "video_rated")
        return "rated";
    if (type == "video_shared")
        return "shared";
    if (type == "video_favorited")
        return "added to favorite";
    if (type == "video_commented")
        return "commented on";
    if (type == "video_uploaded")
        return "uploaded";
    // Unknown event types leave the activity line empty.
    return {};
}

std::shared_ptr<TableViewCell> YCActivityListDelegate::makeTableCell() const
{
    return std::make_shared<YCEntryRowCell>(cellIdentifer(), LineCount);
}

std::shared_ptr<CollectionViewCell> YCActivityListDelegate::makeGridCell() const
{
    return std::make_shared<YCHostingCollectionViewCell>(makeTableCell());
}

Size YCActivityListDelegate::gridItemSize(double gridWidth) const
{
    // For example, a grid 610 wide gets two columns of floor((610 - 10) / 2) = 300; at 609 one
    // column fills the whole width.
    const double columns = gridWidth >= 610 ? 2 : 1;
    return { std::floor((gridWidth - (columns - 1) * 10) / columns), kActivityRowHeight };
}

std::optional<double> YCActivityListDelegate::rowHeightForCellAtRow(YCBaseListViewController&, int)
{
    return kActivityRowHeight;
}

void YCActivityListDelegate::configureCell(YCBaseListViewController& list, View& cell, int index)
{
    auto* row = YCEntryRowCell::of(cell);
    auto entry = list.entryAtIndex(index);
    if (!row || !entry)
        return;
    const auto video = entry->inlineVideo();
    row->lines()[Activity]->setText(activityOfType(entry->userEventType()));
    row->lines()[Date]->setText(entry->updated() ? YCStringUtil::timeAgoSinceDate(*entry->updated()) : std::string());
    row->badge()->setText(video ? YCFeedStringGenerator::durationOfVideo(*video) : std::string());
    row->lines()[VideoAuthor]->setText(video ? YCFeedStringGenerator::authorOfVideo(*video) : std::string());
    row->lines()[ViewCount]->setText(video ? YCFeedStringGenerator::viewCountOfVideo(*video) : std::string());
    // Cells are reused, so the picture and title are cleared first; an event without a video then
    // shows no earlier row's content.
    row->thumbnail()->setImage(nullptr);
    row->lines()[VideoTitle]->setText({});
    if (video) {
        row->lines()[VideoTitle]->setText(YCFeedStringGenerator::titleOfVideo(*video));
        YZAsyncImageLoadQueue::loadImageView(row->thumbnail(), YCFeedStringGenerator::thumbnailUrlOfVideo(*video).value_or(""), true, {}, &list.imageLoadingQueue());
    }
    row->setNeedsLayout();
}

void YCActivityListDelegate::didSelectAtIndex(YCBaseListViewController& list, int index, bool)
{
    auto entry = list.entryAtIndex(index);
    auto navigation = list.navigationController();
    if (!entry || !navigation)
        return;
    // Selecting an event without an embedded video does nothing.
    if (auto video = entry->inlineVideo())
        navigation->pushViewController(YCViewControllerFactory::newVideoDetailViewController({ .video = video }), true);
}

} // namespace kinora
