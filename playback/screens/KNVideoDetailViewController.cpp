/*
 * Picks the tablet or phone subclass of the detail screen and offers the download button only with
 * the offline features on. It also decides the pages and their titles per device and mode.
 * arrangePages() fills m_pages and m_pageTitles together, so the title lists line up with the page
 * lists.
 */
#include "playback/screens/KNVideoDetailViewController.h"

#include "core/Localized.h"
#include "core/OfflineFeatures.h"
#include "core/ProductSwitches.h"
#include "platform/ui/Screen.h"
#include "playback/screens/KNVideoDetailViewControlleriPad.h"
#include "playback/screens/KNVideoDetailViewControlleriPhone.h"
#include "playback/screens/YCVideoInfoViewController.h"
#include "ui/browse/YCBaseListViewController.h"

namespace kinora {

std::shared_ptr<KNVideoDetailViewController> KNVideoDetailViewController::make(const KNVideoDetailRequest& request)
{
    std::shared_ptr<KNVideoDetailViewController> screen;
    if (platform::ui::isPad())
        screen = std::make_shared<KNVideoDetailViewControlleriPad>();
    else
        screen = std::make_shared<KNVideoDetailViewControlleriPhone>();
    // The request is set after construction, so either subclass gets it the same way.
    screen->setRequest(request);
    return screen;
}

void KNVideoDetailViewController::showCacheButton()
{
    if (OfflineFeatures::enabled())
        YCVideoDetailViewController::showCacheButton();
}

bool KNVideoDetailViewController::downloadInDefaultQuality() const { return ProductSwitches::downloadInDefaultQuality; }

void KNVideoDetailViewController::didTapOnCache()
{
    // With no quality passed, no quality sheet is shown.
    if (downloadInDefaultQuality())
        tryToDownload(std::nullopt);
    else
        YCVideoDetailViewController::didTapOnCache();
}

int KNVideoDetailViewController::arrangePages()
{
    // The last segment names the playlist in playlist mode, the related list otherwise.
    const std::string last = localized(playlistMode() ? "Playlists" : "Suggestions");
    // Upcast to ViewController, so each braced list holds one pointer type.
    const std::shared_ptr<platform::ui::ViewController> info = m_infoViewController, comments = m_commentsViewController;
    if (platform::ui::isPad()) {
        if (playlistMode()) {
            m_pages = { info, comments, m_playlistViewVideosController };
            m_pageTitles = { localized("Info"), localized("Comments"), last };
            // The returned number is the last page's index on the tablet and in playlist mode: 2
            // of 3 here, 3 of 4 below. For the phone's related list it is 0, the info page.
            return 2;
        }
        m_pages = { info, comments, m_moreFromVideoViewController, m_relatedVideosViewController };
        m_pageTitles = { localized("Info"), localized("Comments"), localized("More"), last };
        return 3;
    }
    if (playlistMode())
        m_pages = { info, comments, m_playlistViewVideosController };
    else
        m_pages = { info, comments, m_relatedVideosViewController };
    m_pageTitles = { localized("Info"), localized("Comments"), last };
    return playlistMode() ? 2 : 0;
}

} // namespace kinora
