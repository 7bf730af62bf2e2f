#pragma once

#include "platform/gdata/Entry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/browse/KNVideoDetailRequest.h"
#include "ui/chrome/YCAdsDisplayViewController.h"

#include <memory>

namespace kinora {

// Stands in for the video detail screen: the entry's thumbnail and title.
class KNVideoPlaceholderViewController : public YCAdsDisplayViewController {
public:
    explicit KNVideoPlaceholderViewController(KNVideoDetailRequest request);
    const std::shared_ptr<const platform::gdata::Entry>& video() const { return m_video; }
    // What the opener asked for.
    const KNVideoDetailRequest& request() const { return m_request; }
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    KNVideoDetailRequest m_request;
    std::shared_ptr<const platform::gdata::Entry> m_video;
    std::shared_ptr<platform::ui::ImageView> m_imageView;
    std::shared_ptr<platform::ui::Label> m_titleLabel;
};

} // namespace kinora
