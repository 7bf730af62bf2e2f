#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

#include <chrono>
#include <functional>

namespace platform::ui {

// When a player's controls show: any input shows them and restarts one timer, which hides
// them after a quiet spell; while something holds them (paused, at the end, a failure, the
// pointer over them, a drag of the scrubber) they stay, and the spell starts again when the
// last hold lets go. Runs on the main run loop's clock. Main thread only.
class PlayerControlsVisibility {
public:
    static constexpr Clock::Duration kHideDelay = std::chrono::seconds(3);

    enum Hold : unsigned {
        HoldPaused = 1 << 0,
        HoldEnded = 1 << 1,
        HoldFailed = 1 << 2,
        HoldHovered = 1 << 3,
        HoldScrubbing = 1 << 4,
    };

    // `changed` hears every change of visibility, never a repeat.
    explicit PlayerControlsVisibility(std::function<void(bool visible)> changed);
    PlayerControlsVisibility(const PlayerControlsVisibility&) = delete;
    PlayerControlsVisibility& operator=(const PlayerControlsVisibility&) = delete;

    bool visible() const { return m_visible; }
    unsigned holds() const { return m_holds; }

    // Pointer motion, a click or a key: show, and hide after the delay unless held.
    void userDidInteract();
    // A hold that begins shows the controls.
    void setHold(Hold, bool on);
    // Hides at once unless held (a second click on the picture).
    void hide();

private:
    void setVisible(bool);
    void restartTimer();

    std::function<void(bool)> m_changed;
    bool m_visible { true };
    unsigned m_holds { 0 };
    Timer m_timer;
};

} // namespace platform::ui
