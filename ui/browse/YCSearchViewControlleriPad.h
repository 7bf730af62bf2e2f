#pragma once

#include "ui/browse/YCSearchViewController.h"

namespace kinora {

// The search screen on a tablet: the field on the right of the navigation bar with the
// suggestions in a panel under it, the switch as the bar's title, and the filters in a
// panel that slides in from the left; every filter change searches at once.
class YCSearchViewControlleriPad : public YCSearchViewController {
public:
    static constexpr double kFieldWidth = 200;
    static constexpr double kPopupWidth = 250;
    static constexpr double kPopupHeight = 400;
    static constexpr double kAnimationDuration = 0.25;

    YCSearchViewControlleriPad() = default;

    // The panel that holds the suggestion list while the field is edited.
    std::shared_ptr<platform::ui::View> suggestionPopupController() const { return m_suggestionPopup; }
    bool filterEnabled() const { return m_filterEnabled; }
    void setFilterEnabled(bool enabled);
    double filterWidth();

    void didtapOnFilterButton() override;
    void onSegmentControllValueChanged() override;
    void filterViewSelectionDidChange(YCSearchFilterViewController&) override;

    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override;

protected:
    void layoutContent() override;
    void editingDidBegin() override;
    void editingDidEnd() override;
    void textDidChangeInField() override;

private:
    std::shared_ptr<platform::ui::View> m_suggestionPopup;
    bool m_filterEnabled { false };
};

} // namespace kinora
