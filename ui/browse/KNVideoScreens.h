#pragma once

#include "platform/gdata/Entry.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace kinora {

// Makes the screen that opens a video from a list. Until the video detail screen exists
// this is a placeholder; whoever builds the detail screen replaces the factory.
class KNVideoScreens {
public:
    using Factory = std::function<std::shared_ptr<platform::ui::ViewController>(std::shared_ptr<const platform::gdata::Entry> video, bool autoPlay)>;

    static std::shared_ptr<platform::ui::ViewController> newVideoDetailViewController(std::shared_ptr<const platform::gdata::Entry> video, bool autoPlay);
    static void setFactory(Factory);
};

} // namespace kinora
