#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/gdata/Entry.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/chrome/YCContentLoading.h"

#include <memory>
#include <vector>

namespace kinora {

// The account tab: the signed-in user's profile row over the rows of the personal lists,
// a sign-in / sign-out button, and pull to reload the profile. It follows the account
// session's sign-in, sign-out and profile. The phone and tablet variants open the lists.
class KNAccountViewController : public YCAdsDisplayViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate,
                                public YCContentLoading {
public:
    static constexpr const char* kStoryboardIdentifier = "KNAccountViewController";
    static constexpr const char* kListCellIdentifier = "AccountListCell";
    // Posted by the video detail screen after it added a video to one of the user's lists.
    static constexpr const char* kVideoAddedNotification = "KNVideoDetailViewControllerVideoAdded";
    enum Section { ProfileSection = 0, ListsSection = 1 };

    // The variant of the device (the scene of its storyboard).
    static std::shared_ptr<KNAccountViewController> init();
    ~KNAccountViewController() override;

    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }
    std::shared_ptr<platform::ui::BarButtonItem> signButton() const { return m_signButton; }
    std::shared_ptr<platform::ui::RefreshControl> refreshController() const { return m_refreshController; }
    // The signed-in user's profile entry, if loaded.
    std::shared_ptr<const platform::gdata::Entry> profile() const;
    static bool isSignedIn();

    virtual void sync();
    void updateProfile();
    virtual void onSignedInOut();
    void didTapOnSignButton();
    void handleRefresh();
    virtual void videoAddedToUserPlaylist() = 0;

    bool isLoadingContent() const override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::ui::TableView&) override { return 2; }
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    double heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    bool shouldHighlightRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

protected:
    KNAccountViewController() = default;
    // A list row was chosen (signed in).
    virtual void didSelectListAtRow(int row) = 0;
    // Where the sign button goes in the navigation bar.
    virtual void placeSignButton();

private:
    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::shared_ptr<platform::ui::BarButtonItem> m_signButton;
    std::shared_ptr<platform::ui::RefreshControl> m_refreshController;
    std::vector<platform::ObserverToken> m_observers;
};

} // namespace kinora
