#pragma once

namespace kinora {

// Told by a thumbnail operation about its picture, on the main thread. Both optional.
class YZAsyncImageLoadOperationDelegate {
public:
    virtual ~YZAsyncImageLoadOperationDelegate() = default;
    // Right after the picture is put into the view.
    virtual void willImageLoad() { }
    // When the picture's fade-in has finished (never without a fade).
    virtual void didImageLoad() { }
};

} // namespace kinora
