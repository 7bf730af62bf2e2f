/*
 * Declares the playlist list delegate. It is also the playlist delegate of the video lists it
 * opens, the delegate of its create-playlist service and the delegate of its own alerts, so all
 * these callbacks meet on one object and share its selected playlist.
 */
#pragma once

#include "platform/ui/AlertViewDelegate.h"
#include "service/YCYoutubeServiceDelegate.h"
#include "ui/browse/YCBaseListDelegate.h"
#include "ui/browse/YCPlaylistDelegate.h"

#include <memory>

namespace kinora {

// Playlist rows: a tap plays the playlist, the accessory lists its videos; the account's
// own playlists can be created here (the Add button).
class YCPlaylistListDelegate : public YCBaseListDelegate,
                               public YCPlaylistDelegate,
                               public YCYoutubeServiceDelegate,
                               public platform::ui::AlertViewDelegate {
public:
    // Tags that tell the two alerts apart, the title prompt and the creation notice, since this
    // object is the delegate of both.
    static constexpr int kNewPlaylistAlertTag = 10001;
    static constexpr int kCreatedAlertTag = 10002;

    using YCBaseListDelegate::YCBaseListDelegate;

    // Set on each selection; null until the first one.
    const std::shared_ptr<const platform::gdata::Entry>& selectedPlaylist() const { return m_selectedPlaylist; }

    std::string cellIdentifer() const override { return "KNPlaylistCell"; }
    std::shared_ptr<platform::ui::TableViewCell> makeTableCell() const override;
    std::shared_ptr<platform::ui::CollectionViewCell> makeGridCell() const override;
    platform::ui::Size gridItemSize(double gridWidth) const override;
    void configureCell(YCBaseListViewController&, platform::ui::View& cell, int index) override;
    void didSelectAtIndex(YCBaseListViewController&, int index, bool accessory) override;
    // Enables adding, which calls add().
    bool respondsToAdd() const override { return true; }
    void add() override;

    // Nothing to do when a page of the video list loads.
    void playlistDidFinishLoading(YCBaseListViewController&) override {}
    void playlistDidSelectVideoAtIndex(YCBaseListViewController&, int index, bool accessory) override;

    void serviceDidLoadFeed(YCYoutubeService&, const FetchedObject&, const std::optional<platform::Error>&) override;
    void clickedButtonAtIndex(platform::ui::AlertView&, int buttonIndex) override;
    void didDismissWithButtonIndex(platform::ui::AlertView&, int buttonIndex) override;

private:
    std::shared_ptr<const platform::gdata::Entry> m_selectedPlaylist;
    // Owns the create-playlist request until it replies.
    std::shared_ptr<YCYoutubeService> m_service;
};

} // namespace kinora
