#pragma once

#include "platform/foundation/WorkerThreads.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/chrome/YCContentLoading.h"
#include "ui/chrome/YCMoreAppsList.h"
#include "ui/chrome/YCMoreButton.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kinora {

class YCMoreAppCell;
class YCWebPageViewController;
class YZShareService;

// The page of the "More" tab, a table of two sections. The first is a grid, two to a
// row, of the pages that do not fit into the tab bar, each a button with the page's tab
// icon and title; a tap opens the page in the "More" tab's navigation. The now-playing
// page's button brings the offline player back instead, and is enabled only while the
// tab bar holds a player. The tab bar fills the list.
//
// The second lists the maker's other applications, read once per page from the remote
// list on a thread of its own (a list that cannot be read or is not a list leaves the
// section empty, and is not read again). An installed application starts; another one's
// page opens in the application once it has loaded. The action button offers telling
// friends and rating this version. Main thread only.
class YCMoreViewController : public YCAdsDisplayViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate,
                             public platform::ui::ActionSheetDelegate,
                             public YCContentLoading {
public:
    static constexpr const char* kStoryboardIdentifier = "YCMoreViewController";
    static constexpr const char* kNowPlayingIdentifier = "YCAVPlayerPlaceholderViewController";
    static constexpr double kRowHeight = 44;
    static constexpr int kTellFriendsButtonIndex = 0;
    static constexpr int kRateButtonIndex = 1;

    YCMoreViewController();
    ~YCMoreViewController() override;

    const std::vector<Pointer>& viewControllers() const { return m_viewControllers; }
    void setViewControllers(std::vector<Pointer>);
    void addViewController(const Pointer&);
    // Makes the buttons again from the pages' tab items (their titles changed).
    void reloadPages();

    bool nowPlayerButtonEnabled() const { return m_nowPlayerButtonEnabled; }
    void setNowPlayerButtonEnabled(bool);
    // What the now-playing button does (the tab bar resumes its player).
    void setNowPlayingAction(std::function<void()> action) { m_nowPlayingAction = std::move(action); }

    // Opens the page at this index of the grid, as its button does.
    void openPageAtIndex(int index);
    std::shared_ptr<YCMoreButton> buttonAtIndex(int index) const;

    // The other applications: none until the list has been read once.
    const std::optional<std::vector<YCMoreApp>>& apps() const { return m_apps; }
    bool loadingMoreApps() const { return m_loadingMoreApps; }
    // Reads the list when it has not been read and no read runs.
    void loadMoreAppsInBackground();
    // What the row of an application shows on its button.
    static std::string priceText(const YCMoreApp&);
    // Starts an installed application, else opens its page (once loaded).
    void didPressPurchaseButtonAtIndexPath(const platform::ui::IndexPath&);
    const std::shared_ptr<YCWebPageViewController>& storeViewController() const { return m_storeViewController; }

    void didTapOnAction();
    const std::shared_ptr<platform::ui::BarButtonItem>& actionButton() const { return m_actionButton; }
    const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return m_actionSheet; }
    const std::shared_ptr<YZShareService>& shareService() const { return m_shareService; }

    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }
    bool isLoadingContent() const override { return m_loadingMoreApps || m_storeViewController != nullptr; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    int numberOfSectionsInTableView(platform::ui::TableView&) override { return 2; }
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    double heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    double heightForHeaderInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::View> viewForHeaderInSection(platform::ui::TableView&, int section) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

    void clickedButtonAtIndex(platform::ui::ActionSheet&, int buttonIndex) override;

private:
    static bool isNowPlayingPage(const Pointer&);
    void rebuildButtons();
    void appsRead(std::vector<YCMoreApp>);
    void storePageLoaded(bool loaded);

    std::vector<Pointer> m_viewControllers;
    std::vector<std::shared_ptr<YCMoreButton>> m_buttons;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_spinner;
    std::shared_ptr<platform::ui::BarButtonItem> m_actionButton;
    std::shared_ptr<platform::ui::ActionSheet> m_actionSheet;
    std::shared_ptr<YZShareService> m_shareService;
    std::shared_ptr<YCWebPageViewController> m_storeViewController;
    std::optional<std::vector<YCMoreApp>> m_apps;
    bool m_loadingMoreApps { false };
    bool m_nowPlayerButtonEnabled { false };
    std::function<void()> m_nowPlayingAction;
    // Last: its threads end before the rest of the page goes.
    std::unique_ptr<platform::WorkerThreads> m_appsReader;
};

} // namespace kinora
