/*
 * Declares the screen that lists every finished download. It is its own table's data source and
 * delegate, and it is the delegate of the fetched results controller that feeds that table. It
 * also reports through YCContentLoading whether thumbnails are still loading. The table and the
 * fetch are created by loadView and viewDidLoad, so the accessors return null before then.
 */
#pragma once

#include "platform/foundation/OperationQueue.h"
#include "platform/store/FetchedResultsController.h"
#include "platform/store/FetchedResultsControllerDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/browse/YZTableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/chrome/YCContentLoading.h"

#include <memory>

namespace kinora {

// Every finished download, newest first; a tap plays them all from that one.
class YCLPAllVideoViewController : public YCAdsDisplayViewController,
                                   public platform::FetchedResultsControllerDelegate,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate,
                                 public YCContentLoading {
public:
    static constexpr const char* kStoryboardIdentifier = "YCLPAllVideoViewController";
    // Used both as the table's row height and by heightForRowAtIndexPath, so every row has the
    // same height.
    static constexpr double kRowHeight = 90;

    YCLPAllVideoViewController();
    ~YCLPAllVideoViewController() override;

    std::shared_ptr<YZTableView> tableView() const { return m_tableView; }
    const std::shared_ptr<platform::FetchedResultsController>& fetchedResultsController() const { return m_fetchedResultsController; }
    // Valid for as long as this controller lives; the queue is created in the constructor and
    // never replaced.
    platform::OperationQueue& imageLoadingQueue() { return *m_imageLoadingQueue; }

    // Its thumbnails may still be on their way.
    bool isLoadingContent() const override { return m_imageLoadingQueue->operationCount() > 0; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;

    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    // Rows cannot be deleted from this list.
    bool canEditRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override { return false; }
    double heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

    void controllerWillChangeContent(platform::FetchedResultsController&) override;
    void didChangeObject(platform::FetchedResultsController&, const std::shared_ptr<platform::ManagedObject>&, std::optional<platform::IndexPath> indexPath,
        platform::FetchedResultsChangeType, std::optional<platform::IndexPath> newIndexPath) override;
    void controllerDidChangeContent(platform::FetchedResultsController&) override;

private:
    // Fills one cell from the video at that row of section 0; the table's cell callbacks and the
    // change callbacks both call it.
    void configureCell(platform::ui::TableViewCell&, int row);

    std::shared_ptr<YZTableView> m_tableView;
    // Null when there is no cache or the predicate failed; the row count is then 0.
    std::shared_ptr<platform::FetchedResultsController> m_fetchedResultsController;
    // Shared by every cell's thumbnail load; isLoadingContent reads its operation count.
    std::unique_ptr<platform::OperationQueue> m_imageLoadingQueue;
    // New row indexes of moves in the current change batch, reconfigured when the batch ends.
    std::vector<int> m_movedRows;
};

} // namespace kinora
