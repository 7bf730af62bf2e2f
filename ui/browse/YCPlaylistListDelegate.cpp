/*
 * Drives a list of playlists: it builds two-line entry rows, wrapped in a grid cell for grid
 * layouts, fills them from each entry and routes selection. A plain tap pushes a detail screen
 * that plays the playlist. The accessory pushes the playlist's video list with this object as that
 * list's playlist delegate, so a video picked there comes back to playlistDidSelectVideoAtIndex,
 * which uses the playlist remembered in m_selectedPlaylist. Adding runs a text alert, then a
 * service request, then a confirmation alert whose dismissal reloads the list; alert tags tell the
 * alert callbacks apart.
 */
#include "ui/browse/YCPlaylistListDelegate.h"

#include "core/Localized.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "service/YCFeedStringGenerator.h"
#include "service/YCStringUtil.h"
#include "service/YCYoutubeService.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YCBaseTableFactory.h"
#include "ui/browse/YCEntryRowCell.h"
#include "ui/browse/YCHostingCollectionViewCell.h"
#include "ui/browse/YCVideoListDelegate.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

namespace kinora {

using namespace platform::ui;

namespace {

// Fills the one "%@" of a localized format.
std::string fill(std::string format, const std::string& value)
{
    // Only the first "%@" is replaced, so "%@ videos" with "1,234" gives "1,234 videos"; a format
    // without "%@" comes back unchanged.
    if (auto at = format.find("%@"); at != std::string::npos)
        format.replace(at, 2, value);
    return format;
}

} // namespace

std::shared_ptr<TableViewCell> YCPlaylistListDelegate::makeTableCell() const
{
    // Two lines, title and author, which configureCell fills as lines()[0] and lines()[1].
    return std::make_shared<YCEntryRowCell>(cellIdentifer(), 2);
}

std::shared_ptr<CollectionViewCell> YCPlaylistListDelegate::makeGridCell() const
{
    // The grid item hosts the same row type, so YCEntryRowCell::of finds a row in either kind of
    // cell.
    return std::make_shared<YCHostingCollectionViewCell>(makeTableCell());
}

Size YCPlaylistListDelegate::gridItemSize(double gridWidth) const
{
    // Two columns from a width of 610, with a gap of 10: at 700 each item is floor((700 - 10) / 2)
    // = 345 wide, while at 600 one column takes all 600. The height is always 90.
    const double columns = gridWidth >= 610 ? 2 : 1;
    return { std::floor((gridWidth - (columns - 1) * 10) / columns), 90 };
}

void YCPlaylistListDelegate::configureCell(YCBaseListViewController& list, View& cell, int index)
{
    // If either lookup fails, for example for an index past the loaded entries, the cell is left
    // as it is.
    auto* row = YCEntryRowCell::of(cell);
    auto entry = list.entryAtIndex(index);
    if (!row || !entry)
        return;
    // Grid items show the detail button only when the list is editable; table rows drop the
    // disclosure accessory in picker mode.
    if (auto* grid = dynamic_cast<YZCollectionViewCell*>(&cell))
        grid->detailButton()->setHidden(!list.editable());
    else if (auto* table = dynamic_cast<TableViewCell*>(&cell))
        table->setAccessoryType(list.pickerMode() ? TableViewCellAccessoryType::None : TableViewCellAccessoryType::DetailDisclosureButton);
    row->lines()[0]->setText(entry->title());
    row->lines()[1]->setText(YCFeedStringGenerator::authorOfPlaylist(*entry));
    // The count gets decimal grouping before it fills the localized format.
    row->badge()->setText(fill(localized("Number_%@_Videos"), YCStringUtil::formatByDecimalStyle(entry->countHint())));
    row->setNeedsLayout();
    // Queued on the list's own image loading queue.
    YZAsyncImageLoadQueue::loadImageView(row->thumbnail(), YCFeedStringGenerator::thumbnailUrlOfPlaylist(*entry), true, {}, &list.imageLoadingQueue());
}

void YCPlaylistListDelegate::didSelectAtIndex(YCBaseListViewController& list, int index, bool accessory)
{
    auto entry = list.entryAtIndex(index);
    auto navigation = list.navigationController();
    if (!entry || !navigation)
        return;
    // Remembered before either branch, because the video list pushed below reports picks back
    // through playlistDidSelectVideoAtIndex, which plays from this entry.
    m_selectedPlaylist = entry;
    if (!accessory) {
        // A plain tap opens the playlist in the detail screen with autoplay on.
        navigation->pushViewController(YCViewControllerFactory::newVideoDetailViewController({ .playlist = entry, .autoPlay = true, .authRequired = list.authRequired() }), true);
        return;
    }
    auto videos = YCBaseTableFactory::videoListViewControllerWithURL(entry->contentSource(), list.editable());
    videos->setTitle(entry->title());
    videos->setAuthRequired(true);
    // This object becomes the video list's playlist delegate; shared_from_this needs it to be
    // owned by a shared_ptr.
    videos->setPlaylistDelegate(std::dynamic_pointer_cast<YCPlaylistDelegate>(shared_from_this()));
    navigation->pushViewController(videos, true);
}

void YCPlaylistListDelegate::playlistDidSelectVideoAtIndex(YCBaseListViewController& list, int index, bool accessory)
{
    // A pick is ignored if no playlist has been selected yet.
    if (!m_selectedPlaylist)
        return;
    // Clears the video list's selection before the push.
    list.listView()->selectItemAtIndexPath(std::nullopt, true, TableViewScrollPosition::None);
    if (auto navigation = list.navigationController()) {
        // Starts at the picked video: a plain tap autoplays, an accessory tap opens without
        // autoplay.
        navigation->pushViewController(YCViewControllerFactory::newVideoDetailViewController(
                                           { .playlist = m_selectedPlaylist, .autoPlay = !accessory, .playlistStartIndex = index, .authRequired = list.authRequired() }),
            true);
    }
}

void YCPlaylistListDelegate::add()
{
    // A Cancel button and one OK button, with this object as delegate; the plain-text style adds
    // the field that clickedButtonAtIndex reads the title from.
    auto alert = std::make_shared<AlertView>(localized("New_Playlist_Title"), localized("New_Playlist_Detail"),
        std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this()), localized("Cancel"), std::vector<std::string> { localized("OK") });
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    alert->setTag(kNewPlaylistAlertTag);
    alert->show();
}

void YCPlaylistListDelegate::clickedButtonAtIndex(AlertView& alert, int buttonIndex)
{
    // Only button 1, the OK listed after Cancel, on the new-playlist alert goes on.
    if (alert.tag() != kNewPlaylistAlertTag || buttonIndex != 1)
        return;
    auto field = alert.textFieldAtIndex(0);
    const std::string title = field ? field->text() : std::string();
    // A missing field or an empty title sends nothing.
    if (title.empty())
        return;
    // A fresh service for each request, replacing any earlier one in m_service so it stays owned
    // while the request is out; its reply lands in serviceDidLoadFeed.
    m_service = YCYoutubeService::create(std::dynamic_pointer_cast<YCYoutubeServiceDelegate>(shared_from_this()));
    m_service->addPlaylistWithTitle(title);
}

void YCPlaylistListDelegate::serviceDidLoadFeed(YCYoutubeService&, const FetchedObject&, const std::optional<platform::Error>& error)
{
    std::shared_ptr<AlertView> alert;
    // The failure alert has no delegate, so dismissing it does nothing more; only the success
    // alert carries kCreatedAlertTag and leads to a reload.
    if (error) {
        alert = std::make_shared<AlertView>(localized("Failed_Add_Playlist"), error->localizedDescription(), std::weak_ptr<AlertViewDelegate>(), localized("OK"));
    } else {
        alert = std::make_shared<AlertView>(localized("Playlist_Created"), "", std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this()), localized("OK"));
        alert->setTag(kCreatedAlertTag);
    }
    alert->show();
}

void YCPlaylistListDelegate::didDismissWithButtonIndex(AlertView& alert, int)
{
    // Only the creation notice's dismissal counts; the list then leaves editing and reloads to
    // show the new playlist, or nothing happens if the list is gone.
    if (alert.tag() != kCreatedAlertTag)
        return;
    if (auto list = listViewController()) {
        list->setListEditing(false);
        list->reload();
    }
}

} // namespace kinora
