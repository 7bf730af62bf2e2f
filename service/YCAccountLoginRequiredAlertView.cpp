/*
 * Shows the login-required alert and routes its answer. One shared delegate object forwards the
 * clicked button to the class's static handler, which runs the go-to-account callback stored by
 * setGoToAccountHandler. Until that callback is set, pressing Account does nothing.
 */
#include "service/YCAccountLoginRequiredAlertView.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "service/YCYouTubeSessionService.h"

#include <memory>

namespace kinora {

namespace {

// The alert's delegate stands for the class, which has no instances.
class ClassDelegate final : public platform::ui::AlertViewDelegate {
public:
    void clickedButtonAtIndex(platform::ui::AlertView&, int buttonIndex) override { YCAccountLoginRequiredAlertView::clickedButtonAtIndex(buttonIndex); }
};

std::shared_ptr<ClassDelegate>& classDelegate()
{
    // Created once on first use and kept for the life of the process, so every alert shares this
    // one delegate.
    static auto delegate = std::make_shared<ClassDelegate>();
    return delegate;
}

std::function<void()>& goToAccountHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

bool YCAccountLoginRequiredAlertView::alertIfNoSignedIn()
{
    const bool signedIn = YCYouTubeSessionService::sharedService()->isSignedIn();
    if (!signedIn)
        show();
    return signedIn;
}

void YCAccountLoginRequiredAlertView::show()
{
    auto alert = std::make_shared<platform::ui::AlertView>(kTitle, kMessage, classDelegate(), kAccountButton, std::vector<std::string> { kCancelButton });
    alert->show();
}

void YCAccountLoginRequiredAlertView::clickedButtonAtIndex(int buttonIndex)
{
    // Index 0 is the Account button, passed as the alert's first button. An empty handler is
    // skipped, because calling an empty std::function would throw std::bad_function_call.
    if (buttonIndex == 0 && goToAccountHandler())
        goToAccountHandler()();
}

void YCAccountLoginRequiredAlertView::setGoToAccountHandler(std::function<void()> handler)
{
    goToAccountHandler() = std::move(handler);
}

} // namespace kinora
