/*
 * Shows the local playlists in a table, fed by a fetched results controller of this screen's own.
 * loadView builds the table; viewDidLoad makes this screen the table's data source and delegate
 * and the fetched controller's delegate, and creates the add and edit buttons. Rows map to fetched
 * objects by row in section 0. Store changes arrive as fetched-result callbacks and become one
 * batched table update. Opening a playlist fills the split view's detail pane when the list sits
 * inside the tablet split view, and otherwise pushes the playlist's screen.
 */
#include "ui/library/YCLocalPlaylistViewController.h"

#include "cache/StoreServices.h"
#include "core/Localized.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/YCPalette.h"
#include "ui/library/YCLPVideosViewController.h"
#include "ui/library/YCLocalPlaylistViewControlleriPad.h"

namespace kinora {

using namespace platform::ui;
using platform::FetchedResultsChangeType;

std::shared_ptr<YCCoreDataPBPlaylistService> YCLocalPlaylistViewController::playlistService() const
{
    // The service can be null, and every caller checks for that.
    return StoreServices::shared().playlist;
}

std::shared_ptr<KNPBPlaylist> YCLocalPlaylistViewController::playlistAtIndex(int index) const
{
    // Gives null without a fetched list or for a negative row.
    if (!m_playlists || index < 0)
        return nullptr;
    // All playlists are read from section 0, matching the single-section table.
    return std::dynamic_pointer_cast<KNPBPlaylist>(m_playlists->objectAtIndexPath({ 0, static_cast<std::size_t>(index) }));
}

std::shared_ptr<YCLocalPlaylistViewControlleriPad> YCLocalPlaylistViewController::splitViewController() const
{
    // Every ancestor is checked, not just the parent, because on a tablet the list sits inside a
    // navigation controller inside the split view.
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController())
        if (auto split = std::dynamic_pointer_cast<YCLocalPlaylistViewControlleriPad>(parent))
            return split;
    return nullptr;
}

void YCLocalPlaylistViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    // The table fills the container provided by the ads base class and follows its size through
    // the autoresizing mask.
    m_tableView = std::make_shared<YZTableView>(container()->bounds());
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setBackgroundColor(YCPalette::whiteColor());
    m_tableView->setSeparatorColor(YCPalette::seperatorColor());
    m_tableView->setAccessibilityIdentifier("PlaylistsTable");
    // A footer of one row's height ends the separators after the last playlist.
    m_tableView->setTableFooterView(std::make_shared<View>(Rect { 0, 0, container()->bounds().width(), 44 }));
    container()->addSubview(m_tableView);
}

void YCLocalPlaylistViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    setTitle(localized("Playlists"));
    // The table and alerts take this screen as shared pointers to their protocols. The buttons
    // capture only a weak pointer, so the items this screen owns do not keep it alive.
    auto self = std::static_pointer_cast<YCLocalPlaylistViewController>(shared_from_this());
    std::weak_ptr<YCLocalPlaylistViewController> weak = self;
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    // A list of its own: several screens may follow the playlists at once, and the
    // service's single delegate stays free.
    if (auto service = playlistService())
        m_playlists = service->fetchedResultsControllerWithDelegate(std::static_pointer_cast<platform::FetchedResultsControllerDelegate>(self));
    m_addButton = std::make_shared<BarButtonItem>(BarButtonSystemItem::Add, [weak](BarButtonItem&) {
        if (auto list = weak.lock())
            list->didTapOnAdd();
    });
    m_addButton->setAccessibilityIdentifier("AddPlaylistButton");
    m_editBarButton = std::make_shared<BarButtonItem>(localized("Edit"), BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
        if (auto list = weak.lock())
            list->didTapOnEdit();
    });
    m_editBarButton->setAccessibilityIdentifier("EditButton");
    navigationItem()->setRightBarButtonItems({ m_editBarButton, m_addButton });
    // Gives the edit button its initial "Edit" title and Bordered style, and takes the table out
    // of editing.
    setEditing(false, false);
    m_tableView->reloadData();
    // On a tablet with at least one playlist, the first one is selected and opened so the detail
    // pane does not stay empty.
    if (splitViewController() && m_playlists && m_playlists->count() > 0) {
        m_tableView->selectRowAtIndexPath(IndexPath { 0, 0 }, false, TableViewScrollPosition::None);
        openPlaylist(playlistAtIndex(0));
    }
}

unsigned YCLocalPlaylistViewController::supportedInterfaceOrientations() const
{
    return isPad() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskPortrait;
}

void YCLocalPlaylistViewController::setEditing(bool editing, bool animated)
{
    ViewController::setEditing(editing, animated);
    // The null checks let editing be set before the view and buttons exist.
    if (m_tableView)
        m_tableView->setEditing(editing, animated);
    if (m_editBarButton) {
        m_editBarButton->setTitle(localized(editing ? "Done" : "Edit"));
        m_editBarButton->setStyle(editing ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered);
    }
}

void YCLocalPlaylistViewController::openPlaylist(const std::shared_ptr<KNPBPlaylist>& playlist)
{
    if (!playlist)
        return;
    std::shared_ptr<YCLPVideosViewController> screen;
    // The screen comes from this screen's storyboard when it has the scene, else from the common
    // scene registry, else from a plain constructor, so some screen always results.
    if (auto board = storyboard(); board && board->hasScene(YCLPVideosViewController::kStoryboardIdentifier))
        screen = std::dynamic_pointer_cast<YCLPVideosViewController>(board->instantiateViewControllerWithIdentifier(YCLPVideosViewController::kStoryboardIdentifier));
    if (!screen)
        screen = std::dynamic_pointer_cast<YCLPVideosViewController>(KNScenes::instantiateScene(YCLPVideosViewController::kStoryboardIdentifier));
    if (!screen)
        screen = std::make_shared<YCLPVideosViewController>();
    screen->setPlaylist(playlist);
    // In the split view the detail pane is replaced without animation; in a navigation stack the
    // screen is pushed with animation; with neither, nothing is shown.
    if (auto split = splitViewController())
        split->displayDetailViewController(screen);
    else if (auto navigation = navigationController())
        navigation->pushViewController(screen, true);
}

int YCLocalPlaylistViewController::numberOfRowsInSection(TableView&, int)
{
    // The section argument is ignored because there is only one section.
    return m_playlists ? static_cast<int>(m_playlists->count()) : 0;
}

std::shared_ptr<TableViewCell> YCLocalPlaylistViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // Reuses a cell when the table has one, and creates one with the same identifier otherwise.
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<TableViewCell>(kCellIdentifier);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->setBackgroundColor(Color::clear());
    if (auto playlist = playlistAtIndex(path.row))
        cell->textLabel()->setText(playlist->name());
    return cell;
}

void YCLocalPlaylistViewController::commitEditingStyle(TableView&, TableViewCellEditingStyle style, const IndexPath& path)
{
    auto service = playlistService();
    auto playlist = playlistAtIndex(path.row);
    // Only Delete is handled. The row is not removed here but through the fetched-result callbacks
    // that follow the service's delete.
    if (style == TableViewCellEditingStyle::Delete && service && playlist)
        service->deleteObject(playlist);
}

void YCLocalPlaylistViewController::didSelectRowAtIndexPath(TableView& table, const IndexPath& path)
{
    // The split view marks the open playlist; a pushed one is left with the row cleared.
    if (!splitViewController())
        table.deselectRowAtIndexPath(path, true);
    openPlaylist(playlistAtIndex(path.row));
}

void YCLocalPlaylistViewController::showCreatePlaylistDialog()
{
    // The Save button follows Cancel, and this screen receives both taps through
    // clickedButtonAtIndex.
    auto alert = std::make_shared<AlertView>(localized("New_Playlist"), localized("New_Playlist_Detail"),
        std::static_pointer_cast<AlertViewDelegate>(std::static_pointer_cast<YCLocalPlaylistViewController>(shared_from_this())), localized("Cancel"),
        std::vector<std::string> { localized("Save") });
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    alert->textFieldAtIndex(0)->setAutocapitalizationType(TextAutocapitalizationType::Words);
    // The tag tells the new-playlist alert apart; the refusal alert below has no delegate at all.
    alert->setTag(kNewPlaylistAlertTag);
    alert->show();
}

void YCLocalPlaylistViewController::clickedButtonAtIndex(AlertView& alert, int buttonIndex)
{
    // Taps on other alerts and on Cancel are ignored.
    if (alert.tag() != kNewPlaylistAlertTag || buttonIndex == alert.cancelButtonIndex())
        return;
    const auto field = alert.textFieldAtIndex(0);
    const std::string name = field ? field->text() : std::string();
    // An empty name shows a refusal alert and creates nothing.
    if (name.empty()) {
        auto refusal = std::make_shared<AlertView>(localized("Playlist_Name"), localized("Error_Name_Empty"), std::weak_ptr<AlertViewDelegate>(), localized("OK"));
        refusal->show();
        return;
    }
    auto service = playlistService();
    if (!service)
        return;
    // An existing name is refused by the service with its own alert.
    auto created = service->createPlaylistWithName(name);
    // The new row reaches the table through the fetched-result callbacks. Only on a tablet is the
    // new playlist also selected and opened.
    if (!created || !splitViewController() || !m_playlists)
        return;
    // Nothing is selected when the fetched list does not hold the new playlist.
    if (auto path = m_playlists->indexPathForObject(*created)) {
        m_tableView->selectRowAtIndexPath(IndexPath { 0, static_cast<int>(path->row) }, false, TableViewScrollPosition::Middle);
        openPlaylist(created);
    }
}

void YCLocalPlaylistViewController::controllerWillChangeContent(platform::FetchedResultsController&)
{
    // Starts a batch, so all row changes from one store save, reported by didChangeObject, are
    // applied together at endUpdates.
    m_tableView->beginUpdates();
}

void YCLocalPlaylistViewController::didChangeObject(platform::FetchedResultsController&, const std::shared_ptr<platform::ManagedObject>&,
    std::optional<platform::IndexPath> indexPath, FetchedResultsChangeType type, std::optional<platform::IndexPath> newIndexPath)
{
    // Converts the store's size-based index path into the table's int-based path.
    auto path = [](const platform::IndexPath& p) { return IndexPath { static_cast<int>(p.section), static_cast<int>(p.row) }; };
    switch (type) {
    case FetchedResultsChangeType::Insert:
        // Insert reads only the new path, Delete and Update only the old one, and Move both. Each
        // optional is dereferenced for its own change type.
        m_tableView->insertRowsAtIndexPaths({ path(*newIndexPath) }, TableViewRowAnimation::Automatic);
        break;
    case FetchedResultsChangeType::Delete:
        m_tableView->deleteRowsAtIndexPaths({ path(*indexPath) }, TableViewRowAnimation::Automatic);
        break;
    case FetchedResultsChangeType::Update:
        m_tableView->reloadRowsAtIndexPaths({ path(*indexPath) }, TableViewRowAnimation::Automatic);
        break;
    case FetchedResultsChangeType::Move:
        m_tableView->moveRowAtIndexPath(path(*indexPath), path(*newIndexPath));
        break;
    }
}

void YCLocalPlaylistViewController::controllerDidChangeContent(platform::FetchedResultsController&)
{
    m_tableView->endUpdates();
}

} // namespace kinora
