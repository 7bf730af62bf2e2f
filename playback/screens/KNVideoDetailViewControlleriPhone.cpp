/*
 * Runs the phone detail screen. Swipes on the player or the segment bar raise or lower the pages,
 * and the portrait layout places them by that flag. The navigation and tab bars hide in landscape
 * and come back when the screen goes. Bar changes go through showBarsLater. It defers showBars to
 * a later run-loop turn and allows only one pending change. m_barsShown keeps repeated requests
 * from acting twice.
 */
#include "playback/screens/KNVideoDetailViewControlleriPhone.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "ui/chrome/YCTabBarController.h"

#include <cmath>

namespace kinora {

using namespace platform::ui;

void KNVideoDetailViewControlleriPhone::viewDidLoad()
{
    KNVideoDetailViewController::viewDidLoad();
    // Recognizers hold only a weak pointer, so the views do not keep the screen alive.
    const auto weak = std::weak_ptr(std::static_pointer_cast<KNVideoDetailViewControlleriPhone>(shared_from_this()));
    // Each of the two targets gets one recognizer per direction, four in all.
    for (const std::shared_ptr<View>& target : { m_moviePlayerContainer, std::static_pointer_cast<View>(m_innerTabBar) }) {
        for (const unsigned direction : { SwipeDirectionUp, SwipeDirectionDown }) {
            auto swipe = std::make_shared<SwipeGestureRecognizer>([weak](GestureRecognizer& recognizer) {
                if (auto screen = weak.lock())
                    screen->didSwipeOnMovieView(recognizer);
            });
            swipe->setDirection(direction);
            target->addGestureRecognizer(swipe);
        }
    }
}

void KNVideoDetailViewControlleriPhone::didSwipeOnMovieView(GestureRecognizer& recognizer)
{
    const auto* swipe = dynamic_cast<SwipeGestureRecognizer*>(&recognizer);
    if (!swipe)
        return;
    // Up is tested first, so it wins if both bits are set.
    if (swipe->direction() & SwipeDirectionUp)
        setFullsizeTabViews(true, true);
    else if (swipe->direction() & SwipeDirectionDown)
        setFullsizeTabViews(false, true);
}

void KNVideoDetailViewControlleriPhone::setFullsizeTabViews(bool raised, bool animated)
{
    m_fullsizeTabViews = raised;
    // Before the view loads, only the flag is stored; the next layout uses it.
    if (!isViewLoaded())
        return;
    const auto relayout = [this] { layoutForSize(container()->bounds().size); };
    if (animated)
        View::animateWithDuration(kRaiseDuration, relayout);
    else
        relayout();
}

bool KNVideoDetailViewControlleriPhone::hasTallScreen()
{
    const auto* window = view()->window();
    // Without a window the screen counts as tall, so a touch never raises the pages.
    return !window || window->bounds().height() >= kTallScreenHeight;
}

void KNVideoDetailViewControlleriPhone::onSegementControlTouchDown(Control&)
{
    // m_raisedByTouch is never cleared, so touches raise the pages at most once, even after the
    // user lowers them.
    if (m_raisedByTouch || hasTallScreen())
        return;
    m_raisedByTouch = true;
    setFullsizeTabViews(true, true);
}

void KNVideoDetailViewControlleriPhone::viewWillAppear(bool animated)
{
    KNVideoDetailViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->navigationBar()->setBackgroundImage(Image::imageNamed("tool_bar_bg.png"));
}

void KNVideoDetailViewControlleriPhone::viewDidAppear(bool animated)
{
    KNVideoDetailViewController::viewDidAppear(animated);
    const Size size = container()->bounds().size;
    // Portrait asks for the bars and landscape asks to hide them.
    showBarsLater(size.width <= size.height);
}

void KNVideoDetailViewControlleriPhone::viewWillDisappear(bool animated)
{
    KNVideoDetailViewController::viewWillDisappear(animated);
    // The next screen has its bars, in their usual look.
    showBars(true);
    if (auto navigation = navigationController())
        navigation->navigationBar()->setBackgroundImage(Image::imageNamed("navi_bar_bg.png"));
}

void KNVideoDetailViewControlleriPhone::showBarsLater(bool shown)
{
    // Skipped when the bars are already so, a change is pending or the screen is not visible.
    if (shown == m_barsShown || m_barsChangePending || !isVisible())
        return;
    m_barsChangePending = true;
    const auto weak = std::weak_ptr(std::static_pointer_cast<KNVideoDetailViewControlleriPhone>(shared_from_this()));
    // A zero delay runs the change after the current layout pass.
    platform::RunLoop::main().performAfterDelay(platform::Clock::Duration::zero(), [weak] {
        auto screen = weak.lock();
        if (!screen)
            return;
        // Cleared before the checks, so a later request can schedule again.
        screen->m_barsChangePending = false;
        if (!screen->isVisible())
            return;
        const Size size = screen->container()->bounds().size;
        // The size is read again when this runs, so the bars follow the latest orientation, not
        // the one first asked for.
        screen->showBars(size.width <= size.height);
    });
}

void KNVideoDetailViewControlleriPhone::showBars(bool shown)
{
    if (shown == m_barsShown)
        return;
    m_barsShown = shown;
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(!shown);
    // Only a YCTabBarController can show or hide its bar.
    if (auto tabBar = std::dynamic_pointer_cast<YCTabBarController>(tabBarController())) {
        if (shown)
            tabBar->showTabBar();
        else
            tabBar->hideTabBar();
    }
}

void KNVideoDetailViewControlleriPhone::layoutForSize(Size size)
{
    const bool landscape = size.width > size.height;
    showBarsLater(!landscape);
    if (landscape) {
        // In landscape the player fills the screen, and the segment bar and pages get empty
        // frames.
        applyLayout(size, { 0, 0, size.width, size.height }, {}, {}, false);
        return;
    }
    // For example, 320 wide gives a player 180 high.
    const double height = std::round(size.width * 9.0 / 16.0);
    // Raised, top is 180 - 135 = 45: the segment bar sits at 45 and the pages start at 86, over
    // most of the player.
    const double top = m_fullsizeTabViews ? height - std::round(height * kRaisedShare) : height;
    applyLayout(size, { 0, 0, size.width, height }, { 0, top, size.width, kSegmentBarHeight },
        { 0, top + kSegmentBarHeight, size.width, std::max(0.0, size.height - top - kSegmentBarHeight) }, true);
}

} // namespace kinora
