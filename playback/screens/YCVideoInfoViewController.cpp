/*
 * Builds and lays out the video information page. viewDidLoad creates a scroll view holding the
 * title, author button, view-count, upload-date and rating labels, a rating bar and the
 * description, then calls update. update fills these from m_video through YCFeedStringGenerator,
 * and hides the scroll view when there is no video. viewWillLayoutSubviews stacks them top to
 * bottom and sets the content size, and viewWillAppear replays the bar's fill from zero. Calling
 * update before viewDidLoad does nothing, so a video set earlier is shown by viewDidLoad's own
 * call to update.
 */
#include "playback/screens/YCVideoInfoViewController.h"

#include "core/Localized.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "service/YCFeedStringGenerator.h"
#include "service/YCStringUtil.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

namespace {

// Zero lines lets a label wrap to any height; layout measures the wrapped height with
// sizeThatFits.
std::shared_ptr<Label> makeInfoLabel(Font font, Color color, const char* identifier)
{
    auto label = std::make_shared<Label>();
    label->setFont(font);
    label->setTextColor(color);
    label->setNumberOfLines(0);
    label->setAccessibilityIdentifier(identifier);
    return label;
}

} // namespace

double YCVideoInfoViewController::ratingProgress(std::int64_t likes, std::int64_t dislikes)
{
    // A total of zero or less gives a full bar instead of a division by zero. For example, 30
    // likes and 10 dislikes give 30 / 40 = 0.75.
    if (likes + dislikes <= 0)
        return 1.0;
    return static_cast<double>(likes) / static_cast<double>(likes + dislikes);
}

void YCVideoInfoViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(YCPalette::whiteColor());
    m_scrollView = std::make_shared<ScrollView>();
    view()->addSubview(m_scrollView);
    m_titleLabel = makeInfoLabel(Font::boldSystemFontOfSize(16), YCPalette::darkTextColor(), "VideoTitle");
    m_authorLabel = std::make_shared<Button>();
    m_authorLabel->setAccessibilityIdentifier("VideoAuthor");
    m_authorLabel->setTitleColor(YCPalette::toolBarButtonHightlightedColor());
    m_authorLabel->setTitleColor(YCPalette::darkGoldenTextColor(), ControlStateHighlighted);
    // shared_from_this needs the controller to be held by a shared_ptr by the time viewDidLoad
    // runs.
    m_authorLabel->addTarget(std::static_pointer_cast<YCVideoInfoViewController>(shared_from_this()), &YCVideoInfoViewController::didTapOnAuthor, ControlEventTouchUpInside);
    m_viewCountLabel = makeInfoLabel(Font::systemFontOfSize(13), YCPalette::goldenTextColor(), "VideoViews");
    m_uploadDateLabel = makeInfoLabel(Font::systemFontOfSize(13), YCPalette::goldenTextColor(), "VideoUploadDate");
    m_ratingLabel = makeInfoLabel(Font::systemFontOfSize(13), YCPalette::goldenTextColor(), "VideoRating");
    m_ratingView = std::make_shared<ProgressView>();
    m_ratingView->setProgressTintColor(YCPalette::toolBarButtonHightlightedColor());
    m_descLabel = makeInfoLabel(Font::systemFontOfSize(14), YCPalette::darkTextColor(), "VideoDescription");
    // The order of adding subviews does not set their positions; viewWillLayoutSubviews places
    // every one of them explicitly.
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>> { m_titleLabel, m_authorLabel, m_viewCountLabel, m_uploadDateLabel, m_ratingLabel, m_ratingView, m_descLabel })
        m_scrollView->addSubview(v);
    // Shows a video that was set before the view loaded.
    update();
}

void YCVideoInfoViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Before loading, m_ratingView is still null; without a video, the bar keeps whatever update
    // last set.
    if (!m_ratingView || !m_video)
        return;
    // The bar grows from nothing each time the page comes on screen.
    const double progress = ratingProgress(YCFeedStringGenerator::likeCountOfVideo(*m_video).value_or(0), YCFeedStringGenerator::dislikeCountOfVideo(*m_video).value_or(0));
    // Jumping to 0 without animation makes the animated call below always start from an empty bar.
    m_ratingView->setProgress(0.0);
    m_ratingView->setProgress(progress, true);
}

void YCVideoInfoViewController::update()
{
    // Before viewDidLoad none of the subviews exist, so there is nothing to fill yet.
    if (!m_scrollView)
        return;
    m_scrollView->setHidden(!m_video);
    if (!m_video)
        return;
    const auto& video = *m_video;
    m_titleLabel->setText(YCFeedStringGenerator::titleOfVideo(video));
    m_authorLabel->setTitle(YCFeedStringGenerator::authorOfVideo(video));
    m_authorLabel->setTitle(YCFeedStringGenerator::authorOfVideo(video), ControlStateHighlighted);
    m_viewCountLabel->setText(YCFeedStringGenerator::viewCountOfVideo(video));
    // A missing upload date shows as an empty label. Missing like and dislike counts count as 0,
    // which gives the full bar.
    m_uploadDateLabel->setText(YCFeedStringGenerator::uploadDateOfVideo(video).value_or(""));
    const auto likes = YCFeedStringGenerator::likeCountOfVideo(video).value_or(0);
    const auto dislikes = YCFeedStringGenerator::dislikeCountOfVideo(video).value_or(0);
    // The first placeholder gets the likes and the second the dislikes, each formatted in decimal
    // style.
    m_ratingLabel->setText(platform::formatPlaceholders(localized("Number_Likes_Dislike"),
        { YCStringUtil::formatByDecimalStyle(likes), YCStringUtil::formatByDecimalStyle(dislikes) }));
    m_ratingView->setProgress(ratingProgress(likes, dislikes));
    m_descLabel->setText(YCFeedStringGenerator::descriptionOfVideo(video));
    // New text can change label heights, so the stack is laid out again.
    view()->setNeedsLayout();
}

void YCVideoInfoViewController::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    const Rect bounds = view()->bounds();
    m_scrollView->setFrame(bounds);
    // On a pad the margin is 15 instead of 10, and it is used on both sides, at the top and at the
    // bottom.
    const double margin = isPad() ? 15 : 10;
    const double width = std::max(0.0, bounds.width() - 2 * margin);
    double y = margin;
    auto place = [&](const std::shared_ptr<View>& v, double gap) {
        // A height of 10000 acts as unbounded. ceil rounds up to whole points, so a label measured
        // at 37.2 gets 38, and the next view starts at y + 38 + gap.
        const double height = std::ceil(v->sizeThatFits({ width, 10000 }).height);
        v->setFrame({ margin, y, width, height });
        y += height + gap;
    };
    place(m_titleLabel, 7);
    // The author button is 20 high and only as wide as its title, capped at the content width, so
    // only the name itself is tappable.
    const Size author = m_authorLabel->sizeThatFits({ width, 30 });
    m_authorLabel->setFrame({ margin, y, std::min(width, author.width), 20 });
    y += 20 + 8;
    place(m_viewCountLabel, 4);
    place(m_uploadDateLabel, 4);
    place(m_ratingLabel, 4);
    // The bar is 6 high and never wider than 200, even on a wide page.
    m_ratingView->setFrame({ margin, y, std::min(width, 200.0), 6 });
    y += 6 + margin;
    place(m_descLabel, margin);
    // The final y already includes the bottom margin under the description, so the content height
    // ends with that margin.
    m_scrollView->setContentSize({ bounds.width(), y });
}

void YCVideoInfoViewController::didTapOnAuthor(Control&)
{
    if (!m_video)
        return;
    // The channel screen is built from the author ID. If it comes back null, or there is no
    // navigation controller, the tap does nothing.
    auto channel = YCViewControllerFactory::newChannelDetailViewController(nullptr, YCFeedStringGenerator::authorIdOfVideo(*m_video));
    if (auto navigation = navigationController(); navigation && channel)
        navigation->pushViewController(channel, true);
}

} // namespace kinora
