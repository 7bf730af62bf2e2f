/*
 * Builds a background-coloured screen with a large spinner centred in it, and starts the spinner
 * each time the screen is about to appear.
 */
#include "ui/chrome/YCLoadingViewController.h"

#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

void YCLoadingViewController::loadView()
{
    ViewController::loadView();
    view()->setBackgroundColor(YCPalette::backgroundColor());
    m_spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    m_spinner->setColor(YCPalette::darkTextColor());
    const Rect b = view()->bounds();
    m_spinner->setCenter(b.center());
    // Flexible margins on all four sides keep the spinner centred when the view is resized after
    // loading.
    m_spinner->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin | AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
    m_spinner->setAccessibilityIdentifier("spinner");
    view()->addSubview(m_spinner);
}

void YCLoadingViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Depends on loadView having made the spinner; it is restarted on every appearance.
    m_spinner->startAnimating();
}

} // namespace kinora
