#pragma once

#include "platform/ui/Image.h"

#include <string>

namespace kinora {

// Tab and page icons, looked up by name among the application's images. Until an image
// of that name is installed, a plain drawn mark stands in for it (a ring with the
// name's initial), so every tab shows an icon.
class YCTabIcons {
public:
    static platform::ui::Image::Pointer imageNamed(const std::string& name);
};

} // namespace kinora
