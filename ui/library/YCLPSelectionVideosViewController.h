/*
 * Declares the video picker of a playlist import: one folder's finished videos, several of which
 * can be chosen. The folder, the earlier choices and the delegate are set before the view loads,
 * because viewDidLoad reads the folder for the title and the fetch filter. The table's selection
 * is the live state, and m_selectedVideos holds only a snapshot used to select rows again. The
 * delegate is held weakly, so the folder screen that pushes the picker is not kept alive by it.
 */
#pragma once

#include "cache/KNFolder.h"
#include "cache/KNVideo.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/store/FetchedResultsController.h"
#include "platform/store/FetchedResultsControllerDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/browse/YZTableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/library/YCLPSelectionDelegate.h"

#include <memory>
#include <vector>

namespace kinora {

// The second screen of a playlist's import: the finished videos of one folder, newest
// first, with several selectable. It starts with the videos chosen before selected and
// reports the selection to its delegate when it closes.
class YCLPSelectionVideosViewController : public YCAdsDisplayViewController,
                                          public platform::FetchedResultsControllerDelegate,
                                          public platform::ui::TableViewDataSource,
                                          public platform::ui::TableViewDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "YCLPSelectionVideosViewController";
    // Used both as the table's row height and by heightForRowAtIndexPath.
    static constexpr double kRowHeight = 90;

    YCLPSelectionVideosViewController();
    ~YCLPSelectionVideosViewController() override;

    const std::shared_ptr<KNFolder>& folder() const { return m_folder; }
    // Read only in viewDidLoad, so a folder set after the view has loaded changes neither the
    // title nor the fetch.
    void setFolder(std::shared_ptr<KNFolder> folder) { m_folder = std::move(folder); }
    const std::vector<std::shared_ptr<KNVideo>>& selectedVideos() const { return m_selectedVideos; }
    // The initial choices; each change to the fetched content overwrites them with the current
    // selection.
    void setSelectedVideos(std::vector<std::shared_ptr<KNVideo>> videos) { m_selectedVideos = std::move(videos); }
    std::shared_ptr<YCLPSelectionDelegate> delegate() const { return m_delegate.lock(); }
    // Held weakly; once the delegate is gone, the selection is not reported anywhere.
    void setDelegate(std::weak_ptr<YCLPSelectionDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<YZTableView> tableView() const { return m_tableView; }
    std::shared_ptr<platform::ui::BarButtonItem> selectAllButton() const { return m_selectAllButton; }
    const std::shared_ptr<platform::FetchedResultsController>& fetchedResultsController() const { return m_fetchedResultsController; }
    // Valid for as long as this controller lives; the queue is created in the constructor and
    // never replaced.
    platform::OperationQueue& imageLoadingQueue() { return *m_imageLoadingQueue; }

    // Selects, from the last row to the first, every video chosen before.
    void makeInitialSelection();
    // The selected videos, in the order of their rows.
    std::vector<std::shared_ptr<KNVideo>> videosSelected() const;
    // True when the path is among the table's selected rows; this decides the checkmark.
    bool isIndexPathSelected(const platform::ui::IndexPath&) const;
    // Selects every row, refreshes the visible checkmarks and retitles the button.
    void didTapOnSelectAll();
    void didTapOnDeselectAll();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    // Rows cannot be deleted from the picker.
    bool canEditRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override { return false; }
    double heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    // Like selection, this only updates the checkmark and the button title.
    void didDeselectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

    void controllerWillChangeContent(platform::FetchedResultsController&) override;
    void controllerDidChangeContent(platform::FetchedResultsController&) override;

private:
    // Retitles the toggle button; it does nothing before viewDidLoad has created the button.
    void updateSelectAllButton();
    void markRow(const platform::ui::IndexPath&);

    std::shared_ptr<KNFolder> m_folder;
    // Snapshot of chosen videos; it is not updated by taps, only by setSelectedVideos and by
    // content changes.
    std::vector<std::shared_ptr<KNVideo>> m_selectedVideos;
    std::weak_ptr<YCLPSelectionDelegate> m_delegate;
    std::shared_ptr<YZTableView> m_tableView;
    std::shared_ptr<platform::ui::BarButtonItem> m_selectAllButton;
    // Null when there is no cache, no folder or no parsed predicate.
    std::shared_ptr<platform::FetchedResultsController> m_fetchedResultsController;
    std::unique_ptr<platform::OperationQueue> m_imageLoadingQueue;
};

} // namespace kinora
