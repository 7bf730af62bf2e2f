#pragma once

#include "platform/gdata/Entry.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/SearchBarDelegate.h"
#include "ui/browse/YCBaseListDelegate.h"

#include <memory>

namespace kinora {

// Comment rows of one video: a tap offers Reply, Copy and the author's page; the field
// above the list opens the composer.
class YCCommentListDelegate : public YCBaseListDelegate, public platform::ui::SearchBarDelegate, public platform::ui::ActionSheetDelegate {
public:
    // Sets the list's neverShowIndicatorView: an empty comment list shows no message.
    YCCommentListDelegate(std::shared_ptr<const platform::gdata::Entry> video, const std::shared_ptr<YCBaseListViewController>& list);

    const std::shared_ptr<const platform::gdata::Entry>& video() const { return m_video; }
    // The text "Copy" puts on the pasteboard.
    static std::string copiedText(const platform::gdata::Entry& comment);

    std::string cellIdentifer() const override { return "KNCommentCell"; }
    std::shared_ptr<platform::ui::TableViewCell> makeTableCell() const override;
    void configureCell(YCBaseListViewController&, platform::ui::View& cell, int index) override;
    void didSelectAtIndex(YCBaseListViewController&, int index, bool accessory) override;
    std::optional<double> rowHeightForCellAtRow(YCBaseListViewController&, int row) override;
    std::shared_ptr<platform::ui::View> createHeaderView() override;

    // Opens the composer for a new comment (null) or a reply; refuses when signed out or
    // when the video takes no comments.
    void commentWithReplyTo(std::shared_ptr<const platform::gdata::Entry> comment);

    bool searchBarShouldBeginEditing(platform::ui::SearchBar&) override;
    void didDismissWithButtonIndex(platform::ui::ActionSheet&, int buttonIndex) override;
    void actionSheetCancel(platform::ui::ActionSheet&) override;

private:
    void clearSelection();

    std::shared_ptr<const platform::gdata::Entry> m_video;
    int m_actionRow { -1 };
};

} // namespace kinora
