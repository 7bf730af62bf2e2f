/*
 * Declares the genre chart screen, which is its own grid data source and delegate and the delegate
 * of the service it creates. Results only grow, in the order they arrive, and the grid's single
 * section shows them one to one.
 */
#pragma once

#include "platform/foundation/OperationQueue.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "service/YCYoutubeService.h"
#include "ui/chrome/YCContentLoading.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

// A genre's trending movie chart as a grid of posters. It loads the whole chart by
// itself, page after page, showing the share loaded; errors end the loading quietly.
class YMBrowseViewController : public platform::ui::ViewController,
                               public YCYoutubeServiceDelegate,
                               public platform::ui::CollectionViewDataSource,
                               public platform::ui::CollectionViewDelegate,
                               public YCContentLoading {
public:
    YMBrowseViewController(std::string genreName, std::string genreCode);

    const std::string& genreName() const { return m_genreName; }
    const std::string& genreCode() const { return m_genreCode; }
    // Entries in the order they arrived; each index matches a grid row.
    const std::vector<std::shared_ptr<const platform::gdata::Entry>>& results() const { return m_results; }
    // Created in viewDidLoad and null before it.
    const std::shared_ptr<YCYoutubeService>& service() const { return m_service; }
    std::shared_ptr<platform::ui::CollectionView> collectionView() const { return m_collectionView; }
    std::shared_ptr<platform::ui::Label> loadingLabel() const { return m_loadingLabel; }
    // Index paths of items first ... first + count - 1 in section 0.
    static std::vector<platform::ui::IndexPath> indexPathesFromItem(int first, int count);

    // True from the first request until paging stops.
    bool isLoadingContent() const override { return m_loading; }
    void serviceDidLoadFeeds(YCYoutubeService&, const std::optional<FeedEntries>&, const std::optional<platform::Error>&) override;
    // The same count is returned for any section.
    int numberOfItemsInSection(platform::ui::CollectionView&, int) override { return static_cast<int>(m_results.size()); }
    std::shared_ptr<platform::ui::CollectionViewCell> cellForItemAtIndexPath(platform::ui::CollectionView&, const platform::ui::IndexPath&) override;
    void didSelectItemAtIndexPath(platform::ui::CollectionView&, const platform::ui::IndexPath&) override;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    std::string m_genreName;
    std::string m_genreCode;
    std::shared_ptr<YCYoutubeService> m_service;
    std::vector<std::shared_ptr<const platform::gdata::Entry>> m_results;
    // One queue shared by every poster load in the grid.
    platform::OperationQueue m_imageLoadingQueue { 2 };
    std::shared_ptr<platform::ui::Label> m_loadingLabel;
    std::shared_ptr<platform::ui::CollectionView> m_collectionView;
    bool m_loading { false };
    // Set once paging ends; layout then keeps the loading label above the view.
    bool m_labelHidden { false };
};

} // namespace kinora
