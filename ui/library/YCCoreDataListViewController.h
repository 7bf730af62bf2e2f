#pragma once

#include "cache/YCCoreDataService.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/store/FetchedResultsController.h"
#include "platform/store/FetchedResultsControllerDelegate.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Toolbar.h"
#include "ui/browse/YZCollectionView.h"
#include "ui/browse/YZTableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/chrome/YCContentLoading.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

// The common base of the screens that list what the local store holds (the folders and
// the videos of a folder, the history, the pickers of the local playlists). It binds a
// table (phone) or a grid (tablet) to a live list of one store service and animates
// every change the store reports, from this process or another one. It offers the same
// editing tools everywhere: Edit/Done, swipe to delete, an edit bar with multiple
// selection (delete, move, select all), clear all with a confirmation, and a search bar
// that filters by title and author, ignoring case and accents.
//
// Subclasses name the service, the order, the filter, the cells and what a tap does, and
// say which of the optional parts (search bar, edit bar, clear button, edit button) their
// screen has before its view loads; the features of a missing part are off. Main thread
// only.
class YCCoreDataListViewController : public YCAdsDisplayViewController,
                                     public platform::FetchedResultsControllerDelegate,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate,
                                     public platform::ui::CollectionViewDataSource,
                                     public platform::ui::CollectionViewDelegate,
                                     public platform::ui::SearchBarDelegate,
                                     public platform::ui::ActionSheetDelegate,
                                     public platform::ui::AlertViewDelegate,
                                     public YCContentLoading {
public:
    using IndexPath = platform::ui::IndexPath;
    using ObjectPointer = std::shared_ptr<platform::ManagedObject>;

    static constexpr int kClearAllActionSheetTag = 10001;
    static constexpr int kDeleteSelectedActionSheetTag = 10002;
    static constexpr double kRowHeight = 90;

    // The optional parts of a screen's layout.
    struct Outlets {
        bool searchBar { false };
        bool editBar { false };
        bool clearButton { false };
        bool editButton { true };
    };
    // A table on a phone and a grid on a tablet, or a table everywhere (pickers and the
    // tablet's editing sheet are phone layouts).
    enum class ListKind { Automatic, Table };

    ~YCCoreDataListViewController() override;

    // Set before the view loads.
    const Outlets& outlets() const { return m_outlets; }
    void setOutlets(Outlets outlets) { m_outlets = outlets; }
    ListKind listKind() const { return m_listKind; }
    void setListKind(ListKind kind) { m_listKind = kind; }

    // Hooks of the subclasses.
    virtual std::shared_ptr<YCCoreDataService> CDService() const = 0;
    // None: the service's own order.
    virtual std::optional<std::vector<platform::SortDescriptor>> sortDescriptors() const { return std::nullopt; }
    virtual std::optional<platform::Predicate> predicate() const { return std::nullopt; }
    virtual std::string cellIdentifer() const = 0;
    virtual std::shared_ptr<platform::ui::TableViewCell> makeTableCell() const = 0;
    virtual std::shared_ptr<platform::ui::CollectionViewCell> makeGridCell() const = 0;
    virtual platform::ui::Size gridItemSize(double gridWidth) const;
    virtual void configureCell(platform::ui::View& cell, const IndexPath&, YZListViewProtocol& listView) = 0;
    // A tap on an item, or on its accessory (detail) button.
    virtual void selectItemAtIndexPath(const IndexPath&, YZListViewProtocol& listView, bool accessory) = 0;
    virtual void didTapOnMoveOnEditBar() {}
    // Deletes the selected objects of the live list through the service, saving once.
    virtual void deleteSelectedItems();
    // Whether rows can be swiped away (pickers choose, they do not delete).
    virtual bool canDeleteItems() const { return true; }
    // Whether a row may be dragged to another place, and the drop.
    virtual bool canMoveItems() const { return false; }
    virtual void moveObject(const ObjectPointer&, const IndexPath& from, const IndexPath& to) { (void)from, (void)to; }
    // After every batch of store changes has reached the list.
    virtual void didChangeContent() {}

    // The live list and the list shown while searching (only during a search).
    const std::shared_ptr<platform::FetchedResultsController>& resultsController() const { return m_resultsController; }
    const std::shared_ptr<platform::FetchedResultsController>& filterResultsController() const { return m_filterResultsController; }
    // Rebuilds the live list (after the screen's filter changed) and reloads the list view.
    void refetch();
    platform::OperationQueue& imageLoadingQueue() { return *m_imageLoadingQueue; }

    // The table or grid; null before the view loads.
    YZListViewProtocol* listView() const;
    std::shared_ptr<YZTableView> tableView() const { return m_tableView; }
    std::shared_ptr<YZCollectionView> collectionView() const { return m_collectionView; }
    std::shared_ptr<YZTableView> searchResultsTableView() const { return m_searchResultsTableView; }
    std::shared_ptr<platform::ui::SearchBar> searchBar() const { return m_searchBar; }
    std::shared_ptr<platform::ui::ActionSheet> actionSheet() const { return m_actionSheet; }
    std::shared_ptr<platform::ui::Toolbar> editBar() const { return m_editBar; }
    std::shared_ptr<platform::ui::BarButtonItem> clearButton() const { return m_clearButton; }
    std::shared_ptr<platform::ui::BarButtonItem> editButton() const { return m_editButton; }
    std::shared_ptr<platform::ui::BarButtonItem> leftButton() const { return m_leftButton; }
    std::shared_ptr<platform::ui::BarButtonItem> editBarDeleteButton() const { return m_editBarDeleteButton; }
    std::shared_ptr<platform::ui::BarButtonItem> editBarMoveButton() const { return m_editBarMoveButton; }
    std::shared_ptr<platform::ui::BarButtonItem> editBarSelectAllButton() const { return m_editBarSelectAllButton; }
    bool searching() const { return m_filterResultsController != nullptr; }

    bool defaultEditing() const { return m_defaultEditing; }
    void setDefaultEditing(bool v) { m_defaultEditing = v; }
    bool movable() const { return m_movable; }
    void setMovable(bool v) { m_movable = v; }

    std::vector<ObjectPointer> objects() const;
    std::vector<ObjectPointer> filteredObjects() const;
    std::vector<ObjectPointer> objectsInListView(const YZListViewProtocol&) const;
    ObjectPointer objectAtIndexPath(const IndexPath&, const YZListViewProtocol&) const;
    // The selected objects of the main list, in the order they were selected.
    std::vector<ObjectPointer> selectedObjects() const;

    void setEditing(bool editing, bool animated) override;
    virtual void toggleOnEditButton();
    void showEditBar();
    void hideEditBar();
    bool editBarVisible() const { return m_editBar && !m_editBar->hidden(); }
    void updateEditBarStatus();
    bool deleteButtonEnabled() const;
    bool moveButtonEnabled() const;
    bool selectAllButtonEnable() const;
    void didTapOnDeleteOnEditBar();
    void didTapOnSelectAllOnEditBar();
    void didTapOnClearAll();

    // Configures the visible cells again (the list view and the search results).
    void reconfigureVisibleCells();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override;
    // The list itself is at hand; its thumbnails may still be on their way.
    bool isLoadingContent() const override { return m_imageLoadingQueue->operationCount() > 0; }

    // The live lists.
    void controllerWillChangeContent(platform::FetchedResultsController&) override;
    void didChangeObject(platform::FetchedResultsController&, const ObjectPointer&, std::optional<platform::IndexPath> indexPath,
        platform::FetchedResultsChangeType, std::optional<platform::IndexPath> newIndexPath) override;
    void controllerDidChangeContent(platform::FetchedResultsController&) override;

    // The table and the search results table.
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const IndexPath&) override;
    bool canEditRowAtIndexPath(platform::ui::TableView&, const IndexPath&) override { return canDeleteItems(); }
    bool canMoveRowAtIndexPath(platform::ui::TableView&, const IndexPath&) override;
    void commitEditingStyle(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle, const IndexPath&) override;
    void moveRowAtIndexPath(platform::ui::TableView&, const IndexPath& from, const IndexPath& to) override;
    double heightForRowAtIndexPath(platform::ui::TableView&, const IndexPath&) override { return kRowHeight; }
    platform::ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(platform::ui::TableView&, const IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const IndexPath&) override;
    void didDeselectRowAtIndexPath(platform::ui::TableView&, const IndexPath&) override;
    void accessoryButtonTappedForRowWithIndexPath(platform::ui::TableView&, const IndexPath&) override;

    // The grid.
    int numberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> cellForItemAtIndexPath(platform::ui::CollectionView&, const IndexPath&) override;
    void didSelectItemAtIndexPath(platform::ui::CollectionView&, const IndexPath&) override;
    std::optional<platform::ui::Size> sizeForItemAtIndexPath(platform::ui::CollectionView&, platform::ui::CollectionViewFlowLayout&, const IndexPath&) override;

    // The search bar.
    void searchBarTextDidBeginEditing(platform::ui::SearchBar&) override;
    void textDidChange(platform::ui::SearchBar&, const std::string& searchText) override;
    void searchBarSearchButtonClicked(platform::ui::SearchBar&) override;
    void searchBarCancelButtonClicked(platform::ui::SearchBar&) override;

    // The confirmations of the edit bar and the clear button; subclasses add their own
    // tags and pass the rest on.
    void clickedButtonAtIndex(platform::ui::ActionSheet&, int buttonIndex) override;
    void didDismissWithButtonIndex(platform::ui::ActionSheet&, int buttonIndex) override;
    void clickedButtonAtIndex(platform::ui::AlertView&, int buttonIndex) override { (void)buttonIndex; }

protected:
    YCCoreDataListViewController();
    // Whether this screen shows a grid; settled when the view loads.
    bool usesGrid() const;
    // Where sheets and the player are shown from: the tab bar controller's view, else ours.
    std::shared_ptr<platform::ui::View> sheetHostView();
    // Shows an action sheet for an item: from its cell on a tablet, over the tab bar on a phone.
    void showItemActionSheet(const std::shared_ptr<platform::ui::ActionSheet>&, const IndexPath&, YZListViewProtocol&);
    std::weak_ptr<YCCoreDataListViewController> weakSelf();
    std::shared_ptr<YCCoreDataListViewController> sharedSelf();
    // The list view (main or search results) showing the cell, and its row there.
    std::optional<std::pair<YZListViewProtocol*, IndexPath>> positionOfCell(const platform::ui::View& cell) const;
    // Makes a button inside a cell act as the cell's accessory (once per button).
    void forwardButtonToAccessory(platform::ui::Button&, platform::ui::View& cell);

private:
    YZListViewProtocol* listViewOf(const platform::FetchedResultsController&) const;
    YZListViewProtocol* listViewOf(const platform::ui::TableView&) const;
    const platform::FetchedResultsController* controllerOf(const YZListViewProtocol&) const;
    void beginSearch();
    void endSearch();
    void setSearchResultsShown(bool);
    void deleteObjectAtIndexPath(const IndexPath&, const YZListViewProtocol&);
    void clearAll();
    void forgetSelection();
    void layoutGrid(platform::ui::Rect area);

    Outlets m_outlets;
    ListKind m_listKind { ListKind::Automatic };
    std::shared_ptr<platform::FetchedResultsController> m_resultsController;
    std::shared_ptr<platform::FetchedResultsController> m_filterResultsController;
    std::unique_ptr<platform::OperationQueue> m_imageLoadingQueue;
    std::shared_ptr<YZTableView> m_tableView;
    std::shared_ptr<YZCollectionView> m_collectionView;
    std::shared_ptr<YZTableView> m_searchResultsTableView;
    std::shared_ptr<platform::ui::SearchBar> m_searchBar;
    std::shared_ptr<platform::ui::ActionSheet> m_actionSheet;
    std::shared_ptr<platform::ui::Toolbar> m_editBar;
    std::shared_ptr<platform::ui::BarButtonItem> m_clearButton;
    std::shared_ptr<platform::ui::BarButtonItem> m_editButton;
    std::shared_ptr<platform::ui::BarButtonItem> m_leftButton;
    std::shared_ptr<platform::ui::BarButtonItem> m_editBarDeleteButton;
    std::shared_ptr<platform::ui::BarButtonItem> m_editBarMoveButton;
    std::shared_ptr<platform::ui::BarButtonItem> m_editBarSelectAllButton;
    bool m_defaultEditing { false };
    bool m_movable { false };
    bool m_tabBarHiddenByEditBar { false };
    // A drop the table has already shown: the store's report of it is not applied again.
    bool m_userDrivenChange { false };
    // The rows moved in the batch being reported, configured again once it is applied.
    std::vector<IndexPath> m_movedRows;
    // Identity of the selected objects in the order they were selected; compared by
    // address only, never dereferenced.
    std::vector<const platform::ManagedObject*> m_selectionOrder;
    std::string m_registeredTableIdentifier;
    std::string m_registeredSearchIdentifier;
    std::string m_registeredGridIdentifier;
};

} // namespace kinora
