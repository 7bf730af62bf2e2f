/*
 * Shows a standard feed as a video list with an optional period control, turning the selected
 * period into a "time" query parameter. viewDidLoad builds the control, a frame view that takes no
 * touches, and the list, and queryForPeriod gives the first query. Layout then sizes everything
 * according to whether the feed is trending. Changing the period clears the list, sets the new
 * query and reloads.
 */
#include "ui/browse/KNFeaturedDetailViewController.h"

#include "core/Localized.h"
#include "platform/ui/Screen.h"
#include "ui/browse/KNListVariantSwap.h"
#include "ui/browse/YCVideoListDelegate.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

namespace {

constexpr double kBarHeight = 44;

} // namespace

bool KNFeaturedDetailViewController::isTrending() const
{
    // A feed counts as trending when its address contains "on_the_web"; such a feed gets no period
    // control and no time parameter.
    return m_url.find("on_the_web") != std::string::npos;
}

std::optional<std::string> KNFeaturedDetailViewController::publishedDate() const
{
    const int segment = m_segmentControl ? m_segmentControl->selectedSegmentIndex() : 0;
    // Each array lines up index by index with the segment titles built in viewDidLoad, so a pad
    // offers four periods and a phone three. Segment 2 means "this_month" on a pad but "all_time"
    // on a phone.
    static const char* const pad[] = { "today", "this_week", "this_month", "all_time" };
    static const char* const phone[] = { "today", "this_week", "all_time" };
    if (isPad())
        return segment >= 0 && segment < 4 ? std::optional<std::string>(pad[segment]) : std::nullopt;
    return segment >= 0 && segment < 3 ? std::optional<std::string>(phone[segment]) : std::nullopt;
}

platform::gdata::Query KNFeaturedDetailViewController::queryForPeriod() const
{
    platform::gdata::Query query(m_url);
    if (!isTrending())
        if (auto period = publishedDate())
            query.setParameter("time", *period);
    return query;
}

void KNFeaturedDetailViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(YCPalette::whiteColor());
    std::vector<std::string> titles = isPad() ? std::vector<std::string> { "Today", "This Week", "This Month", "All" } : std::vector<std::string> { "Today", "This Week", "All" };
    for (auto& title : titles)
        title = localized(title);
    m_segmentControl = std::make_shared<SegmentedControl>(titles);
    m_segmentControl->setSelectedSegmentIndex(0);
    m_segmentControl->setAccessibilityIdentifier("PeriodControl");
    std::weak_ptr<KNFeaturedDetailViewController> weak = std::static_pointer_cast<KNFeaturedDetailViewController>(shared_from_this());
    m_segmentControl->addAction([weak](Control&) {
        if (auto self = weak.lock())
            self->onSegmentControllValueChanged();
    },
        ControlEventValueChanged);
    view()->addSubview(m_segmentControl);
    m_sizeMask = std::make_shared<View>();
    // This view only carries the frame the list is given in layout, and it takes no touches.
    m_sizeMask->setUserInteractionEnabled(false);
    view()->addSubview(m_sizeMask);

    m_listViewController = YCBaseListViewController::listViewController();
    m_listViewController->setDelegate(std::make_shared<YCVideoListDelegate>(m_listViewController));
    m_listViewController->setFeedsQuery(queryForPeriod());
    addChildViewController(m_listViewController);
    view()->addSubview(m_listViewController->view());
    m_listViewController->didMoveToParentViewController(shared_from_this());
}

void KNFeaturedDetailViewController::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    const Rect b = view()->bounds();
    m_segmentControl->setFrame({ 10, 7, b.width() - 20, 30 });
    m_segmentControl->setHidden(isTrending());
    // Trending feeds give the list the whole view; others start below the 44-point control band,
    // so a 568-high view leaves a 524-high list.
    m_sizeMask->setFrame(isTrending() ? b : Rect { 0, kBarHeight, b.width(), b.height() - kBarHeight });
    m_listViewController = adaptListToWindow(*this, m_listViewController, *view());
    m_listViewController->view()->setFrame(m_sizeMask->frame());
}

void KNFeaturedDetailViewController::onSegmentControllValueChanged()
{
    m_listViewController->clear();
    m_listViewController->setFeedsQuery(queryForPeriod());
    m_listViewController->reload();
}

} // namespace kinora
