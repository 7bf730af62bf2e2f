#pragma once

namespace platform::ui {

class ActionSheet;

// What an action sheet tells its delegate. Every callback is optional.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(ActionSheet&, int /*buttonIndex*/) {}
    virtual void willDismissWithButtonIndex(ActionSheet&, int /*buttonIndex*/) {}
    virtual void didDismissWithButtonIndex(ActionSheet&, int /*buttonIndex*/) {}
    virtual void willPresentActionSheet(ActionSheet&) {}
    virtual void didPresentActionSheet(ActionSheet&) {}
    // The system cancelled the sheet (it is then dismissed with the cancel index).
    virtual void actionSheetCancel(ActionSheet&) {}
};

} // namespace platform::ui
