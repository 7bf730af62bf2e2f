#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <string>

namespace kinora {

// One page of the "More" grid: the page's tab icon, drawn as a template in the dark
// text colour (golden when disabled), and its title beside it on a light tile.
class YCMoreButton : public platform::ui::Control {
public:
    YCMoreButton(std::string title, platform::ui::Image::Pointer image);

    const std::string& title() const { return m_title; }
    std::string accessibilityLabel() const override { return m_title; }
    void draw(platform::ui::GraphicsContext&, platform::ui::Rect dirty) const override;

private:
    std::string m_title;
    platform::ui::Image::Pointer m_image;
};

} // namespace kinora
