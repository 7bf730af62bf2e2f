/*
 * Lists the download folders and fills each cell with the folder's name, its number of videos, its
 * first video's thumbnail and a badge of unfinished downloads. The badge numbers live in
 * m_downloadCounts, one per folder in list order. They are rebuilt from the download service's
 * downloading videos by matching folder names, and read back by row. While the screen is shown, a
 * repeating timer refreshes them, and it is stopped before the screen leaves. A tap pushes a
 * YCCacheListViewController. The detail button raises an action sheet, and m_tempSelectedFolder
 * carries the chosen folder to the sheet's answer and on into the rename alert. New and changed
 * names are checked against existing folders before the service is asked to act.
 */
#include "ui/library/YCFoldersViewController.h"

#include "cache/KNVideo.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataCacheService.h"
#include "core/Localized.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"
#include "ui/library/YCLibraryCellStyle.h"
#include "ui/library/YCCacheListViewController.h"
#include "ui/library/YCFolderCollectionViewCell.h"
#include "ui/library/YCFolderTableViewCell.h"
#include "ui/library/YCLibraryPlayback.h"

namespace kinora {

using namespace platform::ui;

namespace {

// "%@" in a format replaced by a text.
std::string formatted(const std::string& format, const std::string& value)
{
    // Only the first "%@" is replaced, and a format without one comes back unchanged; e.g. ("%@
    // Videos", "3") gives "3 Videos".
    std::string text = format;
    if (const auto at = text.find("%@"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

} // namespace

YCFoldersViewController::YCFoldersViewController()
{
    // This screen shows only the edit button, with no search bar, edit bar or clear button.
    setOutlets({ .searchBar = false, .editBar = false, .clearButton = false, .editButton = true });
}

std::shared_ptr<YCCoreDataFolderService> YCFoldersViewController::folderService() const
{
    return StoreServices::shared().folder;
}

std::shared_ptr<YCVideoDownloadService> YCFoldersViewController::downloadService() const
{
    return YCVideoDownloadService::sharedService();
}

std::shared_ptr<YCCoreDataService> YCFoldersViewController::CDService() const
{
    // The folder service is handed to the base list controller as its Core Data service.
    return folderService();
}

std::shared_ptr<TableViewCell> YCFoldersViewController::makeTableCell() const
{
    // Table cells carry kCellIdentifier, the same string cellIdentifer() returns.
    return std::make_shared<YCFolderTableViewCell>(kCellIdentifier);
}

std::shared_ptr<CollectionViewCell> YCFoldersViewController::makeGridCell() const
{
    return std::make_shared<YCFolderCollectionViewCell>();
}

std::shared_ptr<KNFolder> YCFoldersViewController::folderAtIndexPath(const IndexPath& path, const YZListViewProtocol& list) const
{
    // Gives null when the object at the path is not a KNFolder, and every caller here returns
    // early on that.
    return std::dynamic_pointer_cast<KNFolder>(objectAtIndexPath(path, list));
}

void YCFoldersViewController::viewDidLoad()
{
    YCCoreDataListViewController::viewDidLoad();
    // Fills m_downloadCounts once here; until then badgeValueAtIndexPath returns 0 for every row.
    updateDownloadCounts();
    setTitle(localized("Folders"));
    // The button, observer and timer closures hold the controller weakly, so once it is gone they
    // do nothing instead of keeping it alive; shared_from_this requires the controller to be owned
    // by a shared_ptr by now.
    std::weak_ptr<YCFoldersViewController> weak = std::static_pointer_cast<YCFoldersViewController>(shared_from_this());
    m_addButton = std::make_shared<BarButtonItem>(BarButtonSystemItem::Add, [weak](BarButtonItem&) {
        if (auto self = weak.lock())
            self->didTapOnAdd();
    });
    m_addButton->setAccessibilityIdentifier("AddFolderButton");
    // In default editing the add button stays out of the navigation bar, though it is still built
    // and reachable through addButton().
    if (!defaultEditing())
        navigationItem()->setLeftBarButtonItem(m_addButton);
    // A folder's number of videos and first thumbnail change with its videos, which the
    // folders' own list does not report.
    const auto cache = StoreServices::shared().cache;
    // Only notifications whose sender is the cache service are received; the filter compares
    // against that object cast to YCCoreDataService.
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        KNCoreDataVideoDidChangeContentNotification,
        [weak](const platform::Notification&) {
            if (auto self = weak.lock())
                self->reconfigureVisibleCells();
        },
        static_cast<const YCCoreDataService*>(cache.get())));
}

void YCFoldersViewController::viewWillAppear(bool animated)
{
    YCCoreDataListViewController::viewWillAppear(animated);
    // Visible cells are configured again each time the screen appears, because their counts and
    // thumbnails may have changed while it was hidden.
    reconfigureVisibleCells();
}

void YCFoldersViewController::viewDidAppear(bool animated)
{
    YCCoreDataListViewController::viewDidAppear(animated);
    // The badges are updated at once on appearing, then every kBadgeInterval (one second) by a
    // repeating timer on the main run loop.
    updateDownloadBadges();
    std::weak_ptr<YCFoldersViewController> weak = std::static_pointer_cast<YCFoldersViewController>(shared_from_this());
    m_timerToUpdateDownloadBadges = platform::Timer(platform::RunLoop::main(), kBadgeInterval, platform::Timer::Repeats::Yes, [weak] {
        if (auto self = weak.lock())
            self->updateDownloadBadges();
    });
}

void YCFoldersViewController::viewWillDisappear(bool animated)
{
    YCCoreDataListViewController::viewWillDisappear(animated);
    // This pairs with the timer's creation in viewDidAppear; each appearance assigns a new timer
    // to the same member.
    m_timerToUpdateDownloadBadges.invalidate();
}

void YCFoldersViewController::updateDownloadCounts()
{
    // One zero per folder, in the order objects() returns them, so index i is read back as row i.
    const auto folders = objects();
    m_downloadCounts.assign(folders.size(), 0);
    const auto downloads = downloadService();
    // Without a download service every badge reads 0.
    if (!downloads)
        return;
    // Each downloading video adds one to every folder whose name equals its folder's name, and
    // videos without a folder are skipped; e.g. three downloads in folder "A" and one with no
    // folder give A a count of 3.
    for (const auto& video : downloads->downloadingVideos()) {
        const auto folder = video->folder();
        if (!folder)
            continue;
        const std::string name = folder->name();
        for (std::size_t i = 0; i < folders.size(); ++i)
            if (std::static_pointer_cast<KNFolder>(folders[i])->name() == name)
                ++m_downloadCounts[i];
    }
}

int YCFoldersViewController::badgeValueAtIndexPath(const IndexPath& path) const
{
    // A negative row, or a row past the last recount, reads as 0; the section is not consulted.
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= m_downloadCounts.size())
        return 0;
    return m_downloadCounts[static_cast<std::size_t>(path.row)];
}

void YCFoldersViewController::updateDownloadBadges()
{
    // The counts are recomputed first, so the comparison below uses current numbers.
    updateDownloadCounts();
    auto* list = listView();
    if (!list)
        return;
    for (const auto& path : list->indexPathsForVisibleItems()) {
        // Cells that are not folder cells give null and are skipped.
        auto* cell = dynamic_cast<YCFolderCellProtocol*>(list->cellForItemAtIndexPath(path).get());
        // Negative counts are clamped to 0 before the conversion to unsigned.
        const auto value = static_cast<unsigned>(std::max(0, badgeValueAtIndexPath(path)));
        // Only badges whose value differs are set and relaid out, so a timer tick with no change
        // touches no cell.
        if (cell && cell->downloadBadge()->value() != value) {
            cell->downloadBadge()->setValue(value);
            list->cellForItemAtIndexPath(path)->setNeedsLayout();
        }
    }
}

void YCFoldersViewController::didChangeContent()
{
    // A change in the folder list recomputes the counts, because they are indexed by position and
    // positions may have moved.
    updateDownloadBadges();
}

void YCFoldersViewController::configureCell(View& cell, const IndexPath& path, YZListViewProtocol& list)
{
    // Both the cell and the object must be folder kinds; otherwise the cell is left as it was.
    auto* parts = dynamic_cast<YCFolderCellProtocol*>(&cell);
    auto folder = folderAtIndexPath(path, list);
    if (!parts || !folder)
        return;
    parts->nameLabel()->setText(folder->name());
    // The count goes into the localized format; e.g. a folder with 12 videos and a format of "%@
    // videos" shows "12 videos".
    parts->countLabel()->setText(formatted(localized("Number_%@_Videos"), std::to_string(folder->videoCount())));
    parts->downloadBadge()->setValue(static_cast<unsigned>(std::max(0, badgeValueAtIndexPath(path))));
    // The thumbnail path stays empty when the folder has no first video.
    std::string thumbnail;
    if (auto first = firstVideoOfFolder(*folder))
        thumbnail = first->thumbnailPathOrURL();
    // The cell's own shownThumbnailURL is passed as a mutable reference beside the wanted path,
    // together with the controller's shared image queue; the history list passes true for the flag
    // this passes as false.
    YCLibraryCellStyle::loadThumbnail(parts->folderImageView(), parts->shownThumbnailURL(), thumbnail, false, &imageLoadingQueue());
    // Relayout follows once the texts and the badge value are set.
    cell.setNeedsLayout();
}

std::shared_ptr<KNVideo> YCFoldersViewController::firstVideoOfFolder(const KNFolder& folder) const
{
    // The first of the folder's order (orderedVideosInFolder), fetched alone: a folder
    // may hold thousands of videos and its row is configured again at every change.
    auto service = folderService();
    // The folder is matched by name, as in the download counts, and a predicate that fails to
    // parse ends the lookup with null.
    auto filter = platform::Predicate::parse("folder.name == %@", { platform::Value(folder.name()) });
    if (!service || !filter)
        return nullptr;
    auto fetched = service->context()->executeFetchRequest(
        platform::FetchRequest("KNVideo", std::move(*filter), { { "folderOrder", platform::SortOrder::Ascending } }, 1));
    // A failed fetch and an empty folder both give null.
    if (!fetched || fetched->empty())
        return nullptr;
    return std::dynamic_pointer_cast<KNVideo>(fetched->front());
}

void YCFoldersViewController::selectItemAtIndexPath(const IndexPath& path, YZListViewProtocol& list, bool accessory)
{
    auto folder = folderAtIndexPath(path, list);
    if (!folder)
        return;
    // A plain tap opens the folder; only the detail button raises the action sheet.
    if (!accessory) {
        openFolder(folder);
        return;
    }
    // The folder is kept until the sheet answers, since the delegate callback receives only the
    // sheet and a button index.
    m_tempSelectedFolder = folder;
    auto sheet = std::make_shared<ActionSheet>("", std::static_pointer_cast<ActionSheetDelegate>(sharedSelf()), localized("Cancel"), "",
        std::vector<std::string> { localized("Play"), localized("Rename") });
    // The tag lets clickedButtonAtIndex tell this sheet apart from the base controller's sheets.
    sheet->setTag(kFolderActionSheetTag);
    showItemActionSheet(sheet, path, list);
}

void YCFoldersViewController::openFolder(const std::shared_ptr<KNFolder>& folder)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    std::shared_ptr<ViewController> screen;
    // The storyboard scene comes first, then KNScenes; if neither yields a
    // YCCacheListViewController a plain one is built, so a tap pushes a screen whenever there is a
    // navigation controller.
    if (auto board = storyboard(); board && board->hasScene(YCCacheListViewController::kStoryboardIdentifier))
        screen = board->instantiateViewControllerWithIdentifier(YCCacheListViewController::kStoryboardIdentifier);
    else
        screen = KNScenes::instantiateScene(YCCacheListViewController::kStoryboardIdentifier);
    auto videos = std::dynamic_pointer_cast<YCCacheListViewController>(screen);
    if (!videos)
        videos = std::make_shared<YCCacheListViewController>();
    videos->setFolder(folder);
    navigation->pushViewController(videos, true);
}

void YCFoldersViewController::clickedButtonAtIndex(ActionSheet& sheet, int buttonIndex)
{
    // Sheets without the folder tag go to the base controller.
    if (sheet.tag() != kFolderActionSheetTag) {
        YCCoreDataListViewController::clickedButtonAtIndex(sheet, buttonIndex);
        return;
    }
    // The kept folder is taken and cleared in one step, so Cancel and the other buttons leave
    // nothing behind.
    const auto folder = std::exchange(m_tempSelectedFolder, nullptr);
    if (!folder || buttonIndex == sheet.cancelButtonIndex())
        return;
    // The choices are told apart by their localized titles, the same strings the sheet was built
    // with.
    if (sheet.buttonTitleAtIndex(buttonIndex) == localized("Play"))
        playFolder(folder);
    else if (sheet.buttonTitleAtIndex(buttonIndex) == localized("Rename"))
        showRenameDialog(folder);
}

void YCFoldersViewController::playFolder(const std::shared_ptr<KNFolder>& folder)
{
    auto service = folderService();
    if (!service)
        return;
    // Plays the folder's videos in the service's order, starting at index 0; an empty folder plays
    // nothing.
    const auto videos = service->orderedVideosInFolder(*folder);
    if (videos.empty())
        return;
    YCLibraryPlayback::play(*this, KNVideo::playerVideosOfVideos(videos), 0);
}

void YCFoldersViewController::showRenameDialog(const std::shared_ptr<KNFolder>& folder)
{
    auto service = folderService();
    if (!service)
        return;
    // The default folder cannot be renamed; an alert explains instead.
    if (folder == service->defaultFolder()) {
        showAlert("Rename", localized("Rename_Default_Folder_Detail"));
        return;
    }
    // Kept for the alert's answer, which finds it through the kRenameFolderAlertTag tag.
    m_tempSelectedFolder = folder;
    auto alert = std::make_shared<AlertView>(localized("Rename"), "", std::static_pointer_cast<AlertViewDelegate>(sharedSelf()), localized("Cancel"),
        std::vector<std::string> { localized("OK") });
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    // The field starts with the current name, so pressing OK without an edit passes the exists
    // check below, because the name is unchanged.
    alert->textFieldAtIndex(0)->setText(folder->name());
    alert->setTag(kRenameFolderAlertTag);
    alert->show();
}

void YCFoldersViewController::didTapOnAdd()
{
    auto alert = std::make_shared<AlertView>(localized("New Folder"), "", std::static_pointer_cast<AlertViewDelegate>(sharedSelf()), localized("Cancel"),
        std::vector<std::string> { localized("Save") });
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    alert->textFieldAtIndex(0)->setPlaceholder(localized("Title"));
    alert->setTag(kNewFolderAlertTag);
    alert->show();
}

void YCFoldersViewController::clickedButtonAtIndex(AlertView& alert, int buttonIndex)
{
    if (buttonIndex == alert.cancelButtonIndex())
        return;
    const auto field = alert.textFieldAtIndex(0);
    // A missing text field reads as an empty name, which both branches refuse.
    const std::string text = field ? field->text() : std::string();
    if (alert.tag() == kNewFolderAlertTag) {
        createFolderNamed(text);
    } else if (alert.tag() == kRenameFolderAlertTag) {
        const auto folder = std::exchange(m_tempSelectedFolder, nullptr);
        auto service = folderService();
        if (!folder || !service || text.empty())
            return;
        // Folders are found by name (the videos' screen, the move targets, the cache
        // destination), so a name in use is refused as when creating a folder.
        if (text != folder->name() && service->folderExists(text)) {
            showAlert("Folder_Exists_Title", localized("Folder_Exists_Message"));
            return;
        }
        // A failure from the service is shown with the error's own description; a success shows
        // nothing here.
        if (auto renamed = service->renameFolder(folder, text); !renamed)
            showAlert("Rename", renamed.error().localizedDescription());
    }
}

void YCFoldersViewController::createFolderNamed(const std::string& name)
{
    auto service = folderService();
    if (!service)
        return;
    // The checks run in this order: empty name, a folder already under that name, then the
    // service's own name rules. Each failure shows its alert and stops.
    if (name.empty()) {
        showAlert("Error_Name_Empty", "");
        return;
    }
    if (service->folderExists(name)) {
        showAlert("Folder_Exists_Title", localized("Folder_Exists_Message"));
        return;
    }
    if (auto checked = YCCoreDataFolderService::checkFolderName(name); !checked) {
        showAlert("New Folder", checked.error().localizedDescription());
        return;
    }
    // A failed create returns without an alert.
    if (!service->creatFolderNamed(name))
        return;
    auto* list = listView();
    if (!list)
        return;
    // After the reload the list scrolls to the last item of section 0, e.g. to row 4 when there
    // are 5 items; an empty list stops here.
    list->reloadData();
    const int last = list->numberOfItemsInSection(0) - 1;
    if (last < 0)
        return;
    // The table is used when present, else the grid.
    if (auto table = tableView())
        table->scrollToRowAtIndexPath({ 0, last }, TableViewScrollPosition::Bottom, true);
    else if (auto grid = collectionView())
        grid->scrollToItemAtIndexPath({ 0, last }, true);
}

void YCFoldersViewController::showAlert(const std::string& titleKey, const std::string& message)
{
    // An empty title key gives an untitled alert, while other keys are localized; the message is
    // shown as passed. No delegate is set, so the OK button only closes it.
    auto alert = std::make_shared<AlertView>(titleKey.empty() ? std::string() : localized(titleKey), message, std::weak_ptr<AlertViewDelegate>(), localized("OK"));
    alert->show();
}

} // namespace kinora
