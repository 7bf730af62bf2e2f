/*
 * Shows a genre's trending movies as a poster grid, loading every page of the chart in turn.
 * viewDidLoad builds the grid and a loading strip, then starts the service with this controller as
 * its delegate. Each page arrives in serviceDidLoadFeeds, which updates the percentage, asks for
 * the next page and inserts the new items. When paging ends, the strip slides up out of view and
 * layout keeps it there.
 */
#include "ui/browse/YMBrowseViewController.h"

#include "platform/ui/NavigationController.h"
#include "service/FeedAddresses.h"
#include "service/YCFeedStringGenerator.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/browse/YMMovieCell.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

namespace kinora {

using namespace platform::ui;

namespace {

constexpr double kLabelHeight = 24;

} // namespace

YMBrowseViewController::YMBrowseViewController(std::string genreName, std::string genreCode)
    : m_genreName(std::move(genreName))
    , m_genreCode(std::move(genreCode))
{
    setTitle(m_genreName);
}

// First 5 and count 3 give rows 5, 6 and 7; a count of zero or less gives none.
std::vector<IndexPath> YMBrowseViewController::indexPathesFromItem(int first, int count)
{
    std::vector<IndexPath> paths;
    for (int i = 0; i < count; ++i)
        paths.push_back({ 0, first + i });
    return paths;
}

void YMBrowseViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(YCPalette::whiteColor());
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setItemSize({ YMMovieCell::kWidth, YMMovieCell::kHeight });
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    layout->setSectionInset({ 10, 10, 10, 10 });
    m_collectionView = std::make_shared<CollectionView>(view()->bounds(), layout);
    m_collectionView->setAccessibilityIdentifier("MovieGrid");
    m_collectionView->setBackgroundColor(YCPalette::whiteColor());
    m_collectionView->setScrollIndicatorInsets({ 0, 0, 0, -15 });
    m_collectionView->registerClass([](const std::string&) { return std::make_shared<YMMovieCell>(); }, "MovieCell");
    // shared_from_this needs the controller to be owned by a shared_ptr; the grid and the service
    // then hold it through their interfaces.
    auto self = std::static_pointer_cast<YMBrowseViewController>(shared_from_this());
    m_collectionView->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
    m_collectionView->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
    view()->addSubview(m_collectionView);

    m_loadingLabel = std::make_shared<Label>();
    m_loadingLabel->setAccessibilityIdentifier("MovieLoadingLabel");
    m_loadingLabel->setTextAlignment(TextAlignment::Center);
    m_loadingLabel->setTextColor(Color::whiteColor());
    m_loadingLabel->setBackgroundColor(Color::rgba(0, 0, 0, 0.6));
    m_loadingLabel->setText("Loading... 0%");
    view()->addSubview(m_loadingLabel);

    m_service = YCYoutubeService::create(std::static_pointer_cast<YCYoutubeServiceDelegate>(self));
    m_service->setPageSize(FeedAddresses::kMoviesPageSize);
    m_service->setResultType(YCYoutubeService::List);
    // This is set before the first request so isLoadingContent reports loading from the start.
    m_loading = true;
    m_service->loadWithQuery(platform::gdata::Query(FeedAddresses::trendingMovies(m_genreCode)));
}

void YMBrowseViewController::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    const Rect b = view()->bounds();
    m_collectionView->setFrame(b);
    // The frame is skipped during the slide so a layout pass does not make the strip jump;
    // afterwards it sits at -24, just above the view.
    if (!m_loadingLabel->isAnimating())
        m_loadingLabel->setFrame({ 0, m_labelHidden ? -kLabelHeight : 0, b.width(), kLabelHeight });
}

void YMBrowseViewController::serviceDidLoadFeeds(YCYoutubeService& service, const std::optional<FeedEntries>& feeds, const std::optional<platform::Error>&)
{
    // Results from any other service are ignored.
    if (&service != m_service.get())
        return;
    const int total = service.totalCount();
    // 40 of 200 loaded shows "Loading... 20%"; a total of zero shows 0%.
    const int percent = total > 0 ? service.loadCount() * 100 / total : 0;
    m_loadingLabel->setText("Loading... " + std::to_string(percent) + "%");
    const bool hadEntries = feeds && !feeds->empty();
    // An empty or missing page, as after an error, ends the paging just as the last page does.
    if (service.hasMore() && hadEntries) {
        service.loadMore();
    } else {
        m_loading = false;
        m_labelHidden = true;
        auto label = m_loadingLabel;
        View::animateWithDuration(0.25, [label] {
            Rect frame = label->frame();
            frame.origin.y = -frame.height();
            label->setFrame(frame);
        });
    }
    if (hadEntries) {
        // Results are appended before the insert so numberOfItemsInSection already counts them;
        // with 20 items and a page of 20, the new rows are 20 to 39.
        const int first = static_cast<int>(m_results.size());
        m_results.insert(m_results.end(), feeds->begin(), feeds->end());
        m_collectionView->insertItemsAtIndexPaths(indexPathesFromItem(first, static_cast<int>(feeds->size())));
    }
}

std::shared_ptr<CollectionViewCell> YMBrowseViewController::cellForItemAtIndexPath(CollectionView& grid, const IndexPath& path)
{
    auto cell = std::static_pointer_cast<YMMovieCell>(grid.dequeueReusableCellWithReuseIdentifier("MovieCell", path));
    // The row indexes m_results directly, because the grid's item count comes from the same
    // vector.
    const auto& entry = m_results[static_cast<std::size_t>(path.row)];
    cell->titleLabel()->setText(YCFeedStringGenerator::titleOfVideo(*entry));
    YZAsyncImageLoadQueue::loadImageView(cell->imageView(), YCFeedStringGenerator::thumbnailLongUrlOfVideo(*entry).value_or(""), true, {}, &m_imageLoadingQueue);
    return cell;
}

void YMBrowseViewController::didSelectItemAtIndexPath(CollectionView& grid, const IndexPath& path)
{
    // The item is deselected with animation and the detail screen for that movie is pushed;
    // without a navigation controller nothing opens.
    grid.deselectItemAtIndexPath(path, true);
    if (auto navigation = navigationController())
        navigation->pushViewController(YCViewControllerFactory::newVideoDetailViewController({ .video = m_results[static_cast<std::size_t>(path.row)] }), true);
}

} // namespace kinora
