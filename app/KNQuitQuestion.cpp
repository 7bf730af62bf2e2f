/*
 * Decides whether closing must ask first and shows a two-button alert whose delegate calls back
 * quit or cancelled. The delegate holds a strong reference to itself until a button is clicked,
 * since the alert holds it only weakly.
 */
#include "app/KNQuitQuestion.h"

#include "cache/YCVideoDownloadService.h"
#include "core/Localized.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"

namespace kinora {

using namespace platform::ui;

namespace {

// Keeps itself alive while its alert is shown (the alert holds its delegate weakly).
class QuitAlertDelegate : public AlertViewDelegate {
public:
    QuitAlertDelegate(std::function<void()> quit, std::function<void()> cancelled)
        : m_quit(std::move(quit))
        , m_cancelled(std::move(cancelled))
    {
    }
    void keepAliveUntilAnswered(std::shared_ptr<QuitAlertDelegate> self) { m_self = std::move(self); }

    void clickedButtonAtIndex(AlertView&, int buttonIndex) override
    {
        // Moving m_self into a local ends the self-reference yet keeps the object alive until this
        // call returns, even if a callback drops the alert.
        const auto keep = std::move(m_self);
        // Index 1 is taken as Quit; any other index runs cancelled.
        if (buttonIndex == 1 && m_quit)
            m_quit();
        else if (buttonIndex != 1 && m_cancelled)
            m_cancelled();
    }

private:
    std::function<void()> m_quit;
    std::function<void()> m_cancelled;
    std::shared_ptr<QuitAlertDelegate> m_self;
};

} // namespace

bool KNQuitQuestion::shouldAskBeforeQuitting(const YCVideoDownloadService* downloads)
{
    // A null service, one that only keeps the rules, or one with no operations closes without
    // asking.
    return downloads && downloads->runsDownloads() && !downloads->operations().empty();
}

bool KNQuitQuestion::shouldAskBeforeQuitting()
{
    return shouldAskBeforeQuitting(YCVideoDownloadService::sharedService().get());
}

void KNQuitQuestion::ask(std::function<void()> quit, std::function<void()> cancelled)
{
    auto delegate = std::make_shared<QuitAlertDelegate>(std::move(quit), std::move(cancelled));
    delegate->keepAliveUntilAnswered(delegate);
    auto alert = std::make_shared<AlertView>(localized("Quit_While_Downloading"), localized("Quit_While_Downloading_Detail"), delegate,
        localized("Cancel"), std::vector<std::string> { localized("Quit") });
    alert->setTag(kAlertTag);
    alert->show();
}

} // namespace kinora
