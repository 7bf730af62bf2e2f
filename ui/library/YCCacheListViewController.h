#pragma once

#include "cache/KNFolder.h"
#include "cache/KNVideo.h"
#include "cache/YCVideoDownloadService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "ui/library/YCCoreDataListViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

class YCCacheCellProtocol;
class YZListViewProtocol;

// The videos of one download folder: each row shows its download's state and progress
// (refreshed once a second while shown), a tap pauses, resumes or plays, the detail
// button offers Open, Rename and the online page; editing moves videos to another
// folder or deletes them, and outside the default folder rows can be dragged into a new
// order. The folder is followed when it is renamed from anywhere.
class YCCacheListViewController : public YCCoreDataListViewController {
public:
    using YCCoreDataListViewController::clickedButtonAtIndex;

    static constexpr const char* kStoryboardIdentifier = "KNCacheListViewController";
    static constexpr const char* kCellIdentifier = "KNCacheCell";
    static constexpr int kMoveActionSheetTag = 2000009;
    static constexpr int kVideoActionSheetTag = 2000010;
    static constexpr int kRenameVideoAlertTag = 2100001;
    static constexpr auto kProgressInterval = std::chrono::seconds(1);

    YCCacheListViewController();

    const std::shared_ptr<KNFolder>& folder() const { return m_folder; }
    // Set by whoever opens the screen, before it loads.
    void setFolder(std::shared_ptr<KNFolder>);
    std::shared_ptr<YCVideoDownloadService> downloadService() const;
    std::shared_ptr<platform::ui::ActionSheet> moveActionSheet() const { return m_moveActionSheet; }
    const std::shared_ptr<KNVideo>& tempSelectedVideo() const { return m_tempSelectedVideo; }
    bool isDefaultFolder() const;

    std::shared_ptr<YCCoreDataService> CDService() const override;
    std::optional<std::vector<platform::SortDescriptor>> sortDescriptors() const override;
    std::optional<platform::Predicate> predicate() const override;
    std::string cellIdentifer() const override { return kCellIdentifier; }
    std::shared_ptr<platform::ui::TableViewCell> makeTableCell() const override;
    std::shared_ptr<platform::ui::CollectionViewCell> makeGridCell() const override;
    void configureCell(platform::ui::View& cell, const IndexPath&, YZListViewProtocol& listView) override;
    void selectItemAtIndexPath(const IndexPath&, YZListViewProtocol& listView, bool accessory) override;
    void didTapOnMoveOnEditBar() override;
    void deleteSelectedItems() override;
    bool canMoveItems() const override { return !isDefaultFolder(); }
    void moveObject(const ObjectPointer&, const IndexPath& from, const IndexPath& to) override;
    void toggleOnEditButton() override;

    void onTimerFired();
    void updateDownloadProgressAtIndexPath(const IndexPath&, YZListViewProtocol& listView);
    // The folders other than the shown one, in the folder service's order.
    std::vector<std::string> folderNameList() const;
    void moveSelectedVideosToFolderNamed(const std::string&);
    void didTapOnDoneInModalView();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void clickedButtonAtIndex(platform::ui::ActionSheet&, int buttonIndex) override;
    void didDismissWithButtonIndex(platform::ui::ActionSheet&, int buttonIndex) override;
    void clickedButtonAtIndex(platform::ui::AlertView&, int buttonIndex) override;

private:
    enum class ProgressText { Bytes, Unchanged };
    static void showProgress(YCCacheCellProtocol&, const KNVideo&, ProgressText);
    std::vector<std::shared_ptr<KNVideo>> videosOf(const std::vector<ObjectPointer>&) const;
    void playVideosOfList(const std::shared_ptr<KNVideo>& tapped, YZListViewProtocol& listView);
    void showRenameDialog(const std::shared_ptr<KNVideo>&);
    void openOnlinePage(const std::shared_ptr<KNVideo>&);
    // The folder was renamed or deleted (here or by another process).
    void folderDidChange();

    std::shared_ptr<KNFolder> m_folder;
    std::string m_folderName;
    platform::Timer m_timer;
    std::shared_ptr<platform::ui::ActionSheet> m_moveActionSheet;
    std::shared_ptr<KNVideo> m_tempSelectedVideo;
    std::vector<platform::ObserverToken> m_observers;
};

} // namespace kinora
