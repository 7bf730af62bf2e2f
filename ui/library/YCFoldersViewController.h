#pragma once

#include "cache/KNFolder.h"
#include "cache/KNVideo.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCVideoDownloadService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "ui/library/YCCoreDataListViewController.h"

#include <memory>
#include <vector>

namespace kinora {

// The folders of the downloads: each shows its first video's thumbnail, its number of
// videos and a badge with its unfinished downloads (sampled once a second while shown).
// A tap opens the folder's videos; the detail button offers Play and Rename; the add
// button makes a folder; editing deletes folders (never the default one).
class YCFoldersViewController : public YCCoreDataListViewController {
public:
    using YCCoreDataListViewController::clickedButtonAtIndex;

    static constexpr const char* kStoryboardIdentifier = "YCFoldersViewController";
    static constexpr const char* kCellIdentifier = "KNFolderCell";
    static constexpr int kFolderActionSheetTag = 2000010;
    static constexpr int kNewFolderAlertTag = 1000001;
    static constexpr int kRenameFolderAlertTag = 1000002;
    static constexpr auto kBadgeInterval = std::chrono::seconds(1);

    YCFoldersViewController();

    std::shared_ptr<YCCoreDataFolderService> folderService() const;
    std::shared_ptr<YCVideoDownloadService> downloadService() const;
    const std::vector<int>& downloadCounts() const { return m_downloadCounts; }
    const std::shared_ptr<KNFolder>& tempSelectedFolder() const { return m_tempSelectedFolder; }
    std::shared_ptr<platform::ui::BarButtonItem> addButton() const { return m_addButton; }

    std::shared_ptr<YCCoreDataService> CDService() const override;
    std::string cellIdentifer() const override { return kCellIdentifier; }
    std::shared_ptr<platform::ui::TableViewCell> makeTableCell() const override;
    std::shared_ptr<platform::ui::CollectionViewCell> makeGridCell() const override;
    void configureCell(platform::ui::View& cell, const IndexPath&, YZListViewProtocol& listView) override;
    void selectItemAtIndexPath(const IndexPath&, YZListViewProtocol& listView, bool accessory) override;
    void didChangeContent() override;

    void didTapOnAdd();
    void updateDownloadCounts();
    // Recomputes the counts and sets the badges of the visible cells that differ.
    virtual void updateDownloadBadges();
    // The number the badge of a folder's row shows.
    virtual int badgeValueAtIndexPath(const IndexPath&) const;
    // What a tap on a folder opens.
    virtual void openFolder(const std::shared_ptr<KNFolder>&);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void clickedButtonAtIndex(platform::ui::ActionSheet&, int buttonIndex) override;
    void clickedButtonAtIndex(platform::ui::AlertView&, int buttonIndex) override;

protected:
    std::shared_ptr<KNFolder> folderAtIndexPath(const IndexPath&, const YZListViewProtocol&) const;

private:
    std::shared_ptr<KNVideo> firstVideoOfFolder(const KNFolder&) const;
    void playFolder(const std::shared_ptr<KNFolder>&);
    void showRenameDialog(const std::shared_ptr<KNFolder>&);
    void createFolderNamed(const std::string&);
    void showAlert(const std::string& titleKey, const std::string& message);

    platform::Timer m_timerToUpdateDownloadBadges;
    std::vector<int> m_downloadCounts;
    std::shared_ptr<KNFolder> m_tempSelectedFolder;
    std::shared_ptr<platform::ui::BarButtonItem> m_addButton;
    std::vector<platform::ObserverToken> m_observers;
};

} // namespace kinora
