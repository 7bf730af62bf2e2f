/*
 * The shared base of the library's list screens. loadView builds either a table or, for the
 * automatic kind on iPad, a flow-layout grid, plus an optional search bar with its own results
 * table and an optional edit bar. viewDidLoad then wires them to this controller and calls
 * refetch. A fetched results controller feeds the main list, and while searching a second one
 * feeds the results table; their change reports are replayed into the matching list. Edit-mode
 * selections are remembered in tap order so actions see them that way. Subclasses supply the
 * store, sort, predicate, cells and what a tap does.
 */
#include "ui/library/YCCoreDataListViewController.h"

#include "core/Localized.h"
#include "platform/foundation/Log.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "ui/browse/YZCollectionViewCell.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YCTabBarController.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;
using platform::FetchedResultsChangeType;

namespace {

// The strip the search bar takes at the top; loadView and viewWillLayoutSubviews start every list
// below it when there is a bar.
constexpr double kSearchBarHeight = 44;

// Case- and accent-blind substring match on the title or the author.
std::optional<platform::Predicate> textFilter(const std::string& text)
{
    // The same text fills both %@ placeholders, one for each field compared.
    auto parsed = platform::Predicate::parse("title contains[cd] %@ || author contains[cd] %@", { platform::Value(text), platform::Value(text) });
    // A text the parser rejects gives no filter, and textDidChange then keeps the previous
    // results.
    if (!parsed)
        return std::nullopt;
    return std::move(*parsed);
}

} // namespace

// Two thumbnails at once to start with; viewDidLoad raises this to four once it knows a grid was
// built.
YCCoreDataListViewController::YCCoreDataListViewController()
    : m_imageLoadingQueue(std::make_unique<platform::OperationQueue>(2))
{
}

YCCoreDataListViewController::~YCCoreDataListViewController()
{
    // A list that outlives the screen (held by a pending callback) tells nobody.
    if (m_resultsController)
        m_resultsController->setDelegate({});
    if (m_filterResultsController)
        m_filterResultsController->setDelegate({});
    // Leaving while the edit bar is up must not leave the tab bar hidden, so the flag set by
    // showEditBar is honoured here too.
    if (m_tabBarHiddenByEditBar)
        if (auto tabBar = std::dynamic_pointer_cast<YCTabBarController>(tabBarController()))
            tabBar->showTabBar();
}

// Needs the controller to be owned by a shared_ptr, since shared_from_this has nothing to share
// otherwise.
std::shared_ptr<YCCoreDataListViewController> YCCoreDataListViewController::sharedSelf()
{
    return std::static_pointer_cast<YCCoreDataListViewController>(shared_from_this());
}

// Goes through sharedSelf, so the same ownership rule holds.
std::weak_ptr<YCCoreDataListViewController> YCCoreDataListViewController::weakSelf()
{
    return sharedSelf();
}

// After loading, this answers from what loadView actually built. Before that, it predicts with the
// same rule loadView uses.
bool YCCoreDataListViewController::usesGrid() const
{
    if (isViewLoaded())
        return m_collectionView != nullptr;
    return m_listKind == ListKind::Automatic && isPad();
}

// One column below a grid width of 610, two from there on, with a 10-point gap between columns.
// For example, width 650 gives floor((650 - 10) / 2) = 320 by 110, while width 570 gives one item
// 570 wide.
Size YCCoreDataListViewController::gridItemSize(double gridWidth) const
{
    const double columns = gridWidth >= 610 ? 2 : 1;
    return { std::floor((gridWidth - (columns - 1) * 10) / columns), 110 };
}

// Null before the view loads. loadView builds the table or the grid, never both, so the order of
// the checks only matters for an unloaded view.
YZListViewProtocol* YCCoreDataListViewController::listView() const
{
    if (m_tableView)
        return m_tableView.get();
    return m_collectionView.get();
}

// Any controller that is neither the main one nor the search one yields null, and the change
// handlers then do nothing for it.
YZListViewProtocol* YCCoreDataListViewController::listViewOf(const platform::FetchedResultsController& controller) const
{
    if (&controller == m_resultsController.get())
        return listView();
    if (&controller == m_filterResultsController.get())
        return m_searchResultsTableView.get();
    return nullptr;
}

// Every table other than the search results table counts as the main table.
YZListViewProtocol* YCCoreDataListViewController::listViewOf(const TableView& table) const
{
    if (&table == m_searchResultsTableView.get())
        return m_searchResultsTableView.get();
    return m_tableView.get();
}

// Only the search results table maps to the filter controller, which is null outside a search.
// Every other list maps to the main controller.
const platform::FetchedResultsController* YCCoreDataListViewController::controllerOf(const YZListViewProtocol& list) const
{
    if (m_searchResultsTableView && &list == static_cast<const YZListViewProtocol*>(m_searchResultsTableView.get()))
        return m_filterResultsController.get();
    return m_resultsController.get();
}

std::vector<YCCoreDataListViewController::ObjectPointer> YCCoreDataListViewController::objects() const
{
    return m_resultsController ? m_resultsController->fetchedObjects() : std::vector<ObjectPointer> {};
}

std::vector<YCCoreDataListViewController::ObjectPointer> YCCoreDataListViewController::filteredObjects() const
{
    return m_filterResultsController ? m_filterResultsController->fetchedObjects() : std::vector<ObjectPointer> {};
}

std::vector<YCCoreDataListViewController::ObjectPointer> YCCoreDataListViewController::objectsInListView(const YZListViewProtocol& list) const
{
    const auto* controller = controllerOf(list);
    return controller ? controller->fetchedObjects() : std::vector<ObjectPointer> {};
}

// The lists have a single section. Any other section or a negative row gives null instead of
// reaching the results controller.
YCCoreDataListViewController::ObjectPointer YCCoreDataListViewController::objectAtIndexPath(const IndexPath& path, const YZListViewProtocol& list) const
{
    const auto* controller = controllerOf(list);
    if (!controller || path.section != 0 || path.row < 0)
        return nullptr;
    return controller->objectAtIndexPath({ 0, static_cast<std::size_t>(path.row) });
}

// Only selections in the main table count, and they come back in the order they were tapped. For
// example, tapping row 2 and then row 0 yields [object of row 2, object of row 0]. Objects missing
// from the tap order rank last and keep their table order, because the sort is stable.
std::vector<YCCoreDataListViewController::ObjectPointer> YCCoreDataListViewController::selectedObjects() const
{
    std::vector<ObjectPointer> selected;
    if (!m_tableView || !m_resultsController)
        return selected;
    for (const auto& path : m_tableView->indexPathsForSelectedRows())
        if (auto object = objectAtIndexPath(path, *m_tableView))
            selected.push_back(std::move(object));
    // The rank is an object's place in the tap order, or the order's size when it is absent.
    auto rank = [this](const ObjectPointer& object) {
        const auto it = std::find(m_selectionOrder.begin(), m_selectionOrder.end(), object.get());
        return static_cast<std::size_t>(it - m_selectionOrder.begin());
    };
    std::stable_sort(selected.begin(), selected.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    return selected;
}

// Without a store there is nothing to show, and the old controller and list stay as they are.
void YCCoreDataListViewController::refetch()
{
    auto service = CDService();
    if (!service)
        return;
    // Detached first so the outgoing controller cannot report changes into a list that is about to
    // be reloaded from its successor.
    if (m_resultsController)
        m_resultsController->setDelegate({});
    // The delegate is passed weakly, so the results controller does not keep this screen alive.
    m_resultsController = service->fetchedResultsControllerWithSortDescriptors(sortDescriptors(), predicate(),
        std::weak_ptr<platform::FetchedResultsControllerDelegate>(std::static_pointer_cast<platform::FetchedResultsControllerDelegate>(weakSelf().lock())));
    // The reload drops every row selection, so the tap order is dropped with it.
    forgetSelection();
    if (auto* list = listView())
        list->reloadData();
}

// Loading ---------------------------------------------------------------------------

void YCCoreDataListViewController::loadView()
{
    // The search bar is built only when the subclass's outlets ask for one, and the list fills the
    // rest of the container.
    YCAdsDisplayViewController::loadView();
    auto content = container();
    const Rect area = content->bounds();
    if (m_outlets.searchBar) {
        m_searchBar = std::make_shared<SearchBar>(Rect { 0, 0, area.width(), kSearchBarHeight });
        m_searchBar->setAutoresizingMask(AutoresizingFlexibleWidth);
        m_searchBar->setAccessibilityIdentifier("LibrarySearchBar");
        content->addSubview(m_searchBar);
    }
    // For example, a 320 by 480 container with a search bar gives a list area of {0, 44, 320,
    // 436}. The max keeps the height from going negative in a container shorter than the bar.
    const Rect listArea { 0, m_searchBar ? kSearchBarHeight : 0, area.width(), std::max(0.0, area.height() - (m_searchBar ? kSearchBarHeight : 0)) };
    // The grid gets no autoresizing mask; layoutGrid sets its frame on every layout pass instead.
    if (m_listKind == ListKind::Automatic && isPad()) {
        auto layout = std::make_shared<CollectionViewFlowLayout>();
        // Only a starting value: sizeForItemAtIndexPath gives each item its real size from the
        // grid's width.
        layout->setItemSize({ 300, 110 });
        m_collectionView = std::make_shared<YZCollectionView>(listArea, layout);
        m_collectionView->setBackgroundColor(YCPalette::backgroundColor());
        m_collectionView->setAccessibilityIdentifier("LibraryGrid");
        content->addSubview(m_collectionView);
    } else {
        m_tableView = std::make_shared<YZTableView>(listArea);
        m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        m_tableView->setBackgroundColor(YCPalette::whiteColor());
        m_tableView->setSeparatorColor(YCPalette::seperatorColor());
        m_tableView->setRowHeight(kRowHeight);
        m_tableView->setAccessibilityIdentifier("LibraryTable");
        content->addSubview(m_tableView);
    }
    // The results table lies over the same area as the list and stays hidden until there is search
    // text.
    if (m_searchBar) {
        m_searchResultsTableView = std::make_shared<YZTableView>(listArea);
        m_searchResultsTableView->setRowHeight(kRowHeight);
        m_searchResultsTableView->setAccessibilityIdentifier("SearchResultsTable");
        m_searchResultsTableView->setHidden(true);
        content->addSubview(m_searchResultsTableView);
    }
    // There is an edit bar only over a table, because the grid has no multi-selection. It starts
    // hidden at the bottom, and viewWillLayoutSubviews shortens the list while the bar shows.
    if (m_outlets.editBar && m_tableView) {
        m_editBar = std::make_shared<Toolbar>(Rect { 0, area.height() - Toolbar::kHeight, area.width(), Toolbar::kHeight });
        m_editBar->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
        m_editBar->setAccessibilityIdentifier("EditBar");
        m_editBar->setHidden(true);
        content->addSubview(m_editBar);
    }
}

// Runs after loadView and connects whatever views it built to this controller's table, grid and
// search-bar roles.
void YCCoreDataListViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    const auto self = std::static_pointer_cast<YCCoreDataListViewController>(shared_from_this());
    // The handlers live in views this controller owns, so they hold it weakly and avoid keeping
    // each other alive.
    std::weak_ptr<YCCoreDataListViewController> weak = self;
    if (m_tableView) {
        m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
        m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    }
    if (m_collectionView) {
        m_collectionView->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
        m_collectionView->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
        // The grid's delete control removes the object right away, with no confirming sheet.
        m_collectionView->setDeleteHandler([weak](const IndexPath& path) {
            if (auto list = weak.lock())
                list->deleteObjectAtIndexPath(path, *list->m_collectionView);
        });
        // Like the table's accessory button, the grid's detail button does nothing while editing.
        m_collectionView->setDetailHandler([weak](const IndexPath& path) {
            if (auto list = weak.lock(); list && !list->editing())
                list->selectItemAtIndexPath(path, *list->m_collectionView, true);
        });
    }
    if (m_searchResultsTableView) {
        m_searchResultsTableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
        m_searchResultsTableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    }

    // 1. A plain search bar in the background colour.
    if (m_searchBar) {
        m_searchBar->setBackgroundColor(YCPalette::backgroundColor());
        m_searchBar->setBackgroundImage(nullptr);
        m_searchBar->setDelegate(std::static_pointer_cast<SearchBarDelegate>(self));
    }
    // 2. The live list.
    refetch();
    // 3. Two thumbnails at a time for a table, four for a grid.
    m_imageLoadingQueue->setMaxConcurrentOperationCount(m_collectionView ? 4 : 2);
    // 4. The edit bar's items, their titles being keys; then the mode.
    if (m_editBar) {
        // The action is called through a member pointer, so a subclass's override, such as the
        // move action, is the one that runs.
        auto item = [&](const std::string& key, const char* identifier, void (YCCoreDataListViewController::*action)()) {
            auto button = std::make_shared<BarButtonItem>(localized(key), BarButtonItemStyle::Bordered, [weak, action](BarButtonItem&) {
                if (auto list = weak.lock())
                    ((*list).*action)();
            });
            button->setAccessibilityIdentifier(identifier);
            return button;
        };
        m_editBarDeleteButton = item("Delete", "EditBarDelete", &YCCoreDataListViewController::didTapOnDeleteOnEditBar);
        m_editBarMoveButton = item("Move to", "EditBarMove", &YCCoreDataListViewController::didTapOnMoveOnEditBar);
        m_editBarSelectAllButton = item("Select All", "EditBarSelectAll", &YCCoreDataListViewController::didTapOnSelectAllOnEditBar);
        auto space = [] { return std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace); };
        // The bar reads Delete, then Move when items are movable, then Select All, with flexible
        // spaces between them.
        std::vector<std::shared_ptr<BarButtonItem>> items { m_editBarDeleteButton, space() };
        if (m_movable)
            items.insert(items.end(), { m_editBarMoveButton, space() });
        items.push_back(m_editBarSelectAllButton);
        m_editBar->setItems(std::move(items));
    }
    // The clear button is only created here; setEditing puts it in the left place while editing.
    if (m_outlets.clearButton) {
        m_clearButton = std::make_shared<BarButtonItem>(localized("Clear_All"), BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
            if (auto list = weak.lock())
                list->didTapOnClearAll();
        });
        m_clearButton->setAccessibilityIdentifier("ClearAllButton");
    }
    if (m_outlets.editButton) {
        m_editButton = std::make_shared<BarButtonItem>(localized("Edit"), BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
            if (auto list = weak.lock())
                list->toggleOnEditButton();
        });
        m_editButton->setAccessibilityIdentifier("EditButton");
        navigationItem()->setRightBarButtonItem(m_editButton);
    }
    // For a screen that edits by default, this also removes the edit button and shows the bar.
    setEditing(m_defaultEditing, false);
    // 5. The search placeholder.
    if (m_searchBar)
        m_searchBar->setPlaceholder(localized("Search_Title_Author"));
}

void YCCoreDataListViewController::viewWillAppear(bool animated)
{
    YCAdsDisplayViewController::viewWillAppear(animated);
    // A screen that does not edit by default always comes back out of editing, while one that does
    // gets its bar back after viewWillDisappear hid it.
    if (!m_defaultEditing)
        setEditing(false, false);
    else if (m_editBar)
        showEditBar();
    if (auto* list = listView())
        list->selectItemAtIndexPath(std::nullopt, false, TableViewScrollPosition::None);
    if (m_searchResultsTableView)
        m_searchResultsTableView->selectRowAtIndexPath(std::nullopt, false, TableViewScrollPosition::None);
    // Row selections are gone, so the tap order and the bar's enabled states must follow them.
    forgetSelection();
    updateEditBarStatus();
}

void YCCoreDataListViewController::viewWillDisappear(bool animated)
{
    YCAdsDisplayViewController::viewWillDisappear(animated);
    // Only the bar and the tab bar are restored here; the editing state itself is settled again by
    // viewWillAppear.
    if (editing())
        hideEditBar();
}

unsigned YCCoreDataListViewController::supportedInterfaceOrientations() const
{
    return isPad() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskPortrait;
}

// The layout is redone on every pass. For example, with a search bar and a visible edit bar in a
// 480-high container, the list runs from 44 down to 480 minus the toolbar height.
void YCCoreDataListViewController::viewWillLayoutSubviews()
{
    YCAdsDisplayViewController::viewWillLayoutSubviews();
    auto content = container();
    if (!content)
        return;
    const Rect area = content->bounds();
    const double top = m_searchBar ? kSearchBarHeight : 0;
    if (m_searchBar)
        m_searchBar->setFrame({ 0, 0, area.width(), kSearchBarHeight });
    const double bottom = editBarVisible() ? area.height() - Toolbar::kHeight : area.height();
    const Rect listArea { 0, top, area.width(), std::max(0.0, bottom - top) };
    if (m_tableView)
        m_tableView->setFrame(listArea);
    if (m_collectionView)
        layoutGrid(listArea);
    if (m_searchResultsTableView)
        m_searchResultsTableView->setFrame(listArea);
    if (m_editBar)
        m_editBar->setFrame({ 0, area.height() - Toolbar::kHeight, area.width(), Toolbar::kHeight });
}

// The margins depend on the whole view's width, but the columns depend on the grid's own width. A
// 700-wide view gives a 650-wide grid and two columns, while a 620-wide view gives a 570-wide grid
// and one column with the wide margins.
void YCCoreDataListViewController::layoutGrid(Rect area)
{
    auto layout = m_collectionView->collectionViewLayout();
    if (view()->bounds().width() > 600) {
        m_collectionView->setFrame({ area.x() + 25, area.y(), area.width() - 50, area.height() });
        // The negative right inset pushes the scroll indicator out past the grid's side margin.
        m_collectionView->setScrollIndicatorInsets({ 0, 0, 0, -25 });
        layout->setMinimumInteritemSpacing(10);
        layout->setMinimumLineSpacing(10);
        layout->setSectionInset({ 20, 0, 20, 0 });
    } else {
        m_collectionView->setFrame({ area.x() + 10, area.y(), area.width() - 20, area.height() });
        m_collectionView->setScrollIndicatorInsets({ 0, 0, 0, -5 });
        layout->setMinimumInteritemSpacing(0);
        layout->setMinimumLineSpacing(0);
        layout->setSectionInset({ 10, 0, 20, 0 });
    }
    // Needed so every item size is asked for again at the new width.
    m_collectionView->invalidateLayout();
}

// Editing ---------------------------------------------------------------------------

void YCCoreDataListViewController::setEditing(bool editing, bool animated)
{
    ViewController::setEditing(editing, animated);
    if (m_tableView) {
        // Rows can be picked several at a time only while editing with an edit bar, and the edit
        // bar's actions act on those picks.
        m_tableView->setAllowsSelectionDuringEditing(editing && m_editBar);
        m_tableView->setAllowsMultipleSelectionDuringEditing(editing && m_editBar);
    }
    // Every change of mode starts a fresh tap order.
    forgetSelection();
    if (auto* list = listView())
        list->setListEditing(editing);
    // A screen that edits by default stays with the bar shown and no edit button, even when asked
    // to stop editing.
    if (m_defaultEditing) {
        navigationItem()->setRightBarButtonItem(nullptr);
        if (m_editBar)
            showEditBar();
        return;
    }
    if (editing) {
        if (m_editButton) {
            m_editButton->setTitle(localized("Done"));
            m_editButton->setStyle(BarButtonItemStyle::Done);
        }
        if (m_clearButton) {
            // The current left item is saved so leaving edit mode can put it back.
            m_leftButton = navigationItem()->leftBarButtonItem();
            navigationItem()->setLeftBarButtonItem(m_clearButton, animated);
        }
        showEditBar();
    } else {
        if (m_editButton) {
            m_editButton->setTitle(localized("Edit"));
            m_editButton->setStyle(BarButtonItemStyle::Bordered);
        }
        // Only a screen whose clear button took the left place gives it back; without a
        // saved item the standard back button shows again.
        if (m_clearButton && navigationItem()->leftBarButtonItem() == m_clearButton)
            navigationItem()->setLeftBarButtonItem(std::exchange(m_leftButton, nullptr), animated);
        hideEditBar();
    }
}

void YCCoreDataListViewController::toggleOnEditButton()
{
    setEditing(!editing(), true);
}

// The bar's buttons are refreshed before it shows, and the view is laid out at once so the list
// shrinks with it.
void YCCoreDataListViewController::showEditBar()
{
    if (!m_editBar)
        return;
    const bool wasHidden = m_editBar->hidden();
    m_editBar->setHidden(false);
    updateEditBarStatus();
    if (isViewLoaded()) {
        view()->setNeedsLayout();
        view()->layoutIfNeeded();
    }
    // The tab bar is touched only when the bar goes from hidden to shown.
    if (!wasHidden)
        return;
    // The flag is set only when this screen hid the tab bar itself, so hideEditBar never reveals a
    // tab bar that someone else hid.
    if (auto tabBar = std::dynamic_pointer_cast<YCTabBarController>(tabBarController()); tabBar && !tabBar->tabBarHidden()) {
        tabBar->hideTabBar();
        m_tabBarHiddenByEditBar = true;
    }
}

void YCCoreDataListViewController::hideEditBar()
{
    // Hiding an already hidden bar changes nothing, not even the tab bar.
    if (!m_editBar || m_editBar->hidden())
        return;
    m_editBar->setHidden(true);
    if (isViewLoaded()) {
        view()->setNeedsLayout();
        view()->layoutIfNeeded();
    }
    if (m_tabBarHiddenByEditBar) {
        m_tabBarHiddenByEditBar = false;
        if (auto tabBar = std::dynamic_pointer_cast<YCTabBarController>(tabBarController()))
            tabBar->showTabBar();
    }
}

// All three states are derived from the main table's current selection.
void YCCoreDataListViewController::updateEditBarStatus()
{
    if (!m_editBar)
        return;
    m_editBarDeleteButton->setEnabled(deleteButtonEnabled());
    m_editBarMoveButton->setEnabled(moveButtonEnabled());
    m_editBarSelectAllButton->setEnabled(selectAllButtonEnable());
}

// Delete needs at least one row picked in the main table.
bool YCCoreDataListViewController::deleteButtonEnabled() const
{
    return m_tableView && !m_tableView->indexPathsForSelectedRows().empty();
}

bool YCCoreDataListViewController::moveButtonEnabled() const
{
    // Move needs the same selection, and also a screen whose items are movable.
    return m_movable && deleteButtonEnabled();
}

bool YCCoreDataListViewController::selectAllButtonEnable() const
{
    const std::size_t selected = m_tableView ? m_tableView->indexPathsForSelectedRows().size() : 0;
    // Select All stays enabled while fewer rows are picked than the list holds. For example, 3 of
    // 3 picked turns it off, and an empty list keeps it off.
    return selected < (m_resultsController ? m_resultsController->count() : 0);
}

void YCCoreDataListViewController::forgetSelection()
{
    // Only the remembered tap order is cleared; the table's own selection is left alone.
    m_selectionOrder.clear();
}

void YCCoreDataListViewController::didTapOnDeleteOnEditBar()
{
    if (!deleteButtonEnabled())
        return;
    // Nothing is deleted here: clickedButtonAtIndex acts once the destructive button is chosen,
    // and the tag tells it which action was asked for.
    auto sheet = std::make_shared<ActionSheet>(localized("Delete_Warning"), std::static_pointer_cast<ActionSheetDelegate>(sharedSelf()),
        localized("Cancel"), localized("Delete"));
    sheet->setTag(kDeleteSelectedActionSheetTag);
    sheet->showFromBarButtonItem(m_editBarDeleteButton, true);
}

// Rows already tapped keep their place in the tap order; the rest are appended in row order after
// them.
void YCCoreDataListViewController::didTapOnSelectAllOnEditBar()
{
    if (!m_tableView)
        return;
    const int sections = m_tableView->numberOfSections();
    for (int section = 0; section < sections; ++section) {
        const int rows = m_tableView->numberOfRowsInSection(section);
        for (int row = 0; row < rows; ++row) {
            m_tableView->selectRowAtIndexPath(IndexPath { section, row }, false, TableViewScrollPosition::None);
            if (auto object = objectAtIndexPath({ section, row }, *m_tableView);
                object && std::find(m_selectionOrder.begin(), m_selectionOrder.end(), object.get()) == m_selectionOrder.end())
                m_selectionOrder.push_back(object.get());
        }
    }
    updateEditBarStatus();
}

void YCCoreDataListViewController::didTapOnClearAll()
{
    // A second tap closes the question and deletes nothing.
    if (m_actionSheet && m_actionSheet->visible()) {
        m_actionSheet->dismissWithClickedButtonIndex(m_actionSheet->cancelButtonIndex(), true);
        m_actionSheet.reset();
        return;
    }
    // The sheet is kept so a second tap can find it, and didDismissWithButtonIndex lets it go.
    m_actionSheet = std::make_shared<ActionSheet>(localized("Clear_All_Dialog_Title"), std::static_pointer_cast<ActionSheetDelegate>(sharedSelf()),
        localized("Cancel"), localized("Clear_All"));
    m_actionSheet->setTag(kClearAllActionSheetTag);
    m_actionSheet->showFromBarButtonItem(m_clearButton, true);
}

// Each selected object is deleted and the store is saved once at the end. The store's change
// reports then update the list.
void YCCoreDataListViewController::deleteSelectedItems()
{
    auto service = CDService();
    if (!service)
        return;
    const auto selected = selectedObjects();
    for (const auto& object : selected)
        service->deleteObject(object, false);
    service->save();
}

// Once everything is deleted and saved, the screen leaves edit mode.
void YCCoreDataListViewController::clearAll()
{
    auto service = CDService();
    if (!service)
        return;
    // The list shrinks while the deletes are reported; walk a copy.
    const auto all = objects();
    for (const auto& object : all)
        service->deleteObject(object, false);
    service->save();
    setEditing(false, true);
}

// Only the destructive button acts; Cancel and any other button do nothing. The tag decides which
// action the sheet was for.
void YCCoreDataListViewController::clickedButtonAtIndex(ActionSheet& sheet, int buttonIndex)
{
    if (buttonIndex != sheet.destructiveButtonIndex())
        return;
    if (sheet.tag() == kDeleteSelectedActionSheetTag)
        deleteSelectedItems();
    else if (sheet.tag() == kClearAllActionSheetTag)
        clearAll();
}

void YCCoreDataListViewController::didDismissWithButtonIndex(ActionSheet& sheet, int)
{
    // Only the clear-all sheet is held here, so only it is released.
    if (&sheet == m_actionSheet.get())
        m_actionSheet.reset();
}

// Deletes one object at once, without the save that the bulk deletes make.
void YCCoreDataListViewController::deleteObjectAtIndexPath(const IndexPath& path, const YZListViewProtocol& list)
{
    auto service = CDService();
    auto object = objectAtIndexPath(path, list);
    if (service && object)
        service->deleteObject(object);
}

// Following the store ---------------------------------------------------------------

void YCCoreDataListViewController::controllerWillChangeContent(platform::FetchedResultsController& controller)
{
    // During a drag the table already shows the new order, so the whole batch is left out, from
    // begin through end.
    if (m_userDrivenChange)
        return;
    // Rows moved in an earlier batch must not be configured again after this one.
    m_movedRows.clear();
    if (auto* list = listViewOf(controller))
        list->beginUpdates();
}

void YCCoreDataListViewController::didChangeObject(platform::FetchedResultsController& controller, const ObjectPointer& object,
    std::optional<platform::IndexPath> indexPath, FetchedResultsChangeType type, std::optional<platform::IndexPath> newIndexPath)
{
    if (m_userDrivenChange)
        return;
    auto* list = listViewOf(controller);
    if (!list)
        return;
    // The search results table uses the table's row calls, with its own animations; the main list
    // goes through the generic list calls.
    const bool search = list == static_cast<YZListViewProtocol*>(m_searchResultsTableView.get());
    // The store's paths hold unsigned numbers, and the lists take ints.
    auto path = [](const platform::IndexPath& p) { return IndexPath { static_cast<int>(p.section), static_cast<int>(p.row) }; };
    switch (type) {
    case FetchedResultsChangeType::Insert:
        if (search)
            m_searchResultsTableView->insertRowsAtIndexPaths({ path(*newIndexPath) }, TableViewRowAnimation::None);
        else
            list->insertItemsAtIndexPaths({ path(*newIndexPath) });
        break;
    case FetchedResultsChangeType::Delete:
        if (search)
            m_searchResultsTableView->deleteRowsAtIndexPaths({ path(*indexPath) }, TableViewRowAnimation::Automatic);
        else
            list->deleteItemsAtIndexPaths({ path(*indexPath) });
        // A deleted object leaves the tap order, so the order only ever names objects still in the
        // list.
        std::erase(m_selectionOrder, object.get());
        break;
    case FetchedResultsChangeType::Move:
        list->moveItemAtIndexPath(path(*indexPath), path(*newIndexPath));
        // Remembered so its cell can be configured once the batch has ended.
        m_movedRows.push_back(path(*newIndexPath));
        break;
    case FetchedResultsChangeType::Update:
        // The cells have not moved yet: the one at the old row shows the object, which
        // the list already holds at its new row.
        if (auto cell = list->cellForItemAtIndexPath(path(*indexPath)))
            configureCell(*cell, path(*newIndexPath), *list);
        break;
    }
}

void YCCoreDataListViewController::controllerDidChangeContent(platform::FetchedResultsController& controller)
{
    if (!m_userDrivenChange) {
        if (auto* list = listViewOf(controller)) {
            list->endUpdates();
            // A moved row keeps its cell, which may show what changed with the move.
            for (const auto& moved : std::exchange(m_movedRows, {}))
                if (auto cell = list->cellForItemAtIndexPath(moved))
                    configureCell(*cell, moved, *list);
        }
    }
    // These run even after a user's drag, whose batch was otherwise left out, so the bar and the
    // subclass hook stay current.
    updateEditBarStatus();
    didChangeContent();
}

void YCCoreDataListViewController::reconfigureVisibleCells()
{
    for (YZListViewProtocol* list : { listView(), static_cast<YZListViewProtocol*>(m_searchResultsTableView.get()) }) {
        // The results table is skipped outside a search, when there is no controller to read it
        // from.
        if (!list || (list == static_cast<YZListViewProtocol*>(m_searchResultsTableView.get()) && !m_filterResultsController))
            continue;
        for (const auto& path : list->indexPathsForVisibleItems())
            if (auto cell = list->cellForItemAtIndexPath(path))
                configureCell(*cell, path, *list);
    }
}

// Table -----------------------------------------------------------------------------

int YCCoreDataListViewController::numberOfRowsInSection(TableView& table, int)
{
    // listViewOf never returns null for a table: any table that is not the search one counts as
    // the main one.
    const auto* controller = controllerOf(*listViewOf(table));
    return controller ? static_cast<int>(controller->count()) : 0;
}

std::shared_ptr<TableViewCell> YCCoreDataListViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    const std::string identifier = cellIdentifer();
    // Each table remembers the identifier it last registered, so a subclass that changes
    // cellIdentifer gets its factory registered again.
    auto& registered = &table == m_searchResultsTableView.get() ? m_registeredSearchIdentifier : m_registeredTableIdentifier;
    if (registered != identifier) {
        std::weak_ptr<YCCoreDataListViewController> weak = weakSelf();
        table.registerClass([weak](const std::string& id) -> std::shared_ptr<TableViewCell> {
            auto list = weak.lock();
            // If the controller has gone, a plain cell stands in for the subclass's cell.
            return list ? list->makeTableCell() : std::make_shared<TableViewCell>(id);
        },
            identifier);
        registered = identifier;
    }
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    // When the table gives no cell, a plain one is made, and it still gets configured.
    if (!cell)
        cell = std::make_shared<TableViewCell>(identifier);
    configureCell(*cell, path, *listViewOf(table));
    return cell;
}

bool YCCoreDataListViewController::canMoveRowAtIndexPath(TableView& table, const IndexPath&)
{
    // Rows can be reordered only in the main table, never in search results, and only when the
    // subclass allows it.
    return &table == m_tableView.get() && !searching() && canMoveItems();
}

TableViewCellEditingStyle YCCoreDataListViewController::editingStyleForRowAtIndexPath(TableView& table, const IndexPath&)
{
    // Editing with the edit bar selects rows for its actions; the rows carry no delete
    // control of their own then. Swiping (outside editing) still offers the delete button.
    if (editing() && m_editBar && &table == m_tableView.get())
        return TableViewCellEditingStyle::None;
    return TableViewCellEditingStyle::Delete;
}

void YCCoreDataListViewController::commitEditingStyle(TableView& table, TableViewCellEditingStyle style, const IndexPath& path)
{
    // Only deletes are acted on; any other editing style is ignored.
    if (style == TableViewCellEditingStyle::Delete)
        deleteObjectAtIndexPath(path, *listViewOf(table));
}

void YCCoreDataListViewController::moveRowAtIndexPath(TableView& table, const IndexPath& from, const IndexPath& to)
{
    auto object = objectAtIndexPath(from, *listViewOf(table));
    if (!object || from == to)
        return;
    // The table shows the drop itself; the store's report of the new order must not
    // move the row a second time.
    m_userDrivenChange = true;
    moveObject(object, from, to);
    m_userDrivenChange = false;
    // Selections follow rows, and every row between the two places has shifted.
    forgetSelection();
}

// While editing, a tap in the main table only picks the row for the bar's actions. Outside
// editing, or in search results, it goes to the subclass as a plain tap.
void YCCoreDataListViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    if (editing() && &table == m_tableView.get()) {
        if (auto object = objectAtIndexPath(path, *m_tableView))
            m_selectionOrder.push_back(object.get());
        updateEditBarStatus();
        return;
    }
    selectItemAtIndexPath(path, *listViewOf(table), false);
}

void YCCoreDataListViewController::didDeselectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // Only picks made in the main table while editing are tracked here.
    if (!editing() || &table != m_tableView.get())
        return;
    if (auto object = objectAtIndexPath(path, *m_tableView))
        std::erase(m_selectionOrder, object.get());
    updateEditBarStatus();
}

void YCCoreDataListViewController::accessoryButtonTappedForRowWithIndexPath(TableView& table, const IndexPath& path)
{
    // The detail button does nothing while editing.
    if (!editing())
        selectItemAtIndexPath(path, *listViewOf(table), true);
}

// Grid ------------------------------------------------------------------------------

int YCCoreDataListViewController::numberOfItemsInSection(CollectionView&, int)
{
    // The grid always shows the main results; search results use their own table.
    return m_resultsController ? static_cast<int>(m_resultsController->count()) : 0;
}

std::shared_ptr<CollectionViewCell> YCCoreDataListViewController::cellForItemAtIndexPath(CollectionView& grid, const IndexPath& path)
{
    const std::string identifier = cellIdentifer();
    if (m_registeredGridIdentifier != identifier) {
        std::weak_ptr<YCCoreDataListViewController> weak = weakSelf();
        // Registered lazily, like the table's cells, and again if the identifier changes.
        grid.registerClass([weak](const std::string&) -> std::shared_ptr<CollectionViewCell> {
            auto list = weak.lock();
            return list ? list->makeGridCell() : std::make_shared<CollectionViewCell>();
        },
            identifier);
        m_registeredGridIdentifier = identifier;
    }
    auto cell = grid.dequeueReusableCellWithReuseIdentifier(identifier, path);
    // A YZCollectionViewCell is prepared by the grid before the subclass configures it.
    if (auto yz = std::dynamic_pointer_cast<YZCollectionViewCell>(cell))
        m_collectionView->prepareCell(*yz);
    if (cell)
        configureCell(*cell, path, *m_collectionView);
    return cell;
}

void YCCoreDataListViewController::didSelectItemAtIndexPath(CollectionView& grid, const IndexPath& path)
{
    // The grid keeps no selection: a tap is handed on at once and otherwise ignored while editing.
    grid.deselectItemAtIndexPath(path, false);
    if (!editing())
        selectItemAtIndexPath(path, *m_collectionView, false);
}

std::optional<Size> YCCoreDataListViewController::sizeForItemAtIndexPath(CollectionView& grid, CollectionViewFlowLayout&, const IndexPath&)
{
    return gridItemSize(grid.bounds().width());
}

// Searching -------------------------------------------------------------------------

void YCCoreDataListViewController::searchBarTextDidBeginEditing(SearchBar& bar)
{
    // The Cancel button shows as soon as typing starts, and the filter controller is made before
    // any text arrives.
    bar.setShowsCancelButton(true, true);
    beginSearch();
}

void YCCoreDataListViewController::beginSearch()
{
    // Starting an ongoing search again changes nothing.
    if (m_filterResultsController)
        return;
    auto service = CDService();
    if (!service)
        return;
    // The filter controller starts with the subclass's own sort and predicate; textDidChange later
    // narrows the predicate.
    m_filterResultsController = service->fetchedResultsControllerWithSortDescriptors(sortDescriptors(), predicate(),
        std::weak_ptr<platform::FetchedResultsControllerDelegate>(std::static_pointer_cast<platform::FetchedResultsControllerDelegate>(weakSelf().lock())));
    // The results copy the main list's colours so switching between them does not change the look.
    if (m_searchResultsTableView && m_tableView) {
        m_searchResultsTableView->setBackgroundColor(m_tableView->backgroundColor());
        m_searchResultsTableView->setSeparatorColor(m_tableView->separatorColor());
        m_searchResultsTableView->setSeparatorStyle(m_tableView->separatorStyle());
    } else if (m_searchResultsTableView && m_collectionView) {
        m_searchResultsTableView->setBackgroundColor(m_collectionView->backgroundColor());
        m_searchResultsTableView->setSeparatorColor(YCPalette::seperatorColor());
    }
}

void YCCoreDataListViewController::textDidChange(SearchBar&, const std::string& searchText)
{
    beginSearch();
    if (!m_filterResultsController)
        return;
    // Clearing the text hides the results but keeps the filter controller until the search is
    // cancelled.
    if (searchText.empty()) {
        setSearchResultsShown(false);
        return;
    }
    auto filter = textFilter(searchText);
    if (!filter)
        return;
    const auto fixed = predicate();
    // The search narrows the subclass's own predicate instead of replacing it, so the results stay
    // within the shown set, such as one folder's videos.
    m_filterResultsController->fetchRequest().predicate = fixed ? platform::Predicate::conjunction(*fixed, *filter) : *filter;
    if (auto fetched = m_filterResultsController->performFetch(); !fetched) {
        // The results of the previous text stay.
        platform::logLine("Cannot search the list: " + fetched.error().localizedDescription());
        return;
    }
    m_searchResultsTableView->reloadData();
    setSearchResultsShown(true);
}

void YCCoreDataListViewController::searchBarSearchButtonClicked(SearchBar& bar)
{
    // Results already follow each keystroke, so the search button only dismisses the keyboard.
    bar.searchField()->resignFirstResponder();
}

void YCCoreDataListViewController::searchBarCancelButtonClicked(SearchBar& bar)
{
    // The text is cleared first, and endSearch then hides the results and releases the filter
    // controller.
    bar.setText("");
    bar.searchField()->resignFirstResponder();
    bar.setShowsCancelButton(false, true);
    endSearch();
}

void YCCoreDataListViewController::endSearch()
{
    setSearchResultsShown(false);
    // Detached before release so no late report reaches the results table.
    if (m_filterResultsController)
        m_filterResultsController->setDelegate({});
    m_filterResultsController.reset();
    if (m_searchResultsTableView)
        m_searchResultsTableView->reloadData();
}

void YCCoreDataListViewController::setSearchResultsShown(bool shown)
{
    // Asking for the state already shown changes nothing.
    if (!m_searchResultsTableView || m_searchResultsTableView->hidden() == !shown)
        return;
    m_searchResultsTableView->setHidden(!shown);
    // Brought to the front so the results cover the list and not the other way round.
    if (shown)
        container()->bringSubviewToFront(m_searchResultsTableView.get());
}

// Cells are reused, so a cell's place is found by scanning the visible items of the main list and
// then the results table. A cell that is not visible gives nothing.
std::optional<std::pair<YZListViewProtocol*, YCCoreDataListViewController::IndexPath>> YCCoreDataListViewController::positionOfCell(const View& cell) const
{
    for (YZListViewProtocol* list : { listView(), static_cast<YZListViewProtocol*>(m_searchResultsTableView.get()) }) {
        if (!list)
            continue;
        for (const auto& path : list->indexPathsForVisibleItems())
            if (list->cellForItemAtIndexPath(path).get() == &cell)
                return std::make_pair(list, path);
    }
    return std::nullopt;
}

void YCCoreDataListViewController::forwardButtonToAccessory(Button& button, View& cell)
{
    // Any existing touch-up action counts, so a reused cell's button is wired only once.
    if (button.actionCountForEvents(ControlEventTouchUpInside) > 0)
        return;
    // Both the cell and the controller are held weakly; the cell's row is looked up at tap time
    // because reuse moves it between rows.
    std::weak_ptr<View> weakCell = cell.shared_from_this();
    std::weak_ptr<YCCoreDataListViewController> weak = weakSelf();
    button.addAction([weakCell, weak](Control&) {
        auto owner = weakCell.lock();
        auto list = weak.lock();
        if (!owner || !list || list->editing())
            return;
        if (auto position = list->positionOfCell(*owner))
            list->selectItemAtIndexPath(position->second, *position->first, true);
    },
        ControlEventTouchUpInside);
}

// Presenting ------------------------------------------------------------------------

std::shared_ptr<View> YCCoreDataListViewController::sheetHostView()
{
    // Sheets go over the tab bar controller's view when there is one, so they cover the tab bar
    // too.
    if (auto tabBar = tabBarController())
        return tabBar->view();
    return view();
}

void YCCoreDataListViewController::showItemActionSheet(const std::shared_ptr<ActionSheet>& sheet, const IndexPath& path, YZListViewProtocol& list)
{
    // On iPad the sheet points at the row's cell, or at its detail button in a grid cell. If the
    // cell is not visible, it falls back to the host view.
    if (isPad()) {
        if (auto cell = list.cellForItemAtIndexPath(path)) {
            Rect from = cell->bounds();
            if (auto yz = std::dynamic_pointer_cast<YZCollectionViewCell>(cell))
                from = yz->detailButton()->frame();
            sheet->showFromRect(from, cell, true);
            return;
        }
    }
    sheet->showInView(sheetHostView());
}

} // namespace kinora
