/*
 * Lays out the tablet detail screen for a size and adds a side information panel.
 * initInnerTabController builds the panel hidden, just below the loading mask. layoutForSize shows
 * and sizes the panel only in landscape. It passes the frames for the player, segment bar and
 * pages to applyLayout.
 */
#include "playback/screens/KNVideoDetailViewControlleriPad.h"

#include "platform/ui/Label.h"
#include "playback/screens/YCVideoInfoViewController.h"

#include <cmath>

namespace kinora {

using namespace platform::ui;

void KNVideoDetailViewControlleriPad::initInnerTabController()
{
    KNVideoDetailViewController::initInnerTabController();
    m_iPadInfoViewController = std::make_shared<YCVideoInfoViewController>();
    // In playlist mode the panel gets no video.
    m_iPadInfoViewController->setVideo(playlistMode() ? nullptr : m_video);
    addChildViewController(m_iPadInfoViewController);
    m_iPadInfoViewController->view()->setHidden(true);
    m_iPadInfoViewController->view()->layer().setBorderWidth(1.0);
    m_iPadInfoViewController->view()->layer().setBorderColor(Color::rgba(0.8, 0.8, 0.8));
    // Placed below the loading mask, so the mask still covers the panel while loading.
    container()->insertSubviewBelowSubview(m_iPadInfoViewController->view(), m_loadingMaskView.get());
}

void KNVideoDetailViewControlleriPad::layoutForSize(Size size)
{
    if (size.width > size.height) {
        // A 1024-wide landscape gives a player 554 wide and 311.625 high; the panel fills from
        // 311.625 to the bottom.
        const double width = std::round(size.width * kLandscapePlayerShare);
        const double height = width * kPlayerAspect;
        if (m_iPadInfoViewController) {
            m_iPadInfoViewController->view()->setHidden(false);
            m_iPadInfoViewController->view()->setFrame({ 0, height, width, std::max(0.0, size.height - height) });
        }
        // The side panel already shows the information.
        if (m_currentPage == 0 && m_pages.size() > 1)
            setTabBarIndex(static_cast<int>(m_pages.size()) - 1);
        // A 40-point segment bar sits to the right of the player with the pages under it. The
        // max(0) keeps heights from going negative on small sizes.
        applyLayout(size, { 0, 0, width, height }, { width, 0, size.width - width, 40 }, { width, 40, size.width - width, std::max(0.0, size.height - 40) }, true);
        return;
    }
    // kPlayerAspect is 9:16, so a 768-wide portrait gives a player 432 high.
    const double height = size.width * kPlayerAspect;
    if (m_iPadInfoViewController)
        m_iPadInfoViewController->view()->setHidden(true);
    applyLayout(size, { 0, 0, size.width, height }, { 0, height, size.width, 40 }, { 0, height + 40, size.width, std::max(0.0, size.height - height - 40) }, true);
}

} // namespace kinora
