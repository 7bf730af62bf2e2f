/*
 * Declares the table form of the list screen. It answers the table's data-source and delegate
 * calls by forwarding them to the base list logic and the list delegate. It owns the table, the
 * load-more footer and the identifier that was last registered for cells.
 */
#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YCVideoTableViewFooter.h"
#include "ui/browse/YZTableView.h"

namespace kinora {

// The list screen as a single-column table, with a "Load More" footer while the feed
// has more pages.
class YCBaseTableViewController : public YCBaseListViewController, public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
public:
    YCBaseTableViewController() = default;

    std::shared_ptr<YZTableView> tableView() const { return m_tableView; }
    std::shared_ptr<YCVideoTableViewFooter> loadMoreFootView() const { return m_loadMoreFootView; }
    // This gives the raw pointer of the table, which is null until loadView has run.
    YZListViewProtocol* listView() const override { return m_tableView.get(); }
    bool isGrid() const override { return false; }
    void didTapOnLoadMore() { loadMore(); }

    void loadView() override;
    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override;

    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    // Every row can be edited exactly when the whole list is editable.
    bool canEditRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override { return editable(); }
    void commitEditingStyle(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle, const platform::ui::IndexPath&) override;
    double heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void accessoryButtonTappedForRowWithIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    // Scrolling is passed on to the base so that the shared list logic sees it.
    void scrollViewDidScroll(platform::ui::ScrollView& scroll) override { listViewDidScroll(scroll); }

protected:
    void scrollToRow(int row) override;
    void footerWillLoadMore() override;
    void footerDidLoadPage() override;
    void footerDidClear() override;

private:
    std::shared_ptr<YZTableView> m_tableView;
    std::shared_ptr<YCVideoTableViewFooter> m_loadMoreFootView;
    // This is the identifier whose cell factory is currently registered with the table; it starts
    // empty.
    std::string m_registeredIdentifier;
};

} // namespace kinora
