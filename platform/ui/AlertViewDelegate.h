#pragma once

namespace platform::ui {

class AlertView;

// What an alert tells its delegate. Every callback is optional. The index is that of
// the button chosen (the cancel button, when there is one, is index 0).
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView&, int /*buttonIndex*/) {}
    virtual void willDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) {}
    virtual void didDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void alertViewCancel(AlertView&) {}
    // Whether the first other button may be chosen given the text typed so far.
    virtual bool alertViewShouldEnableFirstOtherButton(AlertView&) { return true; }
};

} // namespace platform::ui
