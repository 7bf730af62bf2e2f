/*
 * Shows one category's feed as an embedded video list under a three-way segmented control, and
 * rebuilds the feed query whenever the segment or the region changes. viewDidLoad builds the
 * views, registers for region changes and creates the list, then sets the first query through
 * updateFeedURL. The segment and region handlers reuse that method before reloading or clearing
 * the list. Both the observer and the control action capture only a weak reference, so neither
 * keeps the controller alive, and each does nothing once the controller is gone.
 */
#include "ui/browse/KNCategoriesDetailViewController.h"

#include "core/Localized.h"
#include "core/YCRegionService.h"
#include "service/FeedAddresses.h"
#include "ui/browse/KNListVariantSwap.h"
#include "ui/browse/YCVideoListDelegate.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

KNCategoriesDetailViewController::KNCategoriesDetailViewController(std::string category, std::string categoryCode)
    : m_category(std::move(category))
    , m_categoryCode(std::move(categoryCode))
{
}

void KNCategoriesDetailViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    std::weak_ptr<KNCategoriesDetailViewController> weak = std::static_pointer_cast<KNCategoriesDetailViewController>(shared_from_this());
    m_regionObserver = platform::NotificationCenter::defaultCenter().addObserver(KNRegionServiceRegionDidChangeNofitiation, [weak](const platform::Notification&) {
        if (auto self = weak.lock())
            self->onRegionChanged();
    });
    setTitle(localized(m_category));
    view()->setBackgroundColor(YCPalette::whiteColor());
    m_segmentControl = std::make_shared<SegmentedControl>(std::vector<std::string> { localized("Featured"), localized("Top Rated"), localized("Most Popular") });
    m_segmentControl->setSelectedSegmentIndex(0);
    m_segmentControl->setAccessibilityIdentifier("CategoryFeedControl");
    m_segmentControl->addAction([weak](Control&) {
        if (auto self = weak.lock())
            self->onSegmentControlChanged();
    },
        ControlEventValueChanged);
    view()->addSubview(m_segmentControl);
    m_container = std::make_shared<View>();
    m_container->setClipsToBounds(true);
    view()->addSubview(m_container);
    if (!m_videoListViewController) {
        m_videoListViewController = YCBaseListViewController::listViewController();
        m_videoListViewController->setDelegate(std::make_shared<YCVideoListDelegate>(m_videoListViewController));
        addChildViewController(m_videoListViewController);
        m_container->addSubview(m_videoListViewController->view());
        m_videoListViewController->didMoveToParentViewController(shared_from_this());
    }
    updateFeedURL();
}

void KNCategoriesDetailViewController::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    const Rect b = view()->bounds();
    // The segment sits 7 points down, 10 in from each side and 30 high, and the list area starts
    // at 44. A 320-wide view gives a 300-wide control and a 320 by (height - 44) container.
    m_segmentControl->setFrame({ 10, 7, b.width() - 20, 30 });
    m_container->setFrame({ 0, 44, b.width(), b.height() - 44 });
    // adaptListToWindow may hand back a different list controller, so the field takes its result
    // before the frame is set.
    m_videoListViewController = adaptListToWindow(*this, m_videoListViewController, *m_container);
    m_videoListViewController->view()->setFrame(m_container->bounds());
}

void KNCategoriesDetailViewController::updateFeedURL()
{
    const int segment = m_segmentControl ? m_segmentControl->selectedSegmentIndex() : 0;
    // Any index outside 0 to 2 falls back to the first feed, and a missing control (before
    // viewDidLoad) counts as index 0. The list must already exist, since it is used without a
    // check.
    const auto feed = static_cast<FeedAddresses::CategoryFeed>(segment < 0 || segment > 2 ? 0 : segment);
    m_videoListViewController->setFeedsQuery(platform::gdata::Query(FeedAddresses::categoryFeed(feed, m_categoryCode)));
}

void KNCategoriesDetailViewController::onSegmentControlChanged()
{
    updateFeedURL();
    m_videoListViewController->reload();
}

void KNCategoriesDetailViewController::onRegionChanged()
{
    updateFeedURL();
    // A region change only clears the list; unlike a segment change, it does not call reload here.
    m_videoListViewController->clear();
}

} // namespace kinora
