#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Operation.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageDecoder.h"
#include "platform/ui/ImageView.h"
#include "ui/chrome/YZAsyncImageLoadOperationDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace kinora {

// One thumbnail request: downloads a picture on a worker of its queue, decodes it there
// (JPEG straight to near the view's pixel size by DCT scaling) and scales it to the
// view's pixels, then hands it to the main thread, where it goes into the view unless
// the request was cancelled or the view got a picture meanwhile. Holds its view and
// delegate weakly. Made by YZAsyncImageLoadQueue; every field is set before the
// operation is queued and only read afterwards, except startTime (below).
class YZAsyncImageLoadOperation final : public platform::Operation {
public:
    // A thumbnail answer larger than this is not read; a picture announcing more pixels
    // than the limits is refused by its header before it is decoded.
    static constexpr std::uint64_t kMaxBodyBytes = 8ull * 1024 * 1024;
    static platform::ui::ImageDecodeLimits decodeLimits();

    YZAsyncImageLoadOperation(std::weak_ptr<YZAsyncImageLoadOperationDelegate> delegate, bool animated,
        const std::shared_ptr<platform::ui::ImageView>& imageView, std::string imageUrl);

    std::weak_ptr<YZAsyncImageLoadOperationDelegate> delegate() const { return m_delegate; }
    bool animated() const { return m_animated; }
    std::shared_ptr<platform::ui::ImageView> imageView() const { return m_imageView.lock(); }
    bool targets(const platform::ui::ImageView* view) const { return m_target == view && !m_imageView.expired(); }
    const std::string& imageUrl() const { return m_imageUrl; }
    // When the download began; written on the worker before the picture is posted to the
    // main thread, read there afterwards (the post orders the two).
    platform::Clock::TimePoint startTime() const { return m_startTime; }

    // Delivery on the main thread: puts the picture in (nullptr: data that is not a
    // picture, which leaves the view on its placeholder) and tells the delegate.
    void loadImage(platform::ui::Image::Pointer);

protected:
    void main() override;

private:
    // The picture's bytes: a local file's, or the network's through the HTTP cache.
    std::optional<std::string> pictureBytes() const;

    const std::weak_ptr<YZAsyncImageLoadOperationDelegate> m_delegate;
    const bool m_animated;
    const std::weak_ptr<platform::ui::ImageView> m_imageView;
    const platform::ui::ImageView* const m_target; // identity only, never dereferenced
    const std::string m_imageUrl;
    // The view's bounds and the screen's scale when the request was made: the worker
    // never reads the view.
    const platform::ui::Size m_targetSize;
    const double m_scale;
    platform::Clock::TimePoint m_startTime {};
};

} // namespace kinora
