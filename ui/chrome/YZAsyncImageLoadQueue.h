#pragma once

#include "platform/foundation/OperationQueue.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "ui/chrome/YZAsyncImageLoadOperationDelegate.h"

#include <memory>
#include <string>

namespace kinora {

// Puts every picture from the network into its image view (class operations only). A
// recycled cell never shows the picture of the row it showed before, a slow answer never
// overwrites a picture set meanwhile, and pictures arrive decoded and scaled to the
// view's pixels. Lists pass their own queue, limited to a few downloads at once;
// everything else shares queue(). Main thread only.
class YZAsyncImageLoadQueue {
public:
    YZAsyncImageLoadQueue() = delete;

    // Requests of the default queue that run at once. Each runs on a thread of its own
    // while it downloads and decodes; a carousel or a screen of pictures must not start a
    // thread for every one of them.
    static constexpr int kDefaultQueueWidth = 4;

    // The default queue, kDefaultQueueWidth wide; created on first use, kept for the
    // process.
    static platform::OperationQueue& queue();

    // Clears the view's picture (it shows the placeholder) and, for a non-empty address,
    // cancels the earlier requests for this view and queues a new one on operationQueue
    // (the default queue when null).
    static void loadImageView(const std::shared_ptr<platform::ui::ImageView>&, const std::string& url, bool animated,
        std::weak_ptr<YZAsyncImageLoadOperationDelegate> delegate, platform::OperationQueue* operationQueue);
    static void loadImageView(const std::shared_ptr<platform::ui::ImageView>&, const std::string& url,
        platform::OperationQueue* operationQueue);

    // Whether a picture is still on its way to a view: queued, loading or being handed
    // over (a picture taken of the screen waits for them).
    static bool hasPendingLoads();

    // The artwork shown while a view has no picture: "thumbnail_placeholder".
    static platform::ui::Image::Pointer placeholderImage();
};

} // namespace kinora
