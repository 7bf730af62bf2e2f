/*
 * Builds the splash screen's view with a 44-point navigation bar across the top that shows the
 * product name, and runs the appearance handler set on it the first time the view appears.
 * Orientation follows the device: any orientation on a tablet, portrait only on a phone.
 */
#include "ui/chrome/YCSplashViewController.h"

#include "core/ProductSwitches.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

void YCSplashViewController::loadView()
{
    ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(YCPalette::backgroundColor());
    const Rect b = root->bounds();
    m_navigationBar = std::make_shared<NavigationBar>(Rect { 0, 0, b.width(), 44 });
    m_navigationBar->setAutoresizingMask(AutoresizingFlexibleWidth);
    // The colours, bar style and image of every navigation bar, without the title font.
    TextAttributes attributes;
    attributes.textColor = YCPalette::lightTextColor();
    attributes.textShadowColor = YCPalette::textShadowColor();
    m_navigationBar->setTitleTextAttributes(attributes);
    m_navigationBar->setBarStyle(BarStyle::Black);
    m_navigationBar->setBackgroundImage(Image::imageNamed("navi_bar_bg.png"));
    m_navigationBar->setItems({ std::make_shared<NavigationItem>(ProductSwitches::productName) });
    m_navigationBar->setAccessibilityIdentifier("splash.navigationBar");
    root->addSubview(m_navigationBar);
}

void YCSplashViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // std::exchange empties the handler before it is called, so a later viewDidAppear, even one
    // the handler itself causes, finds nothing to run.
    if (auto handler = std::exchange(m_appearanceHandler, {}))
        handler();
}

unsigned YCSplashViewController::supportedInterfaceOrientations() const
{
    return isPad() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskPortrait;
}

} // namespace kinora
