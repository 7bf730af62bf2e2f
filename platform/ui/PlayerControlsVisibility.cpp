/*
 * Decides whether player controls show. Input shows them and arms a one-shot hide timer. Holds are
 * bits OR-ed into m_holds that keep the controls up and stop the timer, and releasing the last
 * hold re-arms it. setVisible reports only real changes to the callback. The constructor arms the
 * timer at once, so controls that start visible hide after kHideDelay with no input.
 */
#include "platform/ui/PlayerControlsVisibility.h"

namespace platform::ui {

PlayerControlsVisibility::PlayerControlsVisibility(std::function<void(bool)> changed)
    : m_changed(std::move(changed))
{
    restartTimer();
}

void PlayerControlsVisibility::userDidInteract()
{
    setVisible(true);
    restartTimer();
}

void PlayerControlsVisibility::setHold(Hold hold, bool on)
{
    const unsigned before = m_holds;
    // Setting a bit already set, or clearing one already clear, leaves m_holds equal and returns
    // early.
    m_holds = on ? (m_holds | hold) : (m_holds & ~static_cast<unsigned>(hold));
    if (m_holds == before)
        return;
    if (on) {
        setVisible(true);
        m_timer.invalidate();
    } else if (m_holds == 0) {
        // Releasing one of two holds keeps the controls up; only the last release restarts the
        // countdown.
        restartTimer();
    }
}

void PlayerControlsVisibility::hide()
{
    if (m_holds != 0)
        return;
    m_timer.invalidate();
    setVisible(false);
}

void PlayerControlsVisibility::restartTimer()
{
    if (m_holds != 0) {
        m_timer.invalidate();
        return;
    }
    // The timer holds this object by address; it is a member, so it dies first.
    m_timer = Timer(RunLoop::main(), kHideDelay, Timer::Repeats::No, [this] {
        // Rechecked when the timer fires, in case a hold began after it was armed.
        if (m_holds == 0)
            setVisible(false);
    });
}

void PlayerControlsVisibility::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_changed)
        m_changed(visible);
}

} // namespace platform::ui
