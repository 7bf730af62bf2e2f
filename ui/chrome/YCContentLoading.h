#pragma once

namespace kinora {

// A screen that loads its content (a feed, a list from the store) says whether a load
// is still under way, so a picture of the screen can wait for the content.
class YCContentLoading {
public:
    virtual ~YCContentLoading() = default;
    virtual bool isLoadingContent() const = 0;
};

} // namespace kinora
