/*
 * Configures a video's comment list: rows sized to their text, a search-bar field above the list
 * that opens the composer, and an action sheet on each tap. The row tapped is stored in
 * m_actionRow, and the sheet's dismissal looks that row up again to reply, copy or open the
 * author's page. commentWithReplyTo checks sign-in and whether the video takes comments, then
 * presents the composer in a form sheet with the list set as its list to reload.
 */
#include "ui/browse/YCCommentListDelegate.h"

#include "core/Localized.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SearchBar.h"
#include "service/YCAccountLoginRequiredAlertView.h"
#include "service/YCFeedStringGenerator.h"
#include "service/YCStringUtil.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YCCommentEditViewController.h"
#include "ui/browse/YCCommentTableViewCell.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

YCCommentListDelegate::YCCommentListDelegate(std::shared_ptr<const platform::gdata::Entry> video, const std::shared_ptr<YCBaseListViewController>& list)
    : YCBaseListDelegate(list)
    , m_video(std::move(video))
{
    // A null list is allowed here; the delegate then simply has no list to configure.
    if (list)
        list->setNeverShowIndicatorView(true);
}

std::string YCCommentListDelegate::copiedText(const platform::gdata::Entry& comment)
{
    // Example: content "Nice" by author "Ann" yields "Nice", a blank line, then "by Ann".
    return comment.content() + "\n\nby " + YCFeedStringGenerator::authorOfComment(comment);
}

std::shared_ptr<TableViewCell> YCCommentListDelegate::makeTableCell() const
{
    return std::make_shared<YCCommentTableViewCell>(cellIdentifer());
}

void YCCommentListDelegate::configureCell(YCBaseListViewController& list, View& cell, int index)
{
    auto* row = dynamic_cast<YCCommentTableViewCell*>(&cell);
    auto entry = list.entryAtIndex(index);
    if (!row || !entry)
        return;
    row->authorLabel()->setText(YCFeedStringGenerator::authorOfComment(*entry));
    // An entry without a published date shows an empty time.
    row->timeLabel()->setText(entry->published() ? YCStringUtil::timeAgoSinceDate(*entry->published()) : std::string());
    row->commentLabel()->setText(entry->content());
    // The cell sizes its labels from their text in layoutContent, so new text needs a new layout.
    row->setNeedsLayout();
}

std::optional<double> YCCommentListDelegate::rowHeightForCellAtRow(YCBaseListViewController& list, int row)
{
    auto entry = list.entryAtIndex(row);
    // 45 is the same height the cell gives a comment with no text.
    if (!entry)
        return 45.0;
    // Measured at the list view's current width, so row heights follow that width.
    return YCCommentTableViewCell::preferredheightForComment(*entry, list.view()->bounds().width());
}

std::shared_ptr<View> YCCommentListDelegate::createHeaderView()
{
    auto list = listViewController();
    // A width of 320 stands in when the list is gone.
    auto bar = std::make_shared<SearchBar>(Rect { 0, 0, list ? list->view()->bounds().width() : 320, 50 });
    bar->setPlaceholder(localized("Add_Comment"));
    bar->setBarTintColor(YCPalette::backgroundColor());
    bar->setAccessibilityIdentifier("AddCommentField");
    // Casting itself to SearchBarDelegate is how taps on the bar reach
    // searchBarShouldBeginEditing.
    bar->setDelegate(std::dynamic_pointer_cast<SearchBarDelegate>(shared_from_this()));
    return bar;
}

bool YCCommentListDelegate::searchBarShouldBeginEditing(SearchBar&)
{
    commentWithReplyTo(nullptr);
    // The bar never starts editing; the tap opens a new comment in the composer instead.
    return false;
}

void YCCommentListDelegate::didSelectAtIndex(YCBaseListViewController& list, int index, bool)
{
    auto entry = list.entryAtIndex(index);
    if (!entry)
        return;
    // The sheet's callback reports only a button index, so the row is remembered here for
    // didDismissWithButtonIndex.
    m_actionRow = index;
    // Button order fixes the indices handled on dismissal: 0 Reply, 1 Copy, 2 the author's page.
    auto sheet = std::make_shared<ActionSheet>("", std::dynamic_pointer_cast<ActionSheetDelegate>(shared_from_this()), "Cancel", "",
        std::vector<std::string> { localized("Reply"), localized("Copy"), [&] {
                                      std::string format = localized("%@'s Page");
                                      // Only the first "%@" in the localized format is replaced:
                                      // with author "Ann", "%@'s Page" becomes "Ann's Page"; a
                                      // format without "%@" is used as it is.
                                      if (auto at = format.find("%@"); at != std::string::npos)
                                          format.replace(at, 2, YCFeedStringGenerator::authorOfComment(*entry));
                                      return format;
                                  }() });
    // The sheet points at the tapped cell while it is visible, and is shown over the list's view
    // otherwise.
    auto cell = list.listView() ? list.listView()->cellForItemAtIndexPath({ 0, index }) : nullptr;
    if (cell)
        sheet->showFromRect(cell->bounds(), cell, true);
    else
        sheet->showInView(list.view());
}

void YCCommentListDelegate::didDismissWithButtonIndex(ActionSheet&, int buttonIndex)
{
    auto list = listViewController();
    // The entry is looked up again by row; nothing happens when the list is gone or the row has no
    // entry.
    auto comment = list ? list->entryAtIndex(m_actionRow) : nullptr;
    if (comment) {
        switch (buttonIndex) {
        case 0:
            commentWithReplyTo(comment);
            break;
        case 1:
            Pasteboard::generalPasteboard().setString(copiedText(*comment));
            break;
        case 2:
            // No channel entry, only the author's ID, so the channel page works from that ID;
            // nothing is pushed without a page or a navigation controller.
            if (auto page = YCViewControllerFactory::newChannelDetailViewController(nullptr, YCFeedStringGenerator::authorIdOfComment(*comment)))
                if (auto navigation = list->navigationController())
                    navigation->pushViewController(page, true);
            break;
        default:
            break;
        }
    }
    // The selection is cleared after every dismissal, whatever the button.
    clearSelection();
}

void YCCommentListDelegate::actionSheetCancel(ActionSheet&)
{
    clearSelection();
}

void YCCommentListDelegate::clearSelection()
{
    if (auto list = listViewController(); list && list->listView())
        list->listView()->selectItemAtIndexPath(std::nullopt, true, TableViewScrollPosition::None);
}

void YCCommentListDelegate::commentWithReplyTo(std::shared_ptr<const platform::gdata::Entry> comment)
{
    // Stops here when no one is signed in.
    if (!YCAccountLoginRequiredAlertView::alertIfNoSignedIn())
        return;
    // A video without a comment URL is treated as closed to comments.
    if (!m_video || !YCFeedStringGenerator::commentURLOfVideo(*m_video)) {
        auto alert = std::make_shared<AlertView>(localized("Comment_Disabled_Title"), localized("Comment_Disabled_Detail"), std::weak_ptr<AlertViewDelegate>(), localized("OK"));
        alert->show();
        return;
    }
    auto composer = YCViewControllerFactory::newCommentEditViewController(m_video, std::move(comment));
    auto list = listViewController();
    if (!composer || !list)
        return;
    // The composer keeps the list only weakly and reloads it after a successful post.
    if (auto edit = std::dynamic_pointer_cast<YCCommentEditViewController>(composer))
        edit->setListViewController(list);
    auto navigation = std::make_shared<YCNavigationController>(composer);
    // Presented in its own navigation controller so the composer's Send and Cancel buttons have a
    // bar to sit in.
    navigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    list->presentViewController(navigation, true);
}

} // namespace kinora
