/*
 * Loads one thumbnail on a queue worker: main() fetches the bytes from a file URL or through the
 * HTTP cache, decodes them within fixed limits and posts the picture to the main thread. There
 * loadImage puts it into the view if the view is still alive and still empty, fading it in when it
 * took a while. The view's size and the screen scale are copied at construction, so the worker
 * never touches the view.
 */
#include "ui/chrome/YZAsyncImageLoadOperation.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/FileURL.h"
#include "platform/net/HttpCache.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/Screen.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <span>

namespace kinora {

using namespace platform::ui;

namespace {

// A picture that arrives this soon after its download began goes in without a fade.
constexpr std::chrono::milliseconds kFadeThreshold { 50 };
constexpr double kFadeDuration = 0.25;

} // namespace

platform::ui::ImageDecodeLimits YZAsyncImageLoadOperation::decodeLimits()
{
    ImageDecodeLimits limits;
    // At most 4096 × 4096 = 16,777,216 pixels, 8192 on either side, 64 MiB of working memory and
    // 256 KiB per chunk.
    limits.maxPixels = 4096ull * 4096ull;
    limits.maxDimension = 8192;
    limits.maxWorkingBytes = 64u * 1024 * 1024;
    limits.maxChunkBytes = 256 * 1024;
    return limits;
}

YZAsyncImageLoadOperation::YZAsyncImageLoadOperation(std::weak_ptr<YZAsyncImageLoadOperationDelegate> delegate, bool animated,
    const std::shared_ptr<ImageView>& imageView, std::string imageUrl)
    : m_delegate(std::move(delegate))
    , m_animated(animated)
    , m_imageView(imageView)
    , m_target(imageView.get())
    , m_imageUrl(std::move(imageUrl))
    , m_targetSize(imageView ? imageView->bounds().size : Size {})
    , m_scale(Screen::mainScreen().scale())
{
}

void YZAsyncImageLoadOperation::main()
{
    if (isCancelled())
        return;
    m_startTime = platform::RunLoop::main().now();

    const auto body = pictureBytes();
    // Missing or empty bytes end the operation with no delivery: loadImage does not run and the
    // delegate hears nothing.
    if (!body || body->empty())
        return;

    const std::span bytes(reinterpret_cast<const std::uint8_t*>(body->data()), body->size());
    // A view with empty bounds gets the picture at its own size; otherwise the picture is decoded
    // to fill the view's size at the screen's scale.
    auto decoded = m_targetSize.isEmpty() ? ImageDecoder::decode(bytes, m_scale, std::nullopt, decodeLimits())
                                          : ImageDecoder::decodeToFill(bytes, m_targetSize, m_scale, decodeLimits());
    // Data that is not a picture (or not one fit to show) delivers an empty picture.
    Image::Pointer picture = decoded ? *decoded : nullptr;
    auto self = std::static_pointer_cast<YZAsyncImageLoadOperation>(shared_from_this());
    // The posted block holds the operation strongly, so it stays alive after the worker is done
    // until delivery.
    platform::RunLoop::performOnMain([self = std::move(self), picture = std::move(picture)] { self->loadImage(picture); });
}

std::optional<std::string> YZAsyncImageLoadOperation::pictureBytes() const
{
    // A downloaded video's thumbnail is a file of its own.
    if (const auto path = platform::net::pathOfFileURL(m_imageUrl)) {
        std::error_code error;
        const auto size = std::filesystem::file_size(*path, error);
        // A size error or a file over kMaxBodyBytes (8 MiB) reads nothing.
        if (error || size > kMaxBodyBytes)
            return std::nullopt;
        std::ifstream file(*path, std::ios::binary);
        std::string bytes(size, '\0');
        if (!file.read(bytes.data(), static_cast<std::streamsize>(size)))
            return std::nullopt;
        return bytes;
    }
    auto request = platform::net::HttpRequest::get(m_imageUrl);
    request.totalTimeout = platform::net::HttpSession::kSmallRequestTimeout;
    request.maxBodyBytes = kMaxBodyBytes;
    // Pictures come from the HTTP cache when they can: scrolling back asks for nothing.
    // A cancelled request's picture would be dropped anyway: stop moving its bytes.
    auto response = platform::net::HttpCache::shared()->perform(platform::net::HttpSession::forCurrentThread(), request,
        [this] { return isCancelled(); });
    if (!response)
        return std::nullopt;
    return std::move(response->body);
}

void YZAsyncImageLoadOperation::loadImage(Image::Pointer picture)
{
    auto view = m_imageView.lock();
    if (!view || view->image() || isCancelled())
        return;
    // Example: a cached picture delivered 10 ms after the start goes in at once; one that takes 50
    // ms or more cross-dissolves over 0.25 s. A null picture never fades.
    const bool fade = m_animated && picture && platform::RunLoop::main().now() - m_startTime >= kFadeThreshold;
    if (!fade) {
        view->setImage(std::move(picture));
    } else {
        View::transitionWithView(view, kFadeDuration, AnimationOptionTransitionCrossDissolve, [&] { view->setImage(picture); },
            [delegate = m_delegate](bool) {
                if (auto strong = delegate.lock())
                    strong->didImageLoad();
            });
    }
    // willImageLoad follows every delivery that reaches this point, while didImageLoad comes only
    // at the end of a fade.
    if (auto delegate = m_delegate.lock())
        delegate->willImageLoad();
}

} // namespace kinora
