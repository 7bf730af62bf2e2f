#include "ui/chrome/YZAsyncImageLoadQueue.h"

#include "ui/chrome/YZAsyncImageLoadOperation.h"

#include <algorithm>
#include <vector>

namespace kinora {

using namespace platform::ui;

namespace {

// Every request not yet delivered, in any queue, including those whose picture is
// already on its way to the main thread: a queue forgets an operation once its worker
// is done, and a recycled view must still cancel that one. Main thread only.
std::vector<std::weak_ptr<YZAsyncImageLoadOperation>>& outstanding()
{
    static std::vector<std::weak_ptr<YZAsyncImageLoadOperation>> operations;
    return operations;
}

} // namespace

platform::OperationQueue& YZAsyncImageLoadQueue::queue()
{
    // Lives for the process, like the platform's shared queues: a download still running
    // at exit is not waited for.
    static auto* shared = new platform::OperationQueue(kDefaultQueueWidth);
    return *shared;
}

bool YZAsyncImageLoadQueue::hasPendingLoads()
{
    return std::any_of(outstanding().begin(), outstanding().end(), [](const std::weak_ptr<YZAsyncImageLoadOperation>& weak) {
        const auto operation = weak.lock();
        return operation && !operation->isCancelled();
    });
}

Image::Pointer YZAsyncImageLoadQueue::placeholderImage() { return Image::imageNamed("thumbnail_placeholder"); }

void YZAsyncImageLoadQueue::loadImageView(const std::shared_ptr<ImageView>& imageView, const std::string& url, platform::OperationQueue* operationQueue)
{
    loadImageView(imageView, url, false, {}, operationQueue);
}

void YZAsyncImageLoadQueue::loadImageView(const std::shared_ptr<ImageView>& imageView, const std::string& url, bool animated,
    std::weak_ptr<YZAsyncImageLoadOperationDelegate> delegate, platform::OperationQueue* operationQueue)
{
    if (!imageView)
        return;
    imageView->setImage(nullptr);
    if (!imageView->placeholderImage())
        imageView->setPlaceholderImage(placeholderImage());
    if (url.empty())
        return;
    platform::OperationQueue& queue = operationQueue ? *operationQueue : YZAsyncImageLoadQueue::queue();

    auto& operations = outstanding();
    std::erase_if(operations, [&](const std::weak_ptr<YZAsyncImageLoadOperation>& weak) {
        auto operation = weak.lock();
        if (!operation)
            return true;
        // The request of the row this view showed before.
        if (operation->targets(imageView.get())) {
            operation->cancel();
            return true;
        }
        return false;
    });

    auto operation = std::make_shared<YZAsyncImageLoadOperation>(std::move(delegate), animated, imageView, url);
    operations.push_back(operation);
    imageView->setImage(nullptr);
    queue.addOperation(operation);
}

} // namespace kinora
