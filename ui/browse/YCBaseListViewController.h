#pragma once

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gdata/Query.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "service/YCYoutubeService.h"
#include "service/YCYoutubeServiceDelegate.h"
#include "ui/browse/YCBaseListDelegate.h"
#include "ui/browse/YCPlaylistDelegate.h"
#include "ui/browse/YCPlaylistPickerDelegate.h"
#include "ui/browse/YZListViewProtocol.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/chrome/YCContentLoading.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kinora {

// One paged feed query shown as a list: accumulates the pages the feed service answers,
// loads more on demand, shows a loading / no-results / error indicator, and lets the user
// delete entries where the list allows it. The list delegate decides the cells and what
// a tap does; the table and grid variants decide the list view.
class YCBaseListViewController : public YCAdsDisplayViewController, public YCYoutubeServiceDelegate, public YCContentLoading {
public:
    using Entry = platform::gdata::Entry;
    using EntryPointer = std::shared_ptr<const Entry>;
    using Query = platform::gdata::Query;

    static constexpr double kDefaultRowHeight = 90;
    static constexpr double kLoadMoreDistance = 10;

    // A list screen of the device's kind: a grid on a tablet, a table otherwise.
    static std::shared_ptr<YCBaseListViewController> listViewController();
    // A table on any device.
    static std::shared_ptr<YCBaseListViewController> tableViewController();
    // Whether a list in a window this wide is a grid (tablet widths) rather than a table.
    static bool wantsGridInWindowWidth(double width) { return width >= kGridWindowWidth; }
    static constexpr double kGridWindowWidth = 600;
    // When the window's width calls for the other kind of list, a list of that kind that
    // takes over this one's query, service, entries, delegate and scroll position (by
    // row); null when this one fits. The caller puts it in this one's place.
    std::shared_ptr<YCBaseListViewController> variantForWindowWidth(double width);
    // The preference that lets scrolling load the next page on a phone (stored as YES
    // when absent).
    static bool autoLoadMore();
    static void setAutoLoadMore(bool);

    ~YCBaseListViewController() override;

    std::shared_ptr<YCBaseListDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<YCBaseListDelegate>);
    std::shared_ptr<YCPlaylistDelegate> playlistDelegate() const { return m_playlistDelegate.lock(); }
    void setPlaylistDelegate(std::weak_ptr<YCPlaylistDelegate> d) { m_playlistDelegate = std::move(d); }
    std::shared_ptr<YCPlaylistPickerDelegate> pickerDelegate() const { return m_pickerDelegate.lock(); }
    void setPickerDelegate(std::weak_ptr<YCPlaylistPickerDelegate> d) { m_pickerDelegate = std::move(d); }

    const std::shared_ptr<YCYoutubeService>& service() const { return m_service; }
    const std::shared_ptr<YCYoutubeService>& deleteService() const { return m_deleteService; }
    const std::optional<Query>& feedsQuery() const { return m_feedsQuery; }
    void setFeedsQuery(std::optional<Query> q) { m_feedsQuery = std::move(q); }
    const std::optional<std::vector<EntryPointer>>& results() const { return m_results; }
    EntryPointer entryAtIndex(int index) const;

    bool paging() const { return m_paging; }
    bool authRequired() const { return m_authRequired; }
    void setAuthRequired(bool v) { m_authRequired = v; }
    bool loading() const { return m_loading; }
    bool reloading() const { return m_reloading; }
    int pageSize() const { return m_pageSize; }
    void setPageSize(int v) { m_pageSize = v; }
    platform::OperationQueue& imageLoadingQueue() { return *m_imageLoadingQueue; }
    bool neverShowIndicatorView() const { return m_neverShowIndicatorView; }
    void setNeverShowIndicatorView(bool v) { m_neverShowIndicatorView = v; }
    bool pickerMode() const { return m_pickerMode; }
    void setPickerMode(bool v) { m_pickerMode = v; }
    bool editable() const { return m_editable; }
    void setEditable(bool);
    bool listEditing() const { return m_editing; }
    void setListEditing(bool);
    bool addable() const { return m_addable; }
    void setAddable(bool v) { m_addable = v; }
    bool disablePullToRefresh() const { return m_disablePullToRefresh; }
    void setDisablePullToRefresh(bool v) { m_disablePullToRefresh = v; }
    std::shared_ptr<platform::ui::BarButtonItem> editButton() const { return m_editButton; }
    std::shared_ptr<platform::ui::BarButtonItem> addButton() const { return m_addButton; }
    std::shared_ptr<platform::ui::RefreshControl> refreshController() const { return m_refreshController; }

    std::shared_ptr<platform::ui::View> indicatorView() const { return m_indicatorView; }
    std::shared_ptr<platform::ui::ActivityIndicatorView> spinner() const { return m_spinner; }
    std::shared_ptr<platform::ui::Label> infoLabel() const { return m_infoLabel; }
    std::shared_ptr<platform::ui::Label> loadingLabel() const { return m_loadingLabel; }
    // The table or grid; null before the view loads.
    virtual YZListViewProtocol* listView() const = 0;
    // Whether this screen drives a grid.
    virtual bool isGrid() const = 0;

    void reload();
    void clear();
    void loadNewQuery(Query);
    void loadMore();
    void selectAtIndexPath(const platform::ui::IndexPath&);
    void indicateNoResults();
    void indicateMessage(const std::string&);
    void indicateLoading();
    void hideIndicatorView();
    void toggleEditButton();
    void addTapped();
    void handleRefresh();
    // The commit of a delete (table swipe, editing control or grid delete button).
    void deleteEntryAtIndex(int index);
    // The detail accessory of a row (table) or a cell's detail button (grid).
    void accessoryTappedAtIndex(int index);

    bool isLoadingContent() const override { return m_loading; }

    void serviceDidLoadFeeds(YCYoutubeService&, const std::optional<FeedEntries>&, const std::optional<platform::Error>&) override;
    void serviceDidDeleteWithError(YCYoutubeService&, const std::optional<platform::Error>&) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override;

protected:
    // Puts the row at the top of the list view.
    virtual void scrollToRow(int row) = 0;
    YCBaseListViewController();

    // The list view's scroll callback: loads more near the end.
    void listViewDidScroll(platform::ui::ScrollView&);
    // Hooks of the variants.
    virtual void footerWillLoadMore() {}
    virtual void footerDidLoadPage() {}
    virtual void footerDidClear() {}
    // Whether scrolling near the end loads more on this device.
    virtual bool scrollLoadsMore() const;
    int rowCount() const { return m_results ? static_cast<int>(m_results->size()) : 0; }
    std::shared_ptr<YCBaseListViewController> sharedSelf();
    // Runs a task later on the main run loop, not after this screen has gone.
    void performAfter(double seconds, std::function<void(YCBaseListViewController&)>);

private:
    std::shared_ptr<YCBaseListDelegate> m_delegate;
    std::weak_ptr<YCPlaylistDelegate> m_playlistDelegate;
    std::shared_ptr<YCYoutubeService> m_service;
    std::shared_ptr<YCYoutubeService> m_deleteService;
    std::optional<Query> m_feedsQuery;
    std::optional<std::vector<EntryPointer>> m_results;
    bool m_paging { false };
    bool m_authRequired { false };
    bool m_loading { false };
    bool m_reloading { false };
    int m_pageSize { 0 };
    std::unique_ptr<platform::OperationQueue> m_imageLoadingQueue;
    bool m_neverShowIndicatorView { false };
    std::shared_ptr<platform::ui::View> m_indicatorView;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_spinner;
    std::shared_ptr<platform::ui::Label> m_infoLabel;
    std::shared_ptr<platform::ui::Label> m_loadingLabel;
    bool m_pickerMode { false };
    std::weak_ptr<YCPlaylistPickerDelegate> m_pickerDelegate;
    std::shared_ptr<platform::ui::BarButtonItem> m_leftButtonBeforeEditting;
    bool m_editable { false };
    bool m_editing { false };
    bool m_addable { false };
    std::shared_ptr<platform::ui::BarButtonItem> m_editButton;
    std::shared_ptr<platform::ui::BarButtonItem> m_addButton;
    bool m_disablePullToRefresh { false };
    std::shared_ptr<platform::ui::RefreshControl> m_refreshController;
    std::vector<platform::TimerId> m_timers;
    std::optional<int> m_pendingTopRow;
};

} // namespace kinora
