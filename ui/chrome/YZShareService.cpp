/*
 * Creates a new share sheet for each request and presents it from the weakly held screen: as a
 * popover anchored at a view or bar button on a tablet, and full screen on a phone. Only the
 * tablet popover is remembered, so a share request made while it is visible closes it instead of
 * opening another.
 */
#include "ui/chrome/YZShareService.h"

#include "platform/ui/Screen.h"

namespace kinora {

using namespace platform::ui;

YZShareService::YZShareService(std::weak_ptr<ViewController> viewController, std::shared_ptr<platform::ProcessLauncher> launcher)
    : m_viewController(std::move(viewController))
    , m_launcher(std::move(launcher))
{
}

std::shared_ptr<YZShareSheetViewController> YZShareService::setupActivityViewControllerWithMessage(const std::string& message, const std::string& link) const
{
    // Each call makes a new sheet with the service's launcher.
    return std::make_shared<YZShareSheetViewController>(message, link, m_launcher);
}

bool YZShareService::isPopoverVisible() const
{
    // A remembered sheet counts as visible only while something presents it. Once it is dismissed
    // in any other way, its presenter is null and the next share opens a fresh sheet.
    return m_popoverViewController && m_popoverViewController->presentingViewController() != nullptr;
}

bool YZShareService::dismissVisiblePopover()
{
    if (!isPopoverVisible())
        return false;
    // Dropping the sheet lets the next tap open a new one.
    m_popoverViewController->presentingViewController()->dismissViewControllerAnimated(true);
    m_popoverViewController.reset();
    return true;
}

void YZShareService::shareLink(const std::string& link, const std::string& message, const std::shared_ptr<View>& button,
    const std::shared_ptr<View>& inView, const std::string&)
{
    // A tap while the popover shows only closes it.
    if (dismissVisiblePopover())
        return;
    auto sheet = setupActivityViewControllerWithMessage(message, link);
    // The anchor is inView, with the button's bounds converted into it, when inView is given;
    // otherwise it is the button with its own bounds. On a phone, or without a button, no anchor
    // is set.
    if (isPad() && button)
        sheet->setPopoverSource(inView ? std::weak_ptr<View>(inView) : std::weak_ptr<View>(button),
            inView ? button->convertRectToView(button->bounds(), inView.get()) : button->bounds());
    present(sheet);
}

void YZShareService::shareLink(const std::string& link, const std::string& message, const std::shared_ptr<BarButtonItem>& barButton,
    const std::string&)
{
    if (dismissVisiblePopover())
        return;
    auto sheet = setupActivityViewControllerWithMessage(message, link);
    if (isPad() && barButton)
        sheet->setPopoverSourceBarButtonItem(barButton);
    present(sheet);
}

void YZShareService::present(const std::shared_ptr<YZShareSheetViewController>& sheet)
{
    auto presenter = m_viewController.lock();
    // When the screen is gone, the sheet is dropped unshown and nothing is remembered.
    if (!presenter)
        return;
    if (isPad()) {
        sheet->setModalPresentationStyle(ModalPresentationStyle::Popover);
        // Only popovers are kept, so dismissVisiblePopover never closes a full-screen sheet.
        m_popoverViewController = sheet;
    } else {
        sheet->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    }
    presenter->presentViewController(sheet, true);
}

} // namespace kinora
