/*
 * Lists the cached videos of one folder, as a table or a grid, on top of the store-backed list
 * base class. It supplies the fetch's filter and sort and the cell types, and it fills each cell
 * according to the video's state. While the view is on screen, a repeating timer refreshes the
 * progress of visible downloading rows. The detail button's action sheet and the rename alert hand
 * their video to their handlers through m_tempSelectedVideo. Folder-store notifications keep the
 * title and filter in step with a rename, and they close the view when the folder is deleted.
 */
#include "ui/library/YCCacheListViewController.h"

#include "cache/CoreDataChange.h"
#include "cache/KNVideoState.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCCoreDataFolderService.h"
#include "core/Localized.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "service/YCStringUtil.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"
#include "ui/library/YCLibraryCellStyle.h"
#include "ui/library/YCCacheCellProtocol.h"
#include "ui/library/YCCacheCollectionViewCell.h"
#include "ui/library/YCCacheListViewCell.h"
#include "ui/library/YCLibraryPlayback.h"

namespace kinora {

using namespace platform::ui;

YCCacheListViewController::YCCacheListViewController()
{
    // Moving is enabled here, but moveObject still checks canMoveItems before reordering.
    setOutlets({ .searchBar = true, .editBar = true, .clearButton = true, .editButton = true });
    setMovable(true);
}

void YCCacheListViewController::setFolder(std::shared_ptr<KNFolder> folder)
{
    m_folder = std::move(folder);
    // The name is kept because the filter and title are built from it, and folderDidChange
    // compares against it to spot a rename. A null folder leaves it empty.
    m_folderName = m_folder ? m_folder->name() : std::string();
}

std::shared_ptr<YCVideoDownloadService> YCCacheListViewController::downloadService() const
{
    return YCVideoDownloadService::sharedService();
}

std::shared_ptr<YCCoreDataService> YCCacheListViewController::CDService() const
{
    return StoreServices::shared().cache;
}

bool YCCacheListViewController::isDefaultFolder() const
{
    const auto folders = StoreServices::shared().folder;
    // A null folder, or the folder store's default folder, counts as default. With no folder
    // store, only a null folder counts.
    return !m_folder || (folders && folders->defaultFolder() == m_folder);
}

std::optional<std::vector<platform::SortDescriptor>> YCCacheListViewController::sortDescriptors() const
{
    // The default folder lists the most recently modified videos first. Any other folder keeps its
    // own stored order, which moveObject updates.
    if (isDefaultFolder())
        return std::vector<platform::SortDescriptor> { { "lastModified", platform::SortOrder::Descending } };
    return std::vector<platform::SortDescriptor> { { "folderOrder", platform::SortOrder::Ascending } };
}

std::optional<platform::Predicate> YCCacheListViewController::predicate() const
{
    // Filters by folder name rather than by identity, so a rename has to be fed back through
    // folderDidChange. If parsing fails, no predicate is returned.
    auto parsed = platform::Predicate::parse("folder.name == %@", { platform::Value(m_folderName) });
    if (!parsed)
        return std::nullopt;
    return std::move(*parsed);
}

std::shared_ptr<TableViewCell> YCCacheListViewController::makeTableCell() const
{
    return std::make_shared<YCCacheListViewCell>(kCellIdentifier);
}

std::shared_ptr<CollectionViewCell> YCCacheListViewController::makeGridCell() const
{
    return std::make_shared<YCCacheCollectionViewCell>();
}

std::vector<std::shared_ptr<KNVideo>> YCCacheListViewController::videosOf(const std::vector<ObjectPointer>& objects) const
{
    std::vector<std::shared_ptr<KNVideo>> videos;
    // Objects that are not videos are dropped, so the result can be shorter than the input.
    videos.reserve(objects.size());
    for (const auto& object : objects)
        if (auto video = std::dynamic_pointer_cast<KNVideo>(object))
            videos.push_back(std::move(video));
    return videos;
}

void YCCacheListViewController::viewDidLoad()
{
    YCCoreDataListViewController::viewDidLoad();
    setTitle(m_folderName);
    const auto folders = StoreServices::shared().folder;
    if (!folders)
        return;
    // The handler captures a weak pointer so the notification center does not keep the controller
    // alive. The sender limits delivery to notifications posted by the folder store, and only
    // changes whose object is this folder go on to folderDidChange.
    std::weak_ptr<YCCacheListViewController> weak = std::static_pointer_cast<YCCacheListViewController>(shared_from_this());
    auto onFolderChange = [weak](const platform::Notification& notification) {
        auto self = weak.lock();
        const auto change = CoreDataChange::of(notification);
        if (self && change && self->m_folder && change->object.get() == self->m_folder.get())
            self->folderDidChange();
    };
    auto& center = platform::NotificationCenter::defaultCenter();
    const void* sender = static_cast<const YCCoreDataService*>(folders.get());
    m_observers.push_back(center.addObserver(KNCoreDataVideoUpdatedNotification, onFolderChange, sender));
    m_observers.push_back(center.addObserver(KNCoreDataVideoDeletedNotification, onFolderChange, sender));
}

void YCCacheListViewController::folderDidChange()
{
    if (!m_folder)
        return;
    if (m_folder->isDeleted()) {
        // Its videos went with it; nothing is left to show here.
        std::weak_ptr<YCCacheListViewController> weak = std::static_pointer_cast<YCCacheListViewController>(shared_from_this());
        // The pop waits for the next run-loop turn instead of happening inside the notification.
        // It happens only if this controller is still on top, so a screen pushed above it is left
        // alone.
        platform::RunLoop::main().post([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto navigation = self->navigationController(); navigation && navigation->topViewController() == self)
                navigation->popViewControllerAnimated(true);
        });
        return;
    }
    const std::string name = m_folder->name();
    // An update that keeps the same name changes nothing here.
    if (name == m_folderName)
        return;
    m_folderName = name;
    setTitle(name);
    // The live list filters by the folder's name. Taking in the new name now keeps its
    // videos listed when the list hears of the rename after this; the list is made again
    // on the next turn in case it heard of it before.
    if (auto results = resultsController())
        results->fetchRequest().predicate = predicate();
    std::weak_ptr<YCCacheListViewController> weak = std::static_pointer_cast<YCCacheListViewController>(shared_from_this());
    // The capture is weak so that a controller closed before the next turn is not refetched.
    platform::RunLoop::main().post([weak] {
        if (auto self = weak.lock())
            self->refetch();
    });
}

void YCCacheListViewController::viewDidAppear(bool animated)
{
    YCCoreDataListViewController::viewDidAppear(animated);
    // Refreshes once right away so progress is current on appearance, not one interval later.
    onTimerFired();
    std::weak_ptr<YCCacheListViewController> weak = std::static_pointer_cast<YCCacheListViewController>(shared_from_this());
    m_timer = platform::Timer(platform::RunLoop::main(), kProgressInterval, platform::Timer::Repeats::Yes, [weak] {
        if (auto self = weak.lock())
            self->onTimerFired();
    });
}

void YCCacheListViewController::viewWillDisappear(bool animated)
{
    YCCoreDataListViewController::viewWillDisappear(animated);
    // Pairs with the timer started in viewDidAppear, so no refreshes run while the view is hidden.
    m_timer.invalidate();
}

void YCCacheListViewController::onTimerFired()
{
    // Visits the main list and the search results table, skipping either when it is null. The
    // search table is visited only while a search is active.
    for (YZListViewProtocol* list : { listView(), static_cast<YZListViewProtocol*>(searchResultsTableView().get()) }) {
        if (!list || (list != listView() && !searching()))
            continue;
        for (const auto& path : list->indexPathsForVisibleItems())
            updateDownloadProgressAtIndexPath(path, *list);
    }
}

void YCCacheListViewController::updateDownloadProgressAtIndexPath(const IndexPath& path, YZListViewProtocol& list)
{
    auto video = std::dynamic_pointer_cast<KNVideo>(objectAtIndexPath(path, list));
    // Cells that are not cached-video cells, and videos in any state but downloading, are left
    // untouched. Those only change through configureCell.
    auto* parts = dynamic_cast<YCCacheCellProtocol*>(list.cellForItemAtIndexPath(path).get());
    if (video && parts && video->state() == KNVideoState::Downloading)
        showProgress(*parts, *video, ProgressText::Bytes);
}

void YCCacheListViewController::showProgress(YCCacheCellProtocol& parts, const KNVideo& video, ProgressText text)
{
    // Sampled from memory: the download writes its byte count there, not to the store.
    const std::int64_t written = video.bytesWrtten();
    const std::int64_t size = video.size();
    // The fraction is the written bytes over the size, clamped to 0..1, and a size of zero or less
    // gives 0. For example, 30 of 120 MB gives 0.25, and 130 of 120 gives 1.
    const double fraction = size > 0 ? std::clamp(static_cast<double>(written) / static_cast<double>(size), 0.0, 1.0) : 0.0;
    // Only what changed is drawn again.
    if (parts.progressBar()->progress() != fraction)
        parts.progressBar()->setProgress(fraction);
    // Only the downloading path asks for byte text, shown as written/total. Other states keep the
    // label text that configureCell set.
    if (text == ProgressText::Bytes)
        parts.progressLabel()->setText(YCStringUtil::fileSize(written) + "/" + YCStringUtil::fileSize(size));
}

void YCCacheListViewController::configureCell(View& cell, const IndexPath& path, YZListViewProtocol& list)
{
    auto* parts = dynamic_cast<YCCacheCellProtocol*>(&cell);
    auto video = std::dynamic_pointer_cast<KNVideo>(objectAtIndexPath(path, list));
    if (!parts || !video)
        return;
    parts->titleLabel()->setText(video->title());
    parts->authorLabel()->setText(video->author());
    parts->durationLabel()->setText(YCStringUtil::formatDurationWithNumber(static_cast<double>(video->duration())));
    const auto state = video->state();
    const bool finished = state == KNVideoState::Finished;
    const bool failed = state == KNVideoState::Failed;
    // Finished shows only the size, and failed shows the failure label and the bar. Queued,
    // downloading, paused and any other state show the bar and the progress label, and hide both
    // the size and the failure labels.
    parts->sizeLabel()->setHidden(!finished);
    parts->failureLabel()->setHidden(!failed);
    parts->progressBar()->setHidden(finished);
    parts->progressLabel()->setHidden(finished || failed);
    switch (state) {
    case KNVideoState::Queued:
        parts->progressLabel()->setText(localized("Queued"));
        showProgress(*parts, *video, ProgressText::Unchanged);
        break;
    case KNVideoState::Downloading:
        showProgress(*parts, *video, ProgressText::Bytes);
        break;
    case KNVideoState::Finished:
        // The quality appears in brackets after the size, falling back to 360p when the video has
        // none.
        parts->sizeLabel()->setText(YCStringUtil::fileSize(video->size()) + " (" + video->quality().value_or("360p") + ")");
        break;
    case KNVideoState::Paused:
        parts->progressLabel()->setText(localized("Paused"));
        showProgress(*parts, *video, ProgressText::Unchanged);
        break;
    case KNVideoState::Failed:
        // The bar keeps the fraction the download had reached, beside the failure text.
        showProgress(*parts, *video, ProgressText::Unchanged);
        break;
    default:
        break;
    }
    YCLibraryCellStyle::loadThumbnail(parts->thumbnailView(), parts->shownThumbnailURL(), video->thumbnailPathOrURL(), false, &imageLoadingQueue());
    // Only table rows get a reorder control, and only while moving is allowed.
    if (auto* row = dynamic_cast<TableViewCell*>(&cell))
        row->setShowsReorderControl(canMoveItems());
    cell.setNeedsLayout();
}

void YCCacheListViewController::selectItemAtIndexPath(const IndexPath& path, YZListViewProtocol& list, bool accessory)
{
    auto video = std::dynamic_pointer_cast<KNVideo>(objectAtIndexPath(path, list));
    if (!video)
        return;
    // The video is held in m_tempSelectedVideo until the sheet's choice reaches
    // clickedButtonAtIndex, which clears it.
    if (accessory) {
        m_tempSelectedVideo = video;
        auto sheet = std::make_shared<ActionSheet>("", std::static_pointer_cast<ActionSheetDelegate>(sharedSelf()), localized("Cancel"), "",
            std::vector<std::string> { localized("Open"), localized("Rename"), localized("YouTube Page") });
        sheet->setTag(kVideoActionSheetTag);
        showItemActionSheet(sheet, path, list);
        return;
    }
    auto downloads = downloadService();
    // A plain tap toggles the download: queued or downloading pauses, failed or paused resumes,
    // and finished plays. With no download service, the tap only deselects the row.
    switch (video->state()) {
    case KNVideoState::Queued:
    case KNVideoState::Downloading:
        if (downloads)
            downloads->pauseCache(video);
        break;
    case KNVideoState::Failed:
    case KNVideoState::Paused:
        if (downloads)
            downloads->resumeCache(video);
        break;
    case KNVideoState::Finished:
        playVideosOfList(video, list);
        // Returns before the deselect below, so the row stays selected when playback starts.
        return;
    default:
        break;
    }
    list.selectItemAtIndexPath(std::nullopt, true, TableViewScrollPosition::None);
}

void YCCacheListViewController::playVideosOfList(const std::shared_ptr<KNVideo>& tapped, YZListViewProtocol& list)
{
    const auto videos = videosOf(objectsInListView(list));
    // The queue keeps the finished videos: the tapped one's place among them is the start.
    int start = 0;
    // Counts the finished videos that come before the tapped one. For example, the rows finished,
    // downloading, finished, tapped give start 2. If the tapped video is not found, start is the
    // count of all finished videos.
    for (const auto& video : videos) {
        if (video == tapped)
            break;
        if (video->state() == KNVideoState::Finished)
            ++start;
    }
    YCLibraryPlayback::play(*this, KNVideo::playerVideosOfVideos(videos), start);
}

void YCCacheListViewController::clickedButtonAtIndex(ActionSheet& sheet, int buttonIndex)
{
    // The index is checked against a freshly built list of names, and the move happens only if the
    // button's title matches the name at that index. Otherwise, or on cancel, nothing moves.
    if (sheet.tag() == kMoveActionSheetTag) {
        const auto names = folderNameList();
        if (buttonIndex >= 0 && buttonIndex != sheet.cancelButtonIndex() && static_cast<std::size_t>(buttonIndex) < names.size()
            && sheet.buttonTitleAtIndex(buttonIndex) == names[static_cast<std::size_t>(buttonIndex)])
            moveSelectedVideosToFolderNamed(names[static_cast<std::size_t>(buttonIndex)]);
        return;
    }
    // Sheets without this controller's tags go to the base class.
    if (sheet.tag() != kVideoActionSheetTag) {
        YCCoreDataListViewController::clickedButtonAtIndex(sheet, buttonIndex);
        return;
    }
    // Taken and cleared first, so any outcome, cancel included, releases the held video.
    const auto video = std::exchange(m_tempSelectedVideo, nullptr);
    if (!video || buttonIndex == sheet.cancelButtonIndex())
        return;
    const std::string choice = sheet.buttonTitleAtIndex(buttonIndex);
    // Choices are matched by localized title, so these strings must match the ones the sheet was
    // built with in selectItemAtIndexPath.
    if (choice == localized("Open"))
        YCLibraryPlayback::play(*this, KNVideo::playerVideosOfVideos({ video }), 0);
    else if (choice == localized("Rename"))
        showRenameDialog(video);
    else if (choice == localized("YouTube Page"))
        openOnlinePage(video);
}

void YCCacheListViewController::didDismissWithButtonIndex(ActionSheet& sheet, int buttonIndex)
{
    // Drops the held move sheet once it closes, so the next tap on the move button builds a new
    // one.
    if (&sheet == m_moveActionSheet.get())
        m_moveActionSheet.reset();
    YCCoreDataListViewController::didDismissWithButtonIndex(sheet, buttonIndex);
}

void YCCacheListViewController::showRenameDialog(const std::shared_ptr<KNVideo>& video)
{
    // The video waits here until the alert's button handler takes it.
    m_tempSelectedVideo = video;
    auto alert = std::make_shared<AlertView>(localized("Rename"), "", std::static_pointer_cast<AlertViewDelegate>(sharedSelf()), localized("Cancel"),
        std::vector<std::string> { localized("OK") });
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    // The text field starts out holding the current title.
    alert->textFieldAtIndex(0)->setText(video->title());
    alert->setTag(kRenameVideoAlertTag);
    alert->show();
}

void YCCacheListViewController::clickedButtonAtIndex(AlertView& alert, int buttonIndex)
{
    // Alerts with other tags are ignored here rather than passed to the base class.
    if (alert.tag() != kRenameVideoAlertTag)
        return;
    const auto video = std::exchange(m_tempSelectedVideo, nullptr);
    if (buttonIndex == alert.cancelButtonIndex() || !video)
        return;
    const auto field = alert.textFieldAtIndex(0);
    const std::string text = field ? field->text() : std::string();
    // An empty name leaves the title unchanged.
    if (text.empty())
        return;
    if (auto cache = StoreServices::shared().cache)
        cache->renameVideo(video, text);
}

void YCCacheListViewController::openOnlinePage(const std::shared_ptr<KNVideo>& video)
{
    // Pushes the video's online detail screen, built from its ID, onto the current navigation
    // stack. Nothing happens when there is no navigation controller.
    if (auto navigation = navigationController())
        navigation->pushViewController(YCViewControllerFactory::newVideoDetailViewController({ .videoID = video->videoID() }), true);
}

std::vector<std::string> YCCacheListViewController::folderNameList() const
{
    std::vector<std::string> names;
    if (const auto folders = StoreServices::shared().folder)
        for (auto& name : folders->folderNameList())
            if (name != m_folderName)
                names.push_back(std::move(name));
    return names;
}

void YCCacheListViewController::didTapOnMoveOnEditBar()
{
    // A second tap on Move while the sheet is showing closes it as if cancelled.
    if (m_moveActionSheet && m_moveActionSheet->visible()) {
        m_moveActionSheet->dismissWithClickedButtonIndex(m_moveActionSheet->cancelButtonIndex(), true);
        m_moveActionSheet.reset();
        return;
    }
    if (!moveButtonEnabled())
        return;
    m_moveActionSheet = std::make_shared<ActionSheet>(localized("Move to"), std::static_pointer_cast<ActionSheetDelegate>(sharedSelf()), localized("Cancel"), "",
        folderNameList());
    m_moveActionSheet->setTag(kMoveActionSheetTag);
    m_moveActionSheet->showFromBarButtonItem(editBarMoveButton(), true);
}

void YCCacheListViewController::moveSelectedVideosToFolderNamed(const std::string& name)
{
    const auto folders = StoreServices::shared().folder;
    const auto selected = videosOf(selectedObjects());
    if (!folders || selected.empty())
        return;
    // Both the source and the target folder names are passed to the folder store.
    folders->addVideos(selected, m_folderName, name);
}

void YCCacheListViewController::deleteSelectedItems()
{
    const auto folders = StoreServices::shared().folder;
    const auto selected = videosOf(selectedObjects());
    // Deletes the selected videos through the folder store, passing this folder, which may be
    // null.
    if (folders && !selected.empty())
        folders->deleteVideos(selected, m_folder);
}

void YCCacheListViewController::moveObject(const ObjectPointer& object, const IndexPath&, const IndexPath& to)
{
    const auto folders = StoreServices::shared().folder;
    auto video = std::dynamic_pointer_cast<KNVideo>(object);
    // to.row is the destination row, passed with the current list of videos. Reorders are ignored
    // while moving is not allowed.
    if (folders && video && canMoveItems())
        folders->moveVideo(video, to.row, videosOf(objects()));
}

void YCCacheListViewController::toggleOnEditButton()
{
    if (!collectionView()) {
        YCCoreDataListViewController::toggleOnEditButton();
        return;
    }
    // A grid does not edit: the phone's table of the same folder does, in a sheet.
    auto scene = KNScenes::commonStoryboardPhone()->instantiateViewControllerWithIdentifier(kStoryboardIdentifier);
    auto editor = std::dynamic_pointer_cast<YCCacheListViewController>(scene);
    if (!editor)
        return;
    // The editor is a new table controller for the same folder, opened already in editing mode.
    editor->setListKind(ListKind::Table);
    editor->setFolder(m_folder);
    editor->setDefaultEditing(true);
    std::weak_ptr<YCCacheListViewController> weakEditor = editor;
    // The capture is weak because the editor's own navigation item holds this button and its
    // handler.
    editor->navigationItem()->setLeftBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [weakEditor](BarButtonItem&) {
        if (auto self = weakEditor.lock())
            self->didTapOnDoneInModalView();
    }));
    auto navigation = std::make_shared<YCNavigationController>(editor);
    navigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presentViewController(navigation, true);
}

void YCCacheListViewController::didTapOnDoneInModalView()
{
    // Dismisses from whichever controller presented the sheet: directly if this controller was
    // presented, otherwise through its navigation controller's presenter.
    if (auto presenter = presentingViewController())
        presenter->dismissViewControllerAnimated(true);
    else if (auto navigation = navigationController(); navigation && navigation->presentingViewController())
        navigation->presentingViewController()->dismissViewControllerAnimated(true);
}

} // namespace kinora
