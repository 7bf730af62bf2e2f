#pragma once

#include "playback/screens/YCVideoDetailViewController.h"
#include "ui/browse/KNVideoDetailRequest.h"

#include <memory>

namespace kinora {

// The product's detail screen: which pages appear per device and mode, and when the
// download button is offered. Made through make(), which picks the device's layout.
class KNVideoDetailViewController : public YCVideoDetailViewController {
public:
    // The tablet or the phone layout, as the configured device is, set up from the request.
    static std::shared_ptr<KNVideoDetailViewController> make(const KNVideoDetailRequest& = {});

    // Only with the offline features on.
    void showCacheButton() override;
    // With the download-in-default-quality switch the manager picks the quality;
    // otherwise the quality sheet.
    void didTapOnCache() override;

protected:
    int arrangePages() override;
    // The product switch; a seam for tests.
    virtual bool downloadInDefaultQuality() const;
};

} // namespace kinora
