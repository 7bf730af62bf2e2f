/*
 * Declares the category screen. It keeps the category's display name and code, owns the segmented
 * control, the container view and the embedded list, and reports loading through the list.
 * updateFeedURL is the shared step that both change handlers run before they act on the list.
 */
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/SegmentedControl.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/chrome/YCContentLoading.h"

#include <memory>
#include <string>

namespace kinora {

// One category's videos: recently featured, top rated or most popular in the region.
class KNCategoriesDetailViewController : public platform::ui::ViewController, public YCContentLoading {
public:
    KNCategoriesDetailViewController(std::string category = {}, std::string categoryCode = {});

    const std::string& category() const { return m_category; }
    void setCategory(std::string v) { m_category = std::move(v); }
    const std::string& categoryCode() const { return m_categoryCode; }
    void setCategoryCode(std::string v) { m_categoryCode = std::move(v); }
    std::shared_ptr<YCBaseListViewController> videoListViewController() const { return m_videoListViewController; }
    std::shared_ptr<platform::ui::SegmentedControl> segmentControl() const { return m_segmentControl; }

    void updateFeedURL();
    void onSegmentControlChanged();
    void onRegionChanged();

    // Reports false until the list exists, then forwards the list's own loading state.
    bool isLoadingContent() const override { return m_videoListViewController && m_videoListViewController->isLoadingContent(); }
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    std::string m_category;
    std::string m_categoryCode;
    std::shared_ptr<YCBaseListViewController> m_videoListViewController;
    std::shared_ptr<platform::ui::SegmentedControl> m_segmentControl;
    std::shared_ptr<platform::ui::View> m_container;
    // Keeps the registration for region-change notifications made in viewDidLoad.
    platform::ObserverToken m_regionObserver;
};

} // namespace kinora
