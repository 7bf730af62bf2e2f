#pragma once

#include "cache/KNPBPlaylist.h"
#include "cache/YCCoreDataPBVideoService.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/store/FetchedResultsControllerDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/browse/YZTableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/chrome/YCContentLoading.h"

#include <memory>
#include <vector>

namespace kinora {

// One local playlist: its videos in order with their position numbers. A tap plays the
// playlist from that video in the offline player; Organize reorders and removes items;
// Import fills the playlist from the download folders. Main thread only; owns the item
// service of its playlist.
class YCLPVideosViewController : public YCAdsDisplayViewController,
                                 public platform::FetchedResultsControllerDelegate,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public YCContentLoading {
public:
    static constexpr const char* kStoryboardIdentifier = "KNPlayboxVideosViewController";
    static constexpr double kRowHeight = 90;

    YCLPVideosViewController();
    ~YCLPVideosViewController() override;

    const std::shared_ptr<KNPBPlaylist>& playlist() const { return m_playlist; }
    // Set by the opener, before the view loads.
    void setPlaylist(std::shared_ptr<KNPBPlaylist> playlist) { m_playlist = std::move(playlist); }
    std::shared_ptr<YZTableView> tableView() const { return m_tableView; }
    std::shared_ptr<platform::ui::Label> noVideosLabel() const { return m_noVideosLabel; }
    std::shared_ptr<platform::ui::BarButtonItem> organizeButton() const { return m_organizeButton; }
    std::shared_ptr<platform::ui::BarButtonItem> importButton() const { return m_importButton; }
    const std::shared_ptr<YCCoreDataPBVideoService>& coreDataservice() const { return m_coreDataservice; }
    platform::OperationQueue& imageLoadingQueue() { return *m_imageLoadingQueue; }

    // Shows the empty label or the items, and the bar's buttons for them.
    void sync();
    // The items' videos in item order.
    std::vector<std::shared_ptr<KNVideo>> videos() const;
    // Writes the position numbers of the visible rows again.
    void reloadNoOfIndexPaths();
    void didTapOnOrganize();
    void didTapOnImport();
    // Presents the import flow.
    void import();
    void setEditing(bool editing, bool animated) override;

    // Its thumbnails may still be on their way.
    bool isLoadingContent() const override { return m_imageLoadingQueue->operationCount() > 0; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;

    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    bool canMoveRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override { return true; }
    void commitEditingStyle(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle, const platform::ui::IndexPath&) override;
    void moveRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath& from, const platform::ui::IndexPath& to) override;
    double heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

    void controllerWillChangeContent(platform::FetchedResultsController&) override;
    void didChangeObject(platform::FetchedResultsController&, const std::shared_ptr<platform::ManagedObject>&, std::optional<platform::IndexPath> indexPath,
        platform::FetchedResultsChangeType, std::optional<platform::IndexPath> newIndexPath) override;
    void controllerDidChangeContent(platform::FetchedResultsController&) override;

private:
    std::shared_ptr<YCLPVideosViewController> sharedSelf();
    void configureCell(platform::ui::TableViewCell&, int row);
    void updateBarItems();

    std::shared_ptr<KNPBPlaylist> m_playlist;
    std::shared_ptr<YZTableView> m_tableView;
    std::shared_ptr<platform::ui::Label> m_noVideosLabel;
    std::shared_ptr<platform::ui::BarButtonItem> m_organizeButton;
    std::shared_ptr<platform::ui::BarButtonItem> m_importButton;
    std::shared_ptr<YCCoreDataPBVideoService> m_coreDataservice;
    std::unique_ptr<platform::OperationQueue> m_imageLoadingQueue;
    // A drop the table has already shown: the store's report of it is not applied again.
    bool m_userDrivenChange { false };
    std::vector<int> m_movedRows;
};

} // namespace kinora
