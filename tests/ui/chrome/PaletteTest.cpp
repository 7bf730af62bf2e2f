/*
 * Checks that each palette colour is exact for its idiom, and that skinning installs the shared
 * appearance's fonts, tints and colours. Each palette case pairs a palette function with the idiom
 * to configure and the exact colour expected, so one function can be checked on both pad and
 * phone. The appearance test reads Appearance::shared() after YCAppearance::skinCustomStyles has
 * run in a phone test environment.
 */
#include "platform/ui/Appearance.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/chrome/YCAppearance.h"
#include "ui/chrome/YCPalette.h"

#include <gtest/gtest.h>

using namespace kinora;
using namespace platform::ui;

namespace {

// colour is called only after the screen is configured, so a function that depends on the idiom
// sees the case's idiom.
struct ColourCase {
    std::string name;
    UserInterfaceIdiom idiom;
    Color (*colour)();
    Color expected;
};

// Printed by name, so a failing case names itself.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class PaletteTest : public ::testing::TestWithParam<ColourCase> { };

TEST_P(PaletteTest, IsExact)
{
    const auto& c = GetParam();
    // Configures the screen idiom directly rather than building a test environment.
    Screen::configure(c.idiom);
    // Exact equality, so any rounding in the palette fails the case.
    EXPECT_EQ(c.colour(), c.expected);
}

constexpr auto kPhone = UserInterfaceIdiom::Phone;
constexpr auto kPad = UserInterfaceIdiom::Pad;

INSTANTIATE_TEST_SUITE_P(Colours, PaletteTest,
    ::testing::Values(ColourCase { "White", kPhone, &YCPalette::whiteColor, Color::rgba(0.96484375, 0.95703125, 0.9453125, 1) },
        ColourCase { "Red", kPhone, &YCPalette::redColor, Color::rgba(0.82421875, 0.28515625, 0.21484375, 1) },
        ColourCase { "LightText", kPhone, &YCPalette::lightTextColor, Color::rgba(0.859375, 0.859375, 0.859375, 1) },
        ColourCase { "DarkText", kPhone, &YCPalette::darkTextColor, Color::rgba(0.234375, 0.234375, 0.234375, 1) },
        ColourCase { "GoldenText", kPhone, &YCPalette::goldenTextColor, Color::rgba(0.5859375, 0.56640625, 0.54296875, 1) },
        ColourCase { "DarkGoldenText", kPhone, &YCPalette::darkGoldenTextColor, Color::rgba(0.44140625, 0.39453125, 0.39453125, 1) },
        ColourCase { "TextShadow", kPhone, &YCPalette::textShadowColor, Color::rgba(0, 0, 0, 0) },
        ColourCase { "BackgroundTablet", kPad, &YCPalette::backgroundColor, Color::rgba(0.95703125, 0.94921875, 0.92578125, 1) },
        ColourCase { "BackgroundPhone", kPhone, &YCPalette::backgroundColor, Color::rgba(0.87890625, 0.859375, 0.83203125, 1) },
        ColourCase { "GroupedCellBackground", kPhone, &YCPalette::groupedCellBackgroundColor, Color::rgba(0.96484375, 0.95703125, 0.9453125, 1) },
        ColourCase { "Seperator", kPhone, &YCPalette::seperatorColor, Color::rgba(0.76953125, 0.75390625, 0.73046875, 1) },
        ColourCase { "ToolBarButtonHightlighted", kPhone, &YCPalette::toolBarButtonHightlightedColor, Color::rgba(0.234375, 0.78125, 0.9375, 1) }),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

TEST(YCAppearanceTest, SkinCustomStylesInstallsTheApplicationsLook)
{
    kinora::testing::UiTestEnvironment env;
    YCAppearance::skinCustomStyles();
    const Appearance& appearance = Appearance::shared();
    // The font pointers are asserted before use, so a missing font stops the test instead of
    // dereferencing null.
    ASSERT_TRUE(appearance.barButtonItem.font);
    EXPECT_EQ(appearance.barButtonItem.font->fontName(), "TimesNewRomanPS-BoldMT");
    EXPECT_EQ(appearance.barButtonItem.font->pointSize(), 13);
    EXPECT_EQ(appearance.tabBar.tintColor, YCPalette::lightTextColor());
    EXPECT_EQ(appearance.tabBar.selectedImageTintColor, Color::whiteColor());
    ASSERT_TRUE(appearance.tabBarItem.font);
    EXPECT_EQ(appearance.tabBarItem.font->pointSize(), 10);
    EXPECT_EQ(appearance.tabBarItem.textColor, Color::whiteColor());
    EXPECT_EQ(appearance.tabBarItem.textShadowColor, Color::clear());
    // The switch tint is its own exact colour, not one of the palette entries checked above.
    EXPECT_EQ(appearance.switchOnTintColor, Color::rgba(0.76171875, 0.01171875, 0.01171875, 1));
}

} // namespace
