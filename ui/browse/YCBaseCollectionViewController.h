/*
 * Declares the grid variant of the list screen. It acts as both data source and delegate of its
 * own YZCollectionView, keeps one lazily made footer, and remembers which cell identifier it last
 * registered with the grid.
 */
#pragma once

#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "ui/browse/KNBaseCollectionFooter.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YZCollectionView.h"

namespace kinora {

// The list screen as a grid (tablets): more pages load by scrolling, with a spinner in the
// section footer.
class YCBaseCollectionViewController : public YCBaseListViewController, public platform::ui::CollectionViewDataSource, public platform::ui::CollectionViewDelegate {
public:
    // This is the height given to the layout as the footer reference size, where the load-more
    // spinner appears.
    static constexpr double kFooterHeight = 50;

    YCBaseCollectionViewController() = default;

    std::shared_ptr<YZCollectionView> collectionView() const { return m_collectionView; }
    std::shared_ptr<KNBaseCollectionFooter> footer() const { return m_footer; }
    // This is null until loadView has created the grid.
    YZListViewProtocol* listView() const override { return m_collectionView.get(); }
    bool isGrid() const override { return true; }
    // Makes a short grid one point taller than its view, so it can be pulled.
    void adjustCollectionViewFooter();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    int numberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> cellForItemAtIndexPath(platform::ui::CollectionView&, const platform::ui::IndexPath&) override;
    std::shared_ptr<platform::ui::CollectionReusableView> viewForSupplementaryElementOfKind(platform::ui::CollectionView&, const std::string& kind, const platform::ui::IndexPath&) override;
    void didSelectItemAtIndexPath(platform::ui::CollectionView&, const platform::ui::IndexPath&) override;
    std::optional<platform::ui::Size> sizeForItemAtIndexPath(platform::ui::CollectionView&, platform::ui::CollectionViewFlowLayout&, const platform::ui::IndexPath&) override;
    // Each scroll goes to the base class, which checks whether the end is near enough to load the
    // next page.
    void scrollViewDidScroll(platform::ui::ScrollView& scroll) override { listViewDidScroll(scroll); }

protected:
    void scrollToRow(int row) override;
    void footerWillLoadMore() override;
    void footerDidLoadPage() override;

private:
    std::shared_ptr<YZCollectionView> m_collectionView;
    // This is made on the first footer request; the spinner hooks do nothing before then.
    std::shared_ptr<KNBaseCollectionFooter> m_footer;
    // This is compared on each cell request to decide whether the delegate's cell factory must be
    // registered again.
    std::string m_registeredIdentifier;
};

} // namespace kinora
