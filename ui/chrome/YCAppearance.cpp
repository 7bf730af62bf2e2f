/*
 * Sets the application-wide look in the shared appearance store and styles single navigation bars.
 * skinCustomStyles picks phone or pad images for the tab bar through isPad(), then sets fonts and
 * colours for bar buttons, tab bars and tab items. It also clears the background of search bars in
 * navigation bars and tints switches. customizeNavigationBar gives one bar the shared title
 * attributes, the black style and its background image.
 */
#include "ui/chrome/YCAppearance.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/Screen.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

void YCAppearance::skinCustomStyles()
{
    Appearance& appearance = Appearance::shared();
    const bool pad = isPad();
    appearance.barButtonItem.font = Font("TimesNewRomanPS-BoldMT", 13);
    appearance.tabBar.backgroundImage = Image::imageNamed(pad ? "tab_bar_bg_ipad.png" : "tab_bar_bg.png");
    appearance.tabBar.tintColor = YCPalette::lightTextColor();
    appearance.tabBar.selectionIndicatorImage = Image::imageNamed(pad ? "tab_bar_item_highlight_ipad" : "tab_bar_item_highlight");
    appearance.tabBar.selectedImageTintColor = Color::whiteColor();
    appearance.tabBarItem.font = Font::systemFontOfSize(10);
    appearance.tabBarItem.textColor = Color::whiteColor();
    // A clear shadow colour together with a zero offset removes the shadow under tab item titles.
    appearance.tabBarItem.textShadowColor = Color::clear();
    appearance.tabBarItem.textShadowOffset = Size { 0, 0 };
    // An empty image pointer leaves search bars inside navigation bars without a custom
    // background.
    appearance.searchBarInNavigationBarBackgroundImage = Image::Pointer {};
    appearance.switchOnTintColor = Color::rgba(0.76171875, 0.01171875, 0.01171875, 1);
}

void YCAppearance::customizeNavigationBar(NavigationBar& bar)
{
    // Built once and kept, as every bar shares them.
    static const TextAttributes attributes = [] {
        TextAttributes a;
        a.font = Font("TimesNewRomanPSMT", 20);
        a.textColor = YCPalette::lightTextColor();
        a.textShadowColor = YCPalette::textShadowColor();
        return a;
    }();
    // The palette colours are read only on the first call; palette changes made later never reach
    // these title attributes.
    bar.setTitleTextAttributes(attributes);
    bar.setBarStyle(BarStyle::Black);
    bar.setBackgroundImage(Image::imageNamed("navi_bar_bg.png"));
}

} // namespace kinora
