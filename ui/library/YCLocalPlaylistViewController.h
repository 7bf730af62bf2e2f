/*
 * Declares the playlist list screen. It is the table's data source and delegate, the
 * fetched-results delegate and the new-playlist alert's delegate, so all these callbacks land on
 * one object registered through shared_from_this. Its own methods drive its buttons, dialog and
 * the opening of playlists, which other code such as routes can call.
 */
#pragma once

#include "cache/KNPBPlaylist.h"
#include "cache/YCCoreDataPBPlaylistService.h"
#include "platform/store/FetchedResultsController.h"
#include "platform/store/FetchedResultsControllerDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/browse/YZTableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"

#include <memory>

namespace kinora {

// Only shared pointers to the split view appear here, so a declaration is enough.
class YCLocalPlaylistViewControlleriPad;

// The local playlists by name: a tap opens one (pushed on a phone, in the detail pane of
// the tablet's split view), the add button creates one, swipe or editing deletes one.
// Main thread only.
class YCLocalPlaylistViewController : public YCAdsDisplayViewController,
                                      public platform::FetchedResultsControllerDelegate,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate,
                                      public platform::ui::AlertViewDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "YCLocalPlaylistViewController";
    // The reuse identifier under which cellForRowAtIndexPath dequeues and creates cells.
    static constexpr const char* kCellIdentifier = "PlayboxCell";
    // Lets clickedButtonAtIndex tell the new-playlist alert apart from others.
    static constexpr int kNewPlaylistAlertTag = 1;

    std::shared_ptr<YCCoreDataPBPlaylistService> playlistService() const;
    // Maps a table row of section 0 to a playlist; null without a fetched list or for a negative
    // row.
    std::shared_ptr<KNPBPlaylist> playlistAtIndex(int index) const;
    std::shared_ptr<YZTableView> tableView() const { return m_tableView; }
    std::shared_ptr<platform::ui::BarButtonItem> addButton() const { return m_addButton; }
    std::shared_ptr<platform::ui::BarButtonItem> editBarButton() const { return m_editBarButton; }
    // The split view this list is the master of, on a tablet.
    std::shared_ptr<YCLocalPlaylistViewControlleriPad> splitViewController() const;

    void showCreatePlaylistDialog();
    void didTapOnAdd() { showCreatePlaylistDialog(); }
    // Flips editing with animation, which also swaps the button between Edit and Done.
    void didTapOnEdit() { setEditing(!editing(), true); }
    void setEditing(bool editing, bool animated) override;
    // Shows the playlist's screen: the detail of the split view, else pushed.
    void openPlaylist(const std::shared_ptr<KNPBPlaylist>&);

    void loadView() override;
    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override;

    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void commitEditingStyle(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle, const platform::ui::IndexPath&) override;
    // Each row is 44 high, the same height as the table footer.
    double heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override { return 44; }
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

    void controllerWillChangeContent(platform::FetchedResultsController&) override;
    void didChangeObject(platform::FetchedResultsController&, const std::shared_ptr<platform::ManagedObject>&, std::optional<platform::IndexPath> indexPath,
        platform::FetchedResultsChangeType, std::optional<platform::IndexPath> newIndexPath) override;
    void controllerDidChangeContent(platform::FetchedResultsController&) override;

    void clickedButtonAtIndex(platform::ui::AlertView&, int buttonIndex) override;

private:
    // The screen's own fetched playlists, made in viewDidLoad; null when no playlist service
    // exists.
    std::shared_ptr<platform::FetchedResultsController> m_playlists;
    // Created in loadView; null before the view loads.
    std::shared_ptr<YZTableView> m_tableView;
    std::shared_ptr<platform::ui::BarButtonItem> m_addButton;
    std::shared_ptr<platform::ui::BarButtonItem> m_editBarButton;
};

} // namespace kinora
