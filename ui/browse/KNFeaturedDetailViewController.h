#pragma once

#include "platform/ui/SegmentedControl.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/chrome/YCContentLoading.h"

#include <memory>
#include <optional>
#include <string>

namespace kinora {

// A standard feed as a video list with a period choice above it (the trending feed has
// no period: its list covers the choice).
class KNFeaturedDetailViewController : public platform::ui::ViewController, public YCContentLoading {
public:
    explicit KNFeaturedDetailViewController(std::string url = {}) : m_url(std::move(url)) {}

    const std::string& url() const { return m_url; }
    void setURL(std::string url) { m_url = std::move(url); }
    std::shared_ptr<YCBaseListViewController> listViewController() const { return m_listViewController; }
    std::shared_ptr<platform::ui::SegmentedControl> segmentControl() const { return m_segmentControl; }
    // The period of the selected segment ("today", ...), nothing outside the table.
    std::optional<std::string> publishedDate() const;
    void onSegmentControllValueChanged();
    bool isTrending() const;

    bool isLoadingContent() const override { return m_listViewController && m_listViewController->isLoadingContent(); }
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    platform::gdata::Query queryForPeriod() const;

    std::string m_url;
    std::shared_ptr<YCBaseListViewController> m_listViewController;
    std::shared_ptr<platform::ui::SegmentedControl> m_segmentControl;
    std::shared_ptr<platform::ui::View> m_sizeMask;
};

} // namespace kinora
