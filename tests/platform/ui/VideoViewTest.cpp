/*
 * Tests how a video view puts player pictures on screen, both when drawn in the view tree and when
 * an outside shell composites them. It also covers the layers it reports for that shell and the
 * output size it asks the player for. FramePlayer builds solid-colour frames on demand and
 * notifies the view, and makeScene nests the view in an offset container under an opaque overlay.
 * Pixels are read straight from the Renderer's cairo surface. The composited mode is a static
 * switch, so the first fixture clears it on teardown and later tests start drawn in the tree.
 */
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/VideoView.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cstring>

using namespace platform;
using namespace platform::ui;

namespace {

// A player whose pictures the test hands in.
class FramePlayer final : public media::MediaPlayer {
public:
    // Each call makes a new frame filled with one 32-bit value copied as four native-order bytes
    // per pixel. It raises the serial so the view sees a new picture, then notifies. For example,
    // 32 by 18 gives a stride of 128 and 2304 bytes.
    void show(int width, int height, std::uint32_t argb)
    {
        auto frame = std::make_shared<media::VideoFrame>();
        frame->width = width;
        frame->height = height;
        // Rows are packed with no padding, so the stride is exactly four bytes per pixel.
        frame->stride = width * 4;
        frame->pixels.resize(static_cast<std::size_t>(frame->stride) * height);
        for (std::size_t i = 0; i < frame->pixels.size(); i += 4)
            std::memcpy(&frame->pixels[i], &argb, 4);
        // The serial starts at 0, so the first frame shown carries serial 1 and each later one is
        // one higher.
        frame->serial = ++m_serial;
        m_frame = frame;
        notifyNewFrame();
    }
    std::shared_ptr<const media::VideoFrame> currentFrame() const override { return m_frame; }
    // Stored as a Size so tests can compare it directly; it keeps its default until the view first
    // calls this.
    void setVideoOutputSize(int width, int height) override { outputSize = { static_cast<double>(width), static_cast<double>(height) }; }

    // The remaining overrides give fixed answers (ready, playable, rate 1, no error, duration -1),
    // so the view only reacts to frames.
    void replaceCurrentItem(const std::optional<std::string>&) override {}
    std::optional<std::string> currentItemUrl() const override { return std::nullopt; }
    media::PlayerStatus status() const override { return media::PlayerStatus::ReadyToPlay; }
    std::optional<Error> error() const override { return std::nullopt; }
    unsigned loadState() const override { return media::LoadStatePlayable; }
    float rate() const override { return 1; }
    void setRate(float) override {}
    double currentTime() const override { return 0; }
    double duration() const override { return -1; }
    void seek(double) override {}
    float volume() const override { return 1; }
    void setVolume(float) override {}

    Size outputSize;

private:
    std::shared_ptr<media::VideoFrame> m_frame;
    std::uint64_t m_serial { 0 };
};

// Opaque colours in the same 32-bit layout that pixel() reads back, so expectations compare as
// plain integers.
constexpr std::uint32_t kRed = 0xffff0000;
constexpr std::uint32_t kGreen = 0xff00ff00;

// Reads the 32-bit pixel at device pixel (x, y). Flushing first makes pending cairo drawing
// visible in the image data. The offset assumes four bytes per pixel.
std::uint32_t pixel(const Renderer& renderer, int x, int y)
{
    cairo_surface_t* s = renderer.surface();
    cairo_surface_flush(s);
    std::uint32_t value;
    std::memcpy(&value, cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4, 4);
    return value;
}

struct Scene {
    std::shared_ptr<Window> window;
    std::shared_ptr<VideoView> video;
    std::shared_ptr<View> overlay;
    std::shared_ptr<FramePlayer> player;
};

// A video view at (30, 40) in the window, inside an offset container, with an opaque
// overlay view over its top-left corner.
Scene makeScene()
{
    Scene scene;
    // Geometry: the container sits at (20, 30) and the video at (10, 10) inside it, so the video
    // covers window (30, 40, 160, 90). The overlay covers window (20, 30) to (40, 50), so (35, 45)
    // is over both.
    scene.window = std::make_shared<Window>(Rect { 0, 0, 200, 200 });
    scene.window->setBackgroundColor(Color::whiteColor());
    auto container = std::make_shared<View>(Rect { 20, 30, 180, 120 });
    scene.video = std::make_shared<VideoView>(Rect { 10, 10, 160, 90 });
    scene.overlay = std::make_shared<View>(Rect { 0, 0, 20, 20 });
    // Expected back as 0xff0000ff at (35, 45) in the composited test.
    scene.overlay->setBackgroundColor(Color::rgba(0, 0, 1));
    container->addSubview(scene.video);
    scene.window->addSubview(container);
    // Added after the video, so the overlay is drawn above it and wins hit tests and painting
    // there.
    container->addSubview(scene.overlay);
    scene.player = std::make_shared<FramePlayer>();
    scene.video->setPlayer(scene.player);
    return scene;
}

struct CompositingCase {
    const char* name;
    bool composited;
};

// Lets gtest print the case by name instead of by raw bytes.
void PrintTo(const CompositingCase& c, std::ostream* out) { *out << c.name; }

class VideoViewTest : public ::testing::TestWithParam<CompositingCase> {
protected:
    VideoViewTest() { Screen::configure(UserInterfaceIdiom::Phone); }
    // The composited switch is static, so it is reset here to keep it from leaking into other
    // tests.
    ~VideoViewTest() override { VideoView::setCompositedByShell(false); }
    kinora::testing::AppEnvironment env;
};

// Drawn in the tree, each frame repaints the view; composited by the shell, a frame of the
// same size repaints nothing and the picture's area is left clear for the shell.
TEST_P(VideoViewTest, NewFramesRepaintTheTreeOnlyWhenNotComposited)
{
    const bool composited = GetParam().composited;
    // Set before the scene and the first render so both full and damage passes run in this mode.
    VideoView::setCompositedByShell(composited);
    auto scene = makeScene();
    scene.player->show(32, 18, kRed);
    Renderer renderer(1);
    renderer.renderFull(*scene.window);
    // The centre of the video rect: 30 + 160 / 2 = 110 and 40 + 90 / 2 = 85.
    const int centreX = 30 + 80, centreY = 40 + 45;
    // When composited, the picture's area is left fully transparent (0) for the shell instead of
    // holding the red frame.
    EXPECT_EQ(pixel(renderer, centreX, centreY), composited ? 0u : kRed);
    EXPECT_EQ(pixel(renderer, 35, 45), 0xff0000ffu) << "the overlay above the video stays";

    // Same 32 by 18 size as before, so only the picture changes, not its placement.
    scene.player->show(32, 18, kGreen);
    const auto damage = renderer.renderDamage(*scene.window);
    if (composited) {
        EXPECT_TRUE(damage.empty());
        EXPECT_EQ(renderer.viewsDrawn(), 0);
    } else {
        ASSERT_FALSE(damage.empty());
        EXPECT_EQ(pixel(renderer, centreX, centreY), kGreen);
    }

    // A picture of another shape moves the hole: the tree is repainted either way.
    scene.player->show(18, 18, kRed);
    EXPECT_FALSE(renderer.renderDamage(*scene.window).empty());
    // Letterboxed at the sides now: black there, picture (or hole) in the middle.
    EXPECT_EQ(pixel(renderer, 35, 90), 0xff000000u);
    EXPECT_EQ(pixel(renderer, centreX, centreY), composited ? 0u : kRed);
}

INSTANTIATE_TEST_SUITE_P(Modes, VideoViewTest,
    ::testing::Values(CompositingCase { "inTheTree", false }, CompositingCase { "composited", true }),
    [](const auto& info) { return std::string(info.param.name); });

// One gravity case: the frame size shown and the picture rect expected in window points.
struct LayerCase {
    const char* name;
    media::VideoGravity gravity;
    int frameWidth, frameHeight;
    Rect picture;
};

void PrintTo(const LayerCase& c, std::ostream* out) { *out << c.name; }

class VideoLayerTest : public ::testing::TestWithParam<LayerCase> {
protected:
    VideoLayerTest() { Screen::configure(UserInterfaceIdiom::Phone); }
    kinora::testing::AppEnvironment env;
};

// The shell's layer is the picture in window points, with the gravity, clipped to the view.
TEST_P(VideoLayerTest, LayerIsThePictureInWindowPoints)
{
    const auto& param = GetParam();
    auto scene = makeScene();
    scene.video->setVideoGravity(param.gravity);
    scene.player->show(param.frameWidth, param.frameHeight, kRed);
    // Collected from the whole window tree; this scene has exactly one video view.
    const auto layers = VideoView::videoLayers(*scene.window);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].picture, param.picture);
    // The clip is the view's own window rect whatever the gravity, so fill pictures larger than
    // the view are cut back to it.
    EXPECT_EQ(layers[0].clip, (Rect { 30, 40, 160, 90 }));
    EXPECT_EQ(layers[0].frame, scene.player->currentFrame());

    // A hidden view contributes no layer at all.
    scene.video->setHidden(true);
    EXPECT_TRUE(VideoView::videoLayers(*scene.window).empty());
}

// fitSquare scales 18 by 18 by min(160, 90) / 18 = 5 to 90 by 90, centred at x 30 + 35 = 65.
// fillSquare scales by 160 / 18 to 160 by 160, centred at y 40 - 35 = 5.
INSTANTIATE_TEST_SUITE_P(Gravities, VideoLayerTest,
    ::testing::Values(LayerCase { "sameShape", media::VideoGravity::AspectFit, 32, 18, { 30, 40, 160, 90 } },
        LayerCase { "fitSquare", media::VideoGravity::AspectFit, 18, 18, { 65, 40, 90, 90 } },
        LayerCase { "fillSquare", media::VideoGravity::AspectFill, 18, 18, { 30, 5, 160, 160 } }),
    [](const auto& info) { return std::string(info.param.name); });

// The view asks the player for pictures at its size in pixels.
TEST(VideoViewOutputSize, PlayerIsToldThePixelSize)
{
    kinora::testing::AppEnvironment env;
    Screen::configure(UserInterfaceIdiom::Phone);
    auto scene = makeScene();
    // The pixel size depends on the configured screen's scale, so the expectation is computed from
    // it.
    const double scale = Screen::mainScreen().scale();
    scene.video->setFrame({ 0, 0, 120, 60 });
    // The size reaches the player through layout, so layout is forced here rather than waited for.
    scene.video->layoutSubviews();
    EXPECT_EQ(scene.player->outputSize, (Size { 120 * scale, 60 * scale }));
}

// A player nobody shows any more is told so (0 x 0), and draws no pictures for nobody.
TEST(VideoViewOutputSize, APlayerTheViewLetsGoOfIsToldNobodyLooks)
{
    kinora::testing::AppEnvironment env;
    Screen::configure(UserInterfaceIdiom::Phone);
    auto scene = makeScene();
    scene.video->setFrame({ 0, 0, 120, 60 });
    scene.video->layoutSubviews();
    auto next = std::make_shared<FramePlayer>();
    // Swapping players tells the old one 0 by 0 and gives the new one the view's size.
    scene.video->setPlayer(next);
    EXPECT_EQ(scene.player->outputSize, (Size { 0, 0 }));
    EXPECT_NE(next->outputSize, (Size { 0, 0 }));
    scene.video->removeFromSuperview();
    // Dropping the last reference to the view also tells its current player 0 by 0.
    scene.video.reset();
    EXPECT_EQ(next->outputSize, (Size { 0, 0 }));
}

} // namespace
