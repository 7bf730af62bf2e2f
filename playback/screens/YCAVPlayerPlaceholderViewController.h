#pragma once

#include "platform/ui/ViewController.h"

namespace kinora {

// The empty page of the now-playing tab; its tab shows the "now_playing" image.
class YCAVPlayerPlaceholderViewController : public platform::ui::ViewController {
public:
    YCAVPlayerPlaceholderViewController();
};

} // namespace kinora
