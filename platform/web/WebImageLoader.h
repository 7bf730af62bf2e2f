#pragma once

#include "platform/ui/Image.h"

#include <functional>
#include <string>

namespace platform::web {

// Fetches the pictures a page shows. The application gives its web views the thumbnail
// loader's queue through this; a view without one shows no pictures from the network.
// Main thread only; the completion runs on the main thread with the decoded picture at
// its full size. A picture that cannot be had may never be answered: the page simply
// goes without it.
class WebImageLoader {
public:
    using Completion = std::function<void(ui::Image::Pointer)>;
    virtual ~WebImageLoader() = default;
    virtual void loadImage(const std::string& url, Completion) = 0;
};

} // namespace platform::web
