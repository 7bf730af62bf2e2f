#pragma once

namespace kinora {

class YCSearchFilterViewController;

// What the filter screen tells the search screen. Both callbacks are optional.
class KNSearchFilterViewControllerDelegate {
public:
    virtual ~KNSearchFilterViewControllerDelegate() = default;
    // Done was tapped.
    virtual void filterViewWillDisappear(YCSearchFilterViewController&) {}
    // Another choice of a section was made.
    virtual void filterViewSelectionDidChange(YCSearchFilterViewController&) {}
};

} // namespace kinora
