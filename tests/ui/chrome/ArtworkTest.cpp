/*
 * Checks that the named artwork the screens use is drawn from vector sources at the screen's
 * scale. regionCodes reads the string values of the region property list in the resource
 * directory, and both the flag test and the contact sheet walk that list. isDrawn samples every
 * third pixel to tell a rendered bitmap from a blank one. Named lookups are cached, so the tests
 * that depend on scale clear the cache after the UI environment has set the idiom. The contact
 * sheet test runs only when an output path is set in the environment, and it writes a snapshot for
 * a person to inspect.
 */
#include "platform/foundation/Directories.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/VectorImage.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/chrome/YCPalette.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kinora;
using namespace platform::ui;

namespace {

// Collects the dictionary's values, not its keys, and skips entries that are not strings. A
// missing or unreadable file gives an empty vector, which the flag test's size assertion then
// catches.
std::vector<std::string> regionCodes()
{
    auto table = platform::PropertyList::readFile(platform::resourceDirectory() / "region.plist");
    std::vector<std::string> codes;
    if (table.ok())
        if (const auto* regions = table->asDictionary())
            for (const auto& [name, code] : *regions)
                if (const auto* text = code.asString())
                    codes.push_back(*text);
    return codes;
}

// Whether the bitmap has both opaque and differently coloured pixels: drawn, not blank.
bool isDrawn(const Image& image)
{
    // The centre pixel is the reference colour. For a 60x40 bitmap, x runs 0,3,...,57 and y runs
    // 0,3,...,39, so 20x14 = 280 pixels are sampled.
    const Color first = image.pixelAt(image.pixelWidth() / 2, image.pixelHeight() / 2);
    int opaque = 0;
    bool varied = false;
    for (int y = 0; y < image.pixelHeight(); y += 3)
        for (int x = 0; x < image.pixelWidth(); x += 3) {
            const Color c = image.pixelAt(x, y);
            // A pixel counts as opaque above half alpha; the bool adds 0 or 1 to the count.
            opaque += c.alpha > 0.5;
            varied = varied || !(c == first);
        }
    // A single flat colour fails even when it is fully opaque. A fully transparent bitmap fails
    // even when its colours vary.
    return opaque > 0 && varied;
}

TEST(ArtworkTest, EveryRegionOfTheTableHasAFlagDrawnFromItsSvgAtTheScreensScale)
{
    kinora::testing::UiTestEnvironment env(UserInterfaceIdiom::Phone);
    // The environment is built first so the phone's scale applies. The cache is then cleared so no
    // bitmap rendered at another scale is returned.
    Image::clearNamedCacheForTesting();
    const auto codes = regionCodes();
    // Requiring at least 50 codes makes an empty or truncated table fail here, instead of passing
    // with no iterations.
    ASSERT_GE(codes.size(), 50u);
    for (const auto& code : codes) {
        auto flag = Image::imageNamed(code);
        ASSERT_TRUE(flag) << code;
        EXPECT_TRUE(flag->vector()) << code;
        // 30x20 points at scale 2 gives the 60 pixel width checked on the next line.
        EXPECT_EQ(flag->size(), (Size { 30, 20 })) << code;
        EXPECT_EQ(flag->pixelWidth(), 60) << code; // the phone draws at scale 2
        EXPECT_TRUE(isDrawn(*flag)) << code;
        // The flag fills its whole bitmap, its far corner too, at the screen's scale.
        EXPECT_GT(flag->pixelAt(flag->pixelWidth() - 1, flag->pixelHeight() - 1).alpha, 0.5) << code;
    }
}

TEST(ArtworkTest, TheImagesTheScreensNameAreFoundAndABitmapNameFindsItsSvg)
{
    kinora::testing::UiTestEnvironment env(UserInterfaceIdiom::Pad);
    Image::clearNamedCacheForTesting();
    // Names with and without a .png suffix must both resolve, and the suffixed ones must also
    // resolve to vector artwork.
    for (const char* name : { "tab_bar_bg.png", "tab_bar_bg_ipad.png", "tab_bar_item_highlight", "tab_bar_item_highlight_ipad",
             "navi_bar_bg.png", "tool_bar_bg.png", "search_navi_bar_bg", "more", "now_playing", "thumbnail_placeholder",
             "tab_featured", "tab_search", "tab_account", "tab_downloads", "tab_playlists", "tab_history", "tab_settings",
             "share_copy", "share_mail", "share_browser", "share_twitter", "share_facebook", "share_reddit" }) {
        auto image = Image::imageNamed(name);
        ASSERT_TRUE(image) << name;
        EXPECT_TRUE(image->vector()) << name;
        EXPECT_TRUE(isDrawn(*image)) << name;
    }
    // An unknown name gives a null pointer rather than a placeholder image.
    EXPECT_EQ(Image::imageNamed("no_such_artwork"), nullptr);
    // The same artwork at another scale is drawn anew, not stretched.
    EXPECT_EQ(Image::imageNamed("more", 1)->pixelWidth(), 30);
    // The explicit scale overrides the pad screen's scale: 30 points gives 30 pixels at scale 1
    // and 90 pixels at scale 3.
    EXPECT_EQ(Image::imageNamed("more", 3)->pixelWidth(), 90);
}

// Vector artwork stretched over a wide bar keeps sharp edges at the display scale: the
// bar's one-pixel top line stays one device pixel, as a stretched bitmap's would not.
TEST(ArtworkTest, StretchedArtworkIsDrawnFromItsVectorsCrisply)
{
    // A 10x10 black square with a red stripe 1 unit tall along its top, a tenth of its height.
    auto vector = VectorImage::loadData(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
        <rect width="10" height="10" fill="#000000"/><rect x="0" y="0" width="10" height="1" fill="#ff0000"/></svg>)");
    ASSERT_TRUE(vector.ok());
    // The image is wrapped at scale 1, so any sharpness in the snapshot has to come from
    // re-rendering the vectors, not from extra source pixels.
    auto image = std::make_shared<Image>(*vector, 1);
    auto view = std::make_shared<ImageView>(image);
    // Stretched to 300x40 points, the red stripe becomes 40/10 = 4 points tall.
    view->setFrame({ 0, 0, 300, 40 });
    kinora::testing::UiTestEnvironment env(UserInterfaceIdiom::Phone);
    auto host = std::make_shared<ViewController>();
    env.driver->setRootViewController(host);
    host->view()->addSubview(view);
    const auto file = env.app.home() / "stretched.png";
    ASSERT_TRUE(env.driver->snapshot(file).ok());
    auto shot = Image::imageWithContentsOfFile(file);
    ASSERT_TRUE(shot.ok());
    // A column 100 points in from the left, in device pixels at scale 2.
    const int x = 100 * 2;
    // The view's top edge, converted with a null target view and then scaled to device pixels.
    const double top = view->convertRectToView(view->bounds(), nullptr).minY() * 2;
    // 4 points of red over 40 points of height, 8 device pixels at scale 2; the edge
    // between red and black falls on a pixel boundary.
    EXPECT_EQ((*shot)->pixelAt(x, int(top) + 7), Color::rgba(1, 0, 0));
    // Rows top+7 and top+8 lie on either side of the boundary: the last red row and the first
    // black one. A blurred edge would mix the two colours.
    EXPECT_EQ((*shot)->pixelAt(x, int(top) + 8), Color::rgba(0, 0, 0));
}

// A contact sheet of the artwork to look at: KINORA_ARTWORK_SHEET=/path/sheet.png.
TEST(ArtworkTest, ContactSheet)
{
    const char* out = std::getenv("KINORA_ARTWORK_SHEET");
    // Without the variable the test is skipped, so ordinary runs write no file.
    if (!out)
        GTEST_SKIP() << "set KINORA_ARTWORK_SHEET to write the sheet";
    kinora::testing::UiTestEnvironment env(UserInterfaceIdiom::Pad);
    Image::clearNamedCacheForTesting();
    auto host = std::make_shared<ViewController>();
    env.driver->setRootViewController(host);
    host->view()->setBackgroundColor(YCPalette::backgroundColor());
    // Flags sit in 60x40 cells with a label below, 75 points apart. Once x passes 700 the row
    // wraps to x=10, 62 points lower. After ten flags x is 10+75*10 = 760, so each row holds ten
    // flags.
    double x = 10, y = 10;
    for (const auto& code : regionCodes()) {
        auto flag = std::make_shared<ImageView>(Image::imageNamed(code));
        flag->setFrame({ x, y, 60, 40 });
        host->view()->addSubview(flag);
        auto label = std::make_shared<Label>(Rect { x, y + 41, 60, 14 });
        label->setText(code);
        label->setTextAlignment(TextAlignment::Center);
        host->view()->addSubview(label);
        x += 75;
        if (x > 700) { x = 10; y += 62; }
    }
    y += 70;
    x = 10;
    for (const char* name : { "more", "now_playing", "tab_featured", "tab_categories", "tab_search", "tab_subscriptions", "tab_account",
             "tab_downloads", "tab_playlists", "tab_history", "tab_folders", "tab_settings", "tab_movies" }) {
        // Each tab icon sits on a 50x50 tile of the tab bar background, inset 10 points to 30x30,
        // with tiles 56 points apart.
        auto back = std::make_shared<ImageView>(Image::imageNamed("tab_bar_bg.png"));
        back->setFrame({ x, y, 50, 50 });
        host->view()->addSubview(back);
        auto icon = std::make_shared<ImageView>(Image::imageNamed(name));
        icon->setFrame({ x + 10, y + 10, 30, 30 });
        host->view()->addSubview(icon);
        x += 56;
    }
    y += 60;
    x = 10;
    for (const char* name : { "share_copy", "share_mail", "share_browser", "share_twitter", "share_facebook", "share_reddit", "thumbnail_placeholder",
             "tab_bar_item_highlight" }) {
        auto icon = std::make_shared<ImageView>(Image::imageNamed(name));
        // These icons are shown at their own point size, 10 points apart.
        const Size size = icon->image()->size();
        icon->setFrame({ x, y, size.width, size.height });
        host->view()->addSubview(icon);
        x += size.width + 10;
    }
    y += 100;
    // Each bar background is stretched across 768 points, so the sheet shows how it stretches.
    for (const char* name : { "navi_bar_bg.png", "tab_bar_bg_ipad.png" }) {
        auto barView = std::make_shared<ImageView>(Image::imageNamed(name));
        barView->setFrame({ 0, y, 768, 50 });
        host->view()->addSubview(barView);
        y += 60;
    }
    // The snapshot is written to the path taken from the environment variable.
    ASSERT_TRUE(env.driver->snapshot(out).ok());
}

} // namespace
