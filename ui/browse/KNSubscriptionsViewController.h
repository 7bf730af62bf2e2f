#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/gdata/Entry.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "service/YCSubscriptionService.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/chrome/YCContentLoading.h"

#include <memory>
#include <vector>

namespace kinora {

// The signed-in user's subscriptions as the subscription service holds them: a table on
// a phone, a grid on a tablet; pull to reload; a choice opens the channel page. The list
// follows the service's loads, subscribes and unsubscribes.
class KNSubscriptionsViewController : public YCAdsDisplayViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate,
                                      public platform::ui::CollectionViewDataSource,
                                      public platform::ui::CollectionViewDelegate,
                                      public YCContentLoading {
public:
    static constexpr const char* kStoryboardIdentifier = "KNSubscriptionsViewController";
    static constexpr double kRowHeight = 90;
    static constexpr int kImageQueueWidth = 2;

    // The scene of the device's storyboard (a grid on a tablet).
    static std::shared_ptr<KNSubscriptionsViewController> init();
    explicit KNSubscriptionsViewController(bool grid);
    ~KNSubscriptionsViewController() override;

    bool isGrid() const { return m_grid; }
    std::shared_ptr<platform::ui::TableView> tableView() const { return m_tableView; }
    std::shared_ptr<platform::ui::CollectionView> collectionView() const { return m_collectionView; }
    std::shared_ptr<platform::ui::RefreshControl> refreshController() const { return m_refreshController; }
    platform::OperationQueue& imageLoadingQueue() { return m_imageLoadingQueue; }

    static std::shared_ptr<YCSubscriptionService> subscriptionService() { return YCSubscriptionService::sharedService(); }
    // What the list shows: nothing until the service has loaded.
    std::vector<std::shared_ptr<const platform::gdata::Entry>> subscriptions() const;
    // The number of rows or items on screen now.
    int shownCount() const;

    void observeNotifications();
    void onSubscriptionLoading();
    void onSubscriptionLoaded();
    void onSubscriptionChanged();
    void handleRefresh();
    void adjustCollectionViewFooter();
    void selectAtIndex(int index);

    // Whether a load of the list is on the wire (the service counts as loading from its
    // creation, before anyone asked for the list).
    static bool loadInFlight();
    bool isLoadingContent() const override { return loadInFlight(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    int numberOfRowsInSection(platform::ui::TableView&, int) override { return static_cast<int>(subscriptions().size()); }
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    double heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

    int numberOfItemsInSection(platform::ui::CollectionView&, int) override { return static_cast<int>(subscriptions().size()); }
    std::shared_ptr<platform::ui::CollectionViewCell> cellForItemAtIndexPath(platform::ui::CollectionView&, const platform::ui::IndexPath&) override;
    void didSelectItemAtIndexPath(platform::ui::CollectionView&, const platform::ui::IndexPath&) override;
    std::optional<platform::ui::Size> sizeForItemAtIndexPath(platform::ui::CollectionView&, platform::ui::CollectionViewFlowLayout&, const platform::ui::IndexPath&) override;

private:
    void reloadList();
    void fill(const std::shared_ptr<platform::ui::ImageView>&, platform::ui::Label& title, platform::ui::Label& count, const platform::gdata::Entry&);

    bool m_grid;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::shared_ptr<platform::ui::CollectionView> m_collectionView;
    std::shared_ptr<platform::ui::RefreshControl> m_refreshController;
    platform::OperationQueue m_imageLoadingQueue { kImageQueueWidth };
    std::vector<platform::ObserverToken> m_observers;
};

} // namespace kinora
