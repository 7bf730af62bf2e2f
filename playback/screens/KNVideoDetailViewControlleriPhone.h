#pragma once

#include "playback/screens/KNVideoDetailViewController.h"

namespace platform::ui {
class GestureRecognizer;
}

namespace kinora {

// The phone layout: in portrait the player across the top (16:9) with the segment bar
// below it and the pages filling the rest; the pages can be raised over most of the
// player (a swipe up on the player or the segment bar, down lowers them). In landscape
// the player fills the screen.
class KNVideoDetailViewControlleriPhone : public KNVideoDetailViewController {
public:
    static constexpr double kSegmentBarHeight = 41;
    // Raised pages cover this share of the player's height (135 of 180 points).
    static constexpr double kRaisedShare = 135.0 / 180.0;
    // Windows shorter than this are the short phone screen.
    static constexpr double kTallScreenHeight = 568;
    static constexpr double kRaiseDuration = 0.3;

    void viewDidLoad() override;
    // The navigation bar takes the toolbar's background while this screen shows.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool fullsizeTabViews() const { return m_fullsizeTabViews; }
    // Raises or lowers the pages with a relayout, animated over 0.3 s when asked.
    void setFullsizeTabViews(bool raised, bool animated);
    // Up raises the pages, down lowers them.
    void didSwipeOnMovieView(platform::ui::GestureRecognizer&);
    // On a short screen the first touch on the segment bar raises the pages, once.
    void onSegementControlTouchDown(platform::ui::Control&) override;

protected:
    void layoutForSize(platform::ui::Size) override;

private:
    bool hasTallScreen();
    // The navigation bar and the tab bar are hidden in landscape; changed after the
    // layout pass, since hiding them lays the screen out again.
    void showBarsLater(bool shown);
    void showBars(bool shown);
    bool m_fullsizeTabViews { false };
    bool m_raisedByTouch { false };
    bool m_barsShown { true };
    bool m_barsChangePending { false };
};

} // namespace kinora
