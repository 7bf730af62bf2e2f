/*
 * Helpers the account commands share: waiting on the main run loop for an asynchronous answer,
 * refusing a command when nobody is signed in, and turning a service error into a failed command's
 * message.
 */
#include "service/commands/AccountCommandSupport.h"

#include "platform/foundation/RunLoop.h"
#include "service/YCAccountLoginRequiredAlertView.h"
#include "service/YCYouTubeSessionService.h"

namespace kinora::account {

bool waitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout)
{
    return platform::RunLoop::main().runUntil(predicate, timeout);
}

std::optional<int> requireSignedIn(platform::cli::CommandContext& context)
{
    if (YCYouTubeSessionService::sharedService()->isSignedIn())
        return std::nullopt;
    // In JSON mode the refusal is also emitted as an object holding the alert's title and message;
    // in both modes the same text then becomes the failure.
    if (context.json())
        context.emit({ { "refused", { { "title", YCAccountLoginRequiredAlertView::kTitle }, { "message", YCAccountLoginRequiredAlertView::kMessage } } } });
    return context.fail(std::string(YCAccountLoginRequiredAlertView::kTitle) + ": " + YCAccountLoginRequiredAlertView::kMessage);
}

int failWithError(platform::cli::CommandContext& context, const platform::Error& error)
{
    // The expired session's error says everything in its domain.
    if (error.userInfo().empty() && error.code() == 400 && error.domain().find(' ') != std::string::npos)
        return context.fail(error.domain());
    // A domain without a space, such as the service's own error domain, never takes the branch
    // above and is printed by its description.
    return context.fail(error.localizedDescription());
}

} // namespace kinora::account
