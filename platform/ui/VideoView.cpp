/*
 * Shows a media player's current frame in a view. It either paints the frame's pixels with cairo
 * or, when the shell composites video, clears a transparent hole where the picture belongs. A
 * FrameObserver registered on the player forwards new-frame notices to frameArrived, which
 * compares against the picture rect that draw recorded. videoLayers walks a view tree and reports
 * each visible video's frame, picture and clip in window coordinates.
 */
#include "platform/ui/VideoView.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cairo.h>

namespace platform::ui {

class VideoView::FrameObserver final : public media::MediaPlayerObserver {
public:
    explicit FrameObserver(VideoView& view) : m_view(&view) {}
    // Cleared by the view's destructor, so a notice that reaches the observer after the view is
    // gone does nothing.
    void detach() { m_view = nullptr; }
    void playerHasNewFrame(media::MediaPlayer&) override
    {
        if (m_view)
            m_view->frameArrived();
    }

private:
    VideoView* m_view;
};

namespace {
// One setting shared by every video view.
bool g_compositedByShell = false;

void collectLayers(const View& view, std::vector<VideoLayer>& layers, Rect windowBounds)
{
    // A hidden or fully transparent view hides its whole subtree, so its descendants are not
    // visited.
    if (view.isHidden() || view.alpha() <= 0)
        return;
    if (const auto* video = dynamic_cast<const VideoView*>(&view)) {
        const auto frame = video->player() ? video->player()->currentFrame() : nullptr;
        const Rect picture = video->pictureRect();
        if (frame && !frame->pixels.empty() && !picture.isEmpty()) {
            // The clip is the view's bounds in window coordinates cut to the window, so a picture
            // larger than the view is cropped to it.
            const Rect clip = video->convertRectToView(video->bounds(), nullptr).intersection(windowBounds);
            if (!clip.isEmpty())
                layers.push_back({ frame, video->convertRectToView(picture, nullptr), clip });
        }
    }
    for (const auto& subview : view.subviews())
        collectLayers(*subview, layers, windowBounds);
}
} // namespace

void VideoView::setCompositedByShell(bool composited) { g_compositedByShell = composited; }
bool VideoView::compositedByShell() { return g_compositedByShell; }

std::vector<VideoLayer> VideoView::videoLayers(const View& root)
{
    std::vector<VideoLayer> layers;
    collectLayers(root, layers, root.convertRectToView(root.bounds(), nullptr));
    return layers;
}

void VideoView::frameArrived()
{
    // Composited, the tree is repainted only when the hole must move (the first frame, a
    // new picture size); otherwise the shell shows the frame by itself.
    if (!g_compositedByShell || pictureRect() != m_drawnPicture)
        setNeedsDisplay();
}

VideoView::VideoView(Rect frame)
    : View(frame)
    , m_observer(std::make_shared<FrameObserver>(*this))
{
    setBackgroundColor(Color::black());
}

VideoView::~VideoView()
{
    m_observer->detach();
    if (m_player) {
        m_player->removeObserver(m_observer.get());
        // Nobody shows its pictures any more: the player need not draw them.
        m_player->setVideoOutputSize(0, 0);
    }
}

void VideoView::setPlayer(std::shared_ptr<media::MediaPlayer> player)
{
    // Setting the same player again does nothing. A replaced player is unregistered and given a
    // zero output size.
    if (player == m_player)
        return;
    if (m_player) {
        m_player->removeObserver(m_observer.get());
        m_player->setVideoOutputSize(0, 0);
    }
    m_player = std::move(player);
    if (m_player) {
        m_player->addObserver(m_observer);
        tellPlayerTheOutputSize();
    }
    setNeedsDisplay();
}

void VideoView::setVideoGravity(media::VideoGravity gravity)
{
    if (gravity == m_gravity)
        return;
    m_gravity = gravity;
    setNeedsDisplay();
}

void VideoView::layoutSubviews()
{
    View::layoutSubviews();
    tellPlayerTheOutputSize();
}

void VideoView::tellPlayerTheOutputSize()
{
    if (!m_player)
        return;
    const double scale = Screen::mainScreen().scale();
    // The size is in device pixels and truncated: 320×240 points at scale 2 asks for 640×480.
    m_player->setVideoOutputSize(static_cast<int>(bounds().size.width * scale), static_cast<int>(bounds().size.height * scale));
}

Rect VideoView::pictureRect() const
{
    const auto frame = m_player ? m_player->currentFrame() : nullptr;
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return {};
    const Rect area = bounds();
    const double sx = area.size.width / frame->width;
    const double sy = area.size.height / frame->height;
    // Aspect fit takes the smaller scale and shows the whole frame; otherwise the larger scale
    // covers the view. For example, a 1920×1080 frame in 320×240 gives 320×180 at y 30 when
    // fitting, and about 427×240 at x −53 when covering.
    const double s = m_gravity == media::VideoGravity::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
    const Size size { frame->width * s, frame->height * s };
    return { { area.origin.x + (area.size.width - size.width) / 2, area.origin.y + (area.size.height - size.height) / 2 }, size };
}

void VideoView::draw(GraphicsContext& g, Rect) const
{
    const auto frame = m_player ? m_player->currentFrame() : nullptr;
    // Recorded even when nothing is drawn, so frameArrived sees a change and repaints once a frame
    // arrives.
    m_drawnPicture = frame && !frame->pixels.empty() ? pictureRect() : Rect {};
    if (!frame || frame->pixels.empty())
        return;
    const Rect target = m_drawnPicture;
    if (g_compositedByShell) {
        // A clear hole: the shell puts the picture underneath the window's image.
        cairo_t* cr = g.cairo();
        cairo_save(cr);
        cairo_rectangle(cr, bounds().origin.x, bounds().origin.y, bounds().size.width, bounds().size.height);
        cairo_clip(cr);
        cairo_rectangle(cr, target.origin.x, target.origin.y, target.size.width, target.size.height);
        // CLEAR inside the bounds clip makes the picture area fully transparent.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    // The surface wraps the frame's pixels without copying them and is destroyed before draw
    // returns.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<unsigned char*>(frame->pixels.data()),
        CAIRO_FORMAT_RGB24, frame->width, frame->height, frame->stride);
    cairo_t* cr = g.cairo();
    cairo_save(cr);
    cairo_rectangle(cr, bounds().origin.x, bounds().origin.y, bounds().size.width, bounds().size.height);
    cairo_clip(cr);
    cairo_translate(cr, target.origin.x, target.origin.y);
    // Maps the frame's pixel grid onto the picture rect; the bounds clip crops whatever falls
    // outside.
    cairo_scale(cr, target.size.width / frame->width, target.size.height / frame->height);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

} // namespace platform::ui
