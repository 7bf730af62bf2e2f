/*
 * Runs the folder screen of a playlist import. It keeps a map from folder name to the videos
 * chosen in that folder, seeded from the playlist's current items. Opening a folder pushes the
 * video picker with that folder's choices, and the picker hands the new choice back through
 * didFinishSelection. Done writes the concatenated choices into the playlist and dismisses the
 * screen. Cancel only dismisses it.
 */
#include "ui/library/YCLPSelectionFoldersViewController.h"

#include "cache/KNPBVideo.h"
#include "core/Localized.h"
#include "platform/ui/NavigationController.h"
#include "ui/chrome/KNScenes.h"
#include "ui/library/YCLPSelectionVideosViewController.h"

namespace kinora {

using namespace platform::ui;

YCLPSelectionFoldersViewController::YCLPSelectionFoldersViewController()
{
    // Hides the search bar, edit bar, clear button and edit button, and shows the folders as a
    // table.
    setOutlets({ .searchBar = false, .editBar = false, .clearButton = false, .editButton = false });
    setListKind(ListKind::Table);
}

void YCLPSelectionFoldersViewController::viewDidLoad()
{
    YCFoldersViewController::viewDidLoad();
    setTitle(localized("Import_Videos"));
    // The buttons' closures hold only a weak pointer, so they do not keep the controller alive; a
    // tap after it is gone does nothing.
    std::weak_ptr<YCLPSelectionFoldersViewController> weak = std::static_pointer_cast<YCLPSelectionFoldersViewController>(shared_from_this());
    auto cancel = std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, [weak](BarButtonItem&) {
        if (auto self = weak.lock())
            self->tapOnCancel();
    });
    cancel->setAccessibilityIdentifier("ImportCancelButton");
    auto done = std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [weak](BarButtonItem&) {
        if (auto self = weak.lock())
            self->tapOnDone();
    });
    done->setAccessibilityIdentifier("ImportDoneButton");
    navigationItem()->setLeftBarButtonItem(cancel);
    navigationItem()->setRightBarButtonItem(done);
    // The map is built before the reload, so the first badges already show the counts.
    constructPlaylistVideosList();
    if (auto* list = listView())
        list->reloadData();
}

void YCLPSelectionFoldersViewController::constructPlaylistVideosList()
{
    m_playlistVideosDict.clear();
    if (auto folders = folderService())
        for (const auto& name : folders->folderNameList())
            m_playlistVideosDict[name];
    auto items = playlistVideosCoreDataService();
    if (!items)
        return;
    for (const auto& item : items->items()) {
        auto video = item->video();
        auto folder = video ? video->folder() : nullptr;
        // Videos without a folder are left out; a folder missing from the name list still gets a
        // key, but save skips it.
        if (folder)
            m_playlistVideosDict[folder->name()].push_back(video);
    }
}

int YCLPSelectionFoldersViewController::badgeValueAtIndexPath(const IndexPath& path) const
{
    // The badge is the number of videos chosen in that folder; it is 0 without a list view, a
    // folder or an entry in the map.
    auto folder = listView() ? folderAtIndexPath(path, *listView()) : nullptr;
    if (!folder)
        return 0;
    const auto it = m_playlistVideosDict.find(folder->name());
    return it == m_playlistVideosDict.end() ? 0 : static_cast<int>(it->second.size());
}

void YCLPSelectionFoldersViewController::openFolder(const std::shared_ptr<KNFolder>& folder)
{
    auto navigation = navigationController();
    if (!navigation || !folder)
        return;
    auto picker = std::dynamic_pointer_cast<YCLPSelectionVideosViewController>(
        KNScenes::commonStoryboardPhone()->instantiateViewControllerWithIdentifier(YCLPSelectionVideosViewController::kStoryboardIdentifier));
    // If the storyboard yields something other than the picker, a plain picker is made instead.
    if (!picker)
        picker = std::make_shared<YCLPSelectionVideosViewController>();
    picker->setFolder(folder);
    // The picker gets its own copy of this folder's choices, and it reports them back when it
    // closes.
    picker->setSelectedVideos(m_playlistVideosDict[folder->name()]);
    picker->setDelegate(std::static_pointer_cast<YCLPSelectionFoldersViewController>(shared_from_this()));
    navigation->pushViewController(picker, true);
}

void YCLPSelectionFoldersViewController::didFinishSelection(const std::vector<std::shared_ptr<KNVideo>>& videos, const std::string& folderName)
{
    // The picker's choice replaces the folder's list outright; the reload refreshes its badge.
    m_playlistVideosDict[folderName] = videos;
    if (auto* list = listView())
        list->reloadData();
}

void YCLPSelectionFoldersViewController::save()
{
    auto items = playlistVideosCoreDataService();
    auto folders = folderService();
    // Nothing is written without both services and a playlist.
    if (!items || !folders || !items->playlist())
        return;
    std::vector<std::shared_ptr<KNVideo>> videos;
    // Lists are joined in the folders' order: folders A and B holding [v1] and [v2, v3] give [v1,
    // v2, v3].
    for (const auto& name : folders->folderNameList()) {
        const auto it = m_playlistVideosDict.find(name);
        if (it != m_playlistVideosDict.end())
            videos.insert(videos.end(), it->second.begin(), it->second.end());
    }
    items->setVideos(videos, items->playlist());
}

void YCLPSelectionFoldersViewController::tapOnDone()
{
    // Saving comes first, then the same dismissal as Cancel.
    save();
    tapOnCancel();
}

void YCLPSelectionFoldersViewController::tapOnCancel()
{
    auto navigation = navigationController();
    // The whole import is dismissed from whoever presented its navigation controller, or this
    // screen's own presenter when it has none; the map goes away with the controller.
    auto presenter = navigation ? navigation->presentingViewController() : presentingViewController();
    if (presenter)
        presenter->dismissViewControllerAnimated(true);
}

} // namespace kinora
