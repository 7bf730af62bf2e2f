/*
 * Renders view trees with Renderer at a device scale of 2 and samples the snapshot by pixel, then
 * checks damage tracking, PNG and JPEG decoding, aspect-fill scaling and screen snapshots. The PNG
 * comes from a cairo surface written to the test home directory, and the JPEG is built in memory
 * by encodeJpeg. Each fixture test configures the screen as Phone. The AppEnvironment member
 * supplies the clock that TestDriver needs and the home directory for written files.
 */
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

using namespace platform::ui;

namespace {

std::vector<std::uint8_t> encodeJpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space and component count must be set
    // before it runs.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[static_cast<std::size_t>(x) * 3] = r;
        row[static_cast<std::size_t>(x) * 3 + 1] = g;
        row[static_cast<std::size_t>(x) * 3 + 2] = b;
    }
    // Each jpeg_write_scanlines call writes one row and advances next_scanline, so the loop writes
    // exactly `height` rows.
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The memory destination only holds the final buffer and size after jpeg_finish_compress, so
    // the copy comes after it.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    free(buffer);
    return bytes;
}

class RendererTest : public ::testing::Test {
protected:
    // The members, including `env`, are constructed before this body runs, so the environment
    // exists before the screen is configured.
    RendererTest() { Screen::configure(UserInterfaceIdiom::Phone); }
    kinora::testing::AppEnvironment env;
};

// At scale 2, point (20,20) lies inside the red view (10 to 30), which maps to pixel (40,40).
// Pixel (120,120) is point (60,60) in the half-transparent blue view over white: red = 0.5·0 +
// 0.5·1 = 0.5, and blue stays 1. Pixel (10,170) is point (5,85), inside the clipper's 10×10
// bounds, so it is black. Pixel (40,170) is point (20,85): it is inside the 50-point-wide spill
// but outside the clipper, so the white window shows.
TEST_F(RendererTest, DrawsBackgroundsAtDeviceScaleWithAlphaAndClipping)
{
    auto window = std::make_shared<Window>(Rect { 0, 0, 100, 100 });
    window->setBackgroundColor(Color::whiteColor());
    auto red = std::make_shared<View>(Rect { 10, 10, 20, 20 });
    red->setBackgroundColor(Color::rgba(1, 0, 0));
    auto faded = std::make_shared<View>(Rect { 50, 50, 20, 20 });
    faded->setBackgroundColor(Color::rgba(0, 0, 1));
    faded->setAlpha(0.5);
    auto clipper = std::make_shared<View>(Rect { 0, 80, 10, 10 });
    clipper->setClipsToBounds(true);
    auto spill = std::make_shared<View>(Rect { 0, 0, 50, 10 });
    spill->setBackgroundColor(Color::black());
    clipper->addSubview(spill);
    window->addSubview(red);
    window->addSubview(faded);
    window->addSubview(clipper);

    // The constructor argument is the device scale, so a 100-point window gives a 200-pixel-wide
    // image.
    Renderer renderer(2);
    renderer.renderFull(*window);
    auto image = renderer.snapshot();
    ASSERT_EQ(image->pixelWidth(), 200);
    EXPECT_EQ(image->pixelAt(40, 40), Color::rgba(1, 0, 0));
    const Color blend = image->pixelAt(120, 120);
    EXPECT_NEAR(blend.red, 0.5, 0.01);
    EXPECT_NEAR(blend.blue, 1.0, 0.01);
    EXPECT_EQ(image->pixelAt(10, 170), Color::black());
    EXPECT_EQ(image->pixelAt(40, 170), Color::whiteColor()) << "clipped";
}

// Ten 44-point labels are stacked, so label 3 occupies y 132 to 176. Changing its text must yield
// one damage rect equal to that frame. Fewer than a third of the views drawn by the full pass may
// be redrawn. A second renderDamage with no change in between must report nothing.
TEST_F(RendererTest, AChangeRedrawsOnlyItsArea)
{
    TestDriver driver(&env.clock());
    std::vector<std::shared_ptr<Label>> labels;
    for (int i = 0; i < 10; ++i) {
        auto label = std::make_shared<Label>(Rect { 0, i * 44.0, 320, 44 });
        label->setText("Row " + std::to_string(i));
        driver.window().addSubview(label);
        labels.push_back(label);
    }
    Renderer renderer(2);
    renderer.renderFull(driver.window());
    const int all = renderer.viewsDrawn();
    labels[3]->setText("Changed");
    auto damage = renderer.renderDamage(driver.window());
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0], (Rect { 0, 132, 320, 44 }));
    EXPECT_LT(renderer.viewsDrawn(), all / 3);
    EXPECT_TRUE(renderer.renderDamage(driver.window()).empty()) << "nothing changed since";
}

TEST_F(RendererTest, DecodesPngAndJpegAndRefusesOtherData)
{
    // A 4×2-point green image at scale 1 is written as PNG and read back. Both the size and an
    // interior pixel must survive the round trip.
    auto solid = Image::imageWithColor(Color::rgba(0, 1, 0), { 4, 2 }, 1);
    const auto path = env.home() / "solid.png";
    ASSERT_EQ(cairo_surface_write_to_png(solid->surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
    auto png = Image::imageWithContentsOfFile(path);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ((*png)->size(), (Size { 4, 2 }));
    EXPECT_EQ((*png)->pixelAt(1, 1), Color::rgba(0, 1, 0));

    // A 16×8 JPEG with red 200 is decoded. The centre pixel's red must be near 200/255, with
    // tolerance for lossy compression.
    const auto jpegBytes = encodeJpeg(16, 8, 200, 30, 30);
    auto jpeg = Image::imageWithData(jpegBytes);
    ASSERT_TRUE(jpeg.ok());
    EXPECT_EQ((*jpeg)->pixelWidth(), 16);
    EXPECT_NEAR((*jpeg)->pixelAt(8, 4).red, 200 / 255.0, 0.03);

    // Data that the JPEG decoder cannot finish, and three unrelated bytes, must both yield a
    // failed result rather than an image.
    const std::vector<std::uint8_t> garbage { 0xff, 0xd8, 0xff, 0x00, 0x01 };
    EXPECT_FALSE(Image::imageWithData(garbage).ok());
    EXPECT_FALSE(Image::imageWithData(std::vector<std::uint8_t> { 1, 2, 3 }).ok());
}

TEST_F(RendererTest, AspectFillCoversTheTargetAndCropsTheCentre)
{
    // A 4x2 image, left half red, right half blue, filled into 2x2 keeps the middle.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
    // The 40×20 pixel surface is painted red for x 0 to 20 and blue for x 20 to 40.
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 20, 20);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 20, 0, 20, 20);
    cairo_fill(cr);
    cairo_destroy(cr);
    Image wide(surface, 1);
    // Filling 10×10 points at scale 2 gives a 20×20 pixel result. The source height of 20 fits
    // exactly, so 10 of the 40 source columns are cropped from each side, leaving columns 10 to
    // 30: half red, half blue. Pixel 2 therefore falls on red and pixel 18 on blue.
    auto square = wide.imageByScalingAspectFill({ 10, 10 }, 2);
    EXPECT_EQ(square->pixelWidth(), 20);
    EXPECT_EQ(square->pixelHeight(), 20);
    EXPECT_EQ(square->pixelAt(2, 10), Color::rgba(1, 0, 0));
    EXPECT_EQ(square->pixelAt(18, 10), Color::rgba(0, 0, 1));
}

// The driver's snapshot is written as a PNG and decoded again. Its pixel size must match the Phone
// screen at the renderer's scale, 640×1136.
TEST_F(RendererTest, SnapshotWritesAPngOfTheScreen)
{
    TestDriver driver(&env.clock());
    const auto path = env.home() / "screen.png";
    ASSERT_TRUE(driver.snapshot(path).ok());
    auto written = Image::imageWithContentsOfFile(path);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ((*written)->pixelWidth(), 640);
    EXPECT_EQ((*written)->pixelHeight(), 1136);
}

} // namespace

// In a 100×50 window at scale 2, {10.25, 5, 20, 10} becomes x from floor(20.5) = 20 to ceil(60.5)
// = 61, width 41, with y 10 and height 20. {90, 40, 30, 30} spans pixels 180 to 240 and 80 to 140,
// and is clipped to the 200×100 image as 20×20. {200, 200, 5, 5} lies entirely outside and is
// dropped.
TEST(RendererPixelRectsTest, DamageInPointsBecomesWholeDevicePixelsInsideTheImage)
{
    kinora::testing::AppEnvironment env;
    auto window = std::make_shared<Window>(Rect { 0, 0, 100, 50 });
    Renderer renderer(2);
    renderer.renderFull(*window);
    const auto rects = renderer.pixelRects({ { 10.25, 5, 20, 10 }, { 90, 40, 30, 30 }, { 200, 200, 5, 5 } });
    ASSERT_EQ(rects.size(), 2u) << "an area outside the window uploads nothing";
    EXPECT_EQ(rects[0], (PixelRect { 20, 10, 41, 20 })) << "rounded outwards";
    EXPECT_EQ(rects[1], (PixelRect { 180, 80, 20, 20 })) << "clipped to the image";
}
