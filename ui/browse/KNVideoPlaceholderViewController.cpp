/*
 * Shows the requested video's largest thumbnail in a 16:9 box with its title below, both taken
 * from the request's video entry.
 */
#include "ui/browse/KNVideoPlaceholderViewController.h"

#include "service/YCFeedStringGenerator.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YZAsyncImageLoadQueue.h"

namespace kinora {

using namespace platform::ui;

KNVideoPlaceholderViewController::KNVideoPlaceholderViewController(KNVideoDetailRequest request)
    : m_request(std::move(request))
    , m_video(m_request.video)
{
    // Only a request that carries a video entry gets a title and content; one naming a history
    // record, ID or playlist leaves both empty.
    if (m_video)
        setTitle(YCFeedStringGenerator::titleOfVideo(*m_video));
}

void KNVideoPlaceholderViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    container()->setBackgroundColor(YCPalette::whiteColor());
    m_imageView = std::make_shared<ImageView>();
    m_imageView->setContentMode(ContentMode::ScaleAspectFit);
    m_imageView->setAccessibilityIdentifier("VideoThumbnail");
    m_titleLabel = std::make_shared<Label>();
    m_titleLabel->setNumberOfLines(3);
    m_titleLabel->setFont(Font::boldSystemFontOfSize(16));
    m_titleLabel->setTextColor(YCPalette::darkTextColor());
    m_titleLabel->setAccessibilityIdentifier("VideoTitle");
    container()->addSubview(m_imageView);
    container()->addSubview(m_titleLabel);
    if (m_video) {
        m_titleLabel->setText(YCFeedStringGenerator::titleOfVideo(*m_video));
        const auto url = YCFeedStringGenerator::thumbnailLargestUrlOfVideo(*m_video);
        YZAsyncImageLoadQueue::loadImageView(m_imageView, url.value_or(""), nullptr);
    }
}

void KNVideoPlaceholderViewController::viewWillLayoutSubviews()
{
    YCAdsDisplayViewController::viewWillLayoutSubviews();
    const Rect b = container()->bounds();
    // The image is 20 narrower than the container, capped at 640. A container 340 wide gives a 320
    // by 180 image at x 10 with the title at y 200; one 1000 wide gives 640 by 360 at x 180.
    const double width = std::min(b.width() - 20, 640.0);
    m_imageView->setFrame({ (b.width() - width) / 2, 10, width, width * 9 / 16 });
    m_titleLabel->setFrame({ 10, 20 + width * 9 / 16, b.width() - 20, 60 });
}

} // namespace kinora
