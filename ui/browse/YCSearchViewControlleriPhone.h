#pragma once

#include "platform/ui/ImageView.h"
#include "ui/browse/YCSearchViewController.h"

namespace kinora {

// The search screen on a phone: the field is the navigation bar's title, the suggestions
// cover the screen while it is edited, and the filters are a shade pulled down by its
// handle; closing the shade with Done searches again when a filter changed.
class YCSearchViewControlleriPhone : public YCSearchViewController {
public:
    static constexpr double kAnimationDuration = 0.25;
    static constexpr double kRingWidth = 72;
    static constexpr double kRingHeight = 26;
    // A handle let go at most this far down closes the shade.
    static constexpr double kCloseThreshold = 20;

    YCSearchViewControlleriPhone() = default;

    std::shared_ptr<platform::ui::Button> filterRing() const { return m_filterRing; }
    std::shared_ptr<platform::ui::ImageView> redLine() const { return m_redLine; }
    bool filterOpen() const { return m_filterOpen; }
    void setFilterOpen(bool open, bool animated = true);

    // The handle's drag: each move shifts the shade by the finger's vertical movement;
    // letting go decides open or closed. A touch that never moved toggles the shade.
    void filterRingStartDragging();
    void filterRingInDragging(double deltaY);
    void filterRingEndDragging(bool moved);

    void onSegmentControllValueChanged() override;
    void filterViewWillDisappear(YCSearchFilterViewController&) override;
    void searchBarCancelButtonClicked(platform::ui::SearchBar&) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;

protected:
    void layoutContent() override;
    void editingDidBegin() override;
    void editingDidEnd() override;

private:
    void placeShade(double ringY);
    void refreshNavigationItems();

    std::shared_ptr<platform::ui::Button> m_filterRing;
    std::shared_ptr<platform::ui::ImageView> m_redLine;
    bool m_filterOpen { false };
    bool m_dragging { false };
    double m_ringY { 0 };
};

} // namespace kinora
