#pragma once

#include "platform/foundation/Timer.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <string>

namespace kinora {

// One page of the "More" grid: the page's tab icon (a 20-point template in the ink
// colour, 10 points from the left) and its title beside it (or centred without an icon).
// Touching it shows a dark red selection with white ink; 0.1 s after the touch ends the
// button is back at rest. Disabled, its ink is light grey.
class YCMoreButton : public platform::ui::Control {
public:
    static constexpr double kIconSize = 20;
    static constexpr double kReleaseDelay = 0.1;

    YCMoreButton(std::string title, platform::ui::Image::Pointer image);

    const std::string& title() const { return m_title; }
    // Whether the selection background shows.
    bool showsSelection() const { return m_showsSelection; }
    // The colour the icon and the title are drawn in now.
    platform::ui::Color inkColor() const;

    std::string accessibilityLabel() const override { return m_title; }
    void setHighlighted(bool) override;
    void setEnabled(bool) override;
    void draw(platform::ui::GraphicsContext&, platform::ui::Rect dirty) const override;

private:
    std::string m_title;
    platform::ui::Image::Pointer m_image;
    bool m_showsSelection { false };
    platform::Timer m_releaseTimer;
};

} // namespace kinora
