/*
 * Runs the sign-in tutorial: a paging scroll view of kPageCount images above a bar with Prev, a
 * page indicator and Next. The buttons go through showPage, which sets the indicator and scrolls,
 * while swipes come back through scrollViewDidScroll, which works out the page from the offset and
 * sets the indicator and the button states. viewDidLayoutSubviews lays everything out by hand and
 * keeps the current page in view when the width changes. Done dismisses whatever presented the
 * screen.
 */
#include "ui/signin/KNAccountTutorialViewController.h"

#include "core/Localized.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "ui/chrome/YCPalette.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kinora {

using namespace platform::ui;

namespace {

// Height of the bottom bar; the pages take the rest of the view.
constexpr double kTutorialButtonBarHeight = 44;

std::shared_ptr<Button> makeTutorialButton(const std::string& accessibility)
{
    // Created with an empty frame; the real frames are set in viewDidLayoutSubviews.
    auto button = std::make_shared<Button>(Rect {}, ButtonType::RoundedRect);
    button->setAccessibilityIdentifier(accessibility);
    button->setTitleColor(YCPalette::darkTextColor());
    return button;
}

} // namespace

void KNAccountTutorialViewController::loadView()
{
    ViewController::loadView();
    view()->setBackgroundColor(YCPalette::whiteColor());
    m_scrollView = std::make_shared<ScrollView>();
    m_scrollView->setAccessibilityIdentifier("TutorialPages");
    view()->addSubview(m_scrollView);
    m_pageControl = std::make_shared<PageControl>();
    m_pageControl->setAccessibilityIdentifier("TutorialPageControl");
    view()->addSubview(m_pageControl);
    m_prevButton = makeTutorialButton("TutorialPrev");
    view()->addSubview(m_prevButton);
    m_nextButton = makeTutorialButton("TutorialNext");
    view()->addSubview(m_nextButton);
}

void KNAccountTutorialViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The bar item and buttons capture this weakly so they do not keep the controller alive.
    std::weak_ptr<KNAccountTutorialViewController> weak = std::static_pointer_cast<KNAccountTutorialViewController>(shared_from_this());
    setTitle(localized("Tutorial"));
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [weak](BarButtonItem&) {
        if (auto tutorial = weak.lock())
            tutorial->didTapOnDone();
    }));
    m_nextButton->setTitle(localized("Next"));
    m_prevButton->setTitle(localized("Prev"));
    m_prevButton->addAction([weak](Control&) {
        if (auto tutorial = weak.lock())
            tutorial->didTapOnPrev();
    },
        ControlEventTouchUpInside);
    m_nextButton->addAction([weak](Control&) {
        if (auto tutorial = weak.lock())
            tutorial->didTapOnNext();
    },
        ControlEventTouchUpInside);

    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    // The controller must already be held by a shared_ptr to become the scroll view's delegate.
    m_scrollView->setDelegate(std::static_pointer_cast<KNAccountTutorialViewController>(shared_from_this()));
    for (int i = 0; i < kPageCount; ++i) {
        auto image = std::make_shared<ImageView>();
        // Images are named tutorial_0 through tutorial_4, one per page.
        image->setImage(Image::imageNamed("tutorial_" + std::to_string(i)));
        image->setContentMode(ContentMode::ScaleAspectFit);
        m_scrollView->addSubview(image);
        m_imageViews.push_back(std::move(image));
    }
    // The indicator only displays the page; it ignores touches, so pages change only by swipes and
    // the buttons.
    m_pageControl->setUserInteractionEnabled(false);
    m_pageControl->setNumberOfPages(kPageCount);
    m_pageControl->setCurrentPage(0);
    // On page 0 Prev is off and Next on; afterwards scrollViewDidScroll keeps them in step.
    m_prevButton->setEnabled(false);
    m_nextButton->setEnabled(true);
}

void KNAccountTutorialViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    const Rect b = view()->bounds();
    // Clamped so a view shorter than the bar gives zero-height pages rather than negative ones.
    const double pagesHeight = std::max(0.0, b.height() - kTutorialButtonBarHeight);
    m_scrollView->setFrame({ 0, 0, b.width(), pagesHeight });
    // For a view 375 points wide, Prev sits at x 10 and Next at x 285, each 80 by 34, and the
    // indicator takes the middle 175 points starting at x 100.
    m_prevButton->setFrame({ 10, pagesHeight + 5, 80, kTutorialButtonBarHeight - 10 });
    m_nextButton->setFrame({ b.width() - 90, pagesHeight + 5, 80, kTutorialButtonBarHeight - 10 });
    m_pageControl->setFrame({ 100, pagesHeight, std::max(0.0, b.width() - 200), kTutorialButtonBarHeight });

    const Rect pages = m_scrollView->bounds();
    const double width = pages.width();
    // One page width per page: at 375 points the content is 1875 wide.
    m_scrollView->setContentSize({ width * kPageCount, pages.height() });
    for (std::size_t i = 0; i < m_imageViews.size(); ++i) {
        auto& image = m_imageViews[i];
        image->setFrame({ 0, 0, width, pages.height() });
        // Page i is centered at (i + 0.5) widths, so page 2 of a 375-wide view centers at 937.5.
        image->setCenter({ (static_cast<double>(i) + 0.5) * width, pages.height() / 2 });
    }
    // The page shown stays in place when the width changes (not on every layout: that
    // would cut a page turn short).
    if (width != m_laidOutWidth) {
        // m_laidOutWidth starts at 0, so the first layout with a real width also sets the offset.
        m_laidOutWidth = width;
        m_scrollView->setContentOffset({ m_pageControl->currentPage() * width, 0 });
    }
}

unsigned KNAccountTutorialViewController::supportedInterfaceOrientations() const
{
    return InterfaceOrientationMaskPortrait;
}

void KNAccountTutorialViewController::scrollViewDidScroll(ScrollView& scrollView)
{
    const double width = scrollView.bounds().width();
    // The width is zero before layout; returning here avoids dividing by it.
    if (width <= 0)
        return;
    // Floor of offset over width, clamped to the page range: at width 375 an offset of 400 gives
    // page 1, and an overscroll of -20 gives floor(-0.05) = -1, clamped to 0.
    const int page = std::clamp(static_cast<int>(std::floor(scrollView.contentOffset().x / width)), 0, kPageCount - 1);
    m_pageControl->setCurrentPage(page);
    m_prevButton->setEnabled(page > 0);
    m_nextButton->setEnabled(page < kPageCount - 1);
}

void KNAccountTutorialViewController::showPage(int page)
{
    // Clamping makes Prev on the first page and Next on the last do nothing harmful.
    page = std::clamp(page, 0, kPageCount - 1);
    m_pageControl->setCurrentPage(page);
    // The button states are left to scrollViewDidScroll.
    m_scrollView->setContentOffset({ page * m_scrollView->bounds().width(), 0 }, true);
}

void KNAccountTutorialViewController::didTapOnPrev()
{
    showPage(m_pageControl->currentPage() - 1);
}

void KNAccountTutorialViewController::didTapOnNext()
{
    showPage(m_pageControl->currentPage() + 1);
}

void KNAccountTutorialViewController::didTapOnDone()
{
    // Dismisses from whoever presented the navigation controller, or this screen when it has none;
    // if nothing presented it, Done does nothing.
    auto owner = navigationController() ? std::static_pointer_cast<ViewController>(navigationController()) : shared_from_this();
    if (auto presenting = owner->presentingViewController())
        presenting->dismissViewControllerAnimated(true);
}

} // namespace kinora
