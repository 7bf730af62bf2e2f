/*
 * Passes the window's activity changes to the shared delegate when one is set, and answers each
 * close request with close now or ask first, asking through KNQuitQuestion and closing later
 * through the given closeWindow callback.
 */
#include "app/KNWindowLifecycle.h"

#include "app/KNQuitQuestion.h"
#include "app/YCAppDelegate.h"

namespace kinora {

// Without a shouldAsk, the shared download service decides.
KNWindowLifecycle::KNWindowLifecycle(std::function<void()> closeWindow, std::function<bool()> shouldAsk)
    : m_closeWindow(std::move(closeWindow))
    , m_shouldAsk(shouldAsk ? std::move(shouldAsk) : std::function<bool()>([] { return KNQuitQuestion::shouldAskBeforeQuitting(); }))
{
}

void KNWindowLifecycle::windowWillResignActive()
{
    if (const auto& delegate = YCAppDelegate::sharedDelegate())
        delegate->applicationWillResignActive();
}

void KNWindowLifecycle::windowDidEnterBackground()
{
    if (const auto& delegate = YCAppDelegate::sharedDelegate())
        delegate->applicationDidEnterBackground();
}

void KNWindowLifecycle::windowWillEnterForeground()
{
    if (const auto& delegate = YCAppDelegate::sharedDelegate())
        delegate->applicationWillEnterForeground();
}

void KNWindowLifecycle::windowDidBecomeActive()
{
    if (const auto& delegate = YCAppDelegate::sharedDelegate())
        delegate->applicationDidBecomeActive();
}

platform::ui::CloseDecision KNWindowLifecycle::windowShouldClose()
{
    // While the question is up, more close requests keep the window open and show no second alert.
    if (m_asking)
        return platform::ui::CloseDecision::AskFirst;
    if (!m_shouldAsk())
        return platform::ui::CloseDecision::CloseNow;
    // Either answer clears m_asking, so a later close request is judged afresh.
    m_asking = true;
    // The answer may come after the window's session has gone.
    const std::weak_ptr<KNWindowLifecycle> weakThis = weak_from_this();
    KNQuitQuestion::ask(
        [weakThis] {
            if (auto self = weakThis.lock()) {
                self->m_asking = false;
                self->m_closeWindow();
            }
        },
        [weakThis] {
            if (auto self = weakThis.lock())
                self->m_asking = false;
        });
    return platform::ui::CloseDecision::AskFirst;
}

} // namespace kinora
