#pragma once

#include "cache/YCCoreDataPBVideoService.h"
#include "ui/library/YCFoldersViewController.h"
#include "ui/library/YCLPSelectionDelegate.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kinora {

// The first screen of a playlist's import: the download folders, each badged with the
// number of its videos chosen so far. A folder opens the video picker; Done replaces the
// playlist's items with the chosen videos, folder by folder in the folders' order;
// Cancel forgets every choice.
class YCLPSelectionFoldersViewController : public YCFoldersViewController, public YCLPSelectionDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "YCLPSelectionFoldersViewController";

    YCLPSelectionFoldersViewController();

    std::shared_ptr<YCCoreDataPBVideoService> playlistVideosCoreDataService() const { return m_playlistVideosCoreDataService.lock(); }
    void setPlaylistVideosCoreDataService(std::weak_ptr<YCCoreDataPBVideoService> service) { m_playlistVideosCoreDataService = std::move(service); }
    const std::map<std::string, std::vector<std::shared_ptr<KNVideo>>>& playlistVideosDict() const { return m_playlistVideosDict; }

    // An empty list per folder, then the playlist's videos, each in its folder's list.
    void constructPlaylistVideosList();
    // The chosen videos of every folder, in the folders' order, become the playlist.
    void save();
    void tapOnDone();
    void tapOnCancel();
    void didFinishSelection(const std::vector<std::shared_ptr<KNVideo>>& videos, const std::string& folderName) override;

    bool canDeleteItems() const override { return false; }
    void updateDownloadBadges() override {}
    int badgeValueAtIndexPath(const IndexPath&) const override;
    void openFolder(const std::shared_ptr<KNFolder>&) override;
    void viewDidLoad() override;

private:
    std::weak_ptr<YCCoreDataPBVideoService> m_playlistVideosCoreDataService;
    std::map<std::string, std::vector<std::shared_ptr<KNVideo>>> m_playlistVideosDict;
};

} // namespace kinora
