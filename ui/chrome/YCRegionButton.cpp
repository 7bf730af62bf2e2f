/*
 * Makes the region flag button. It shows the current region's flag image, or the region code as
 * text when no image has that name, and a tap presents the region picker over its host screen.
 * create builds the button and then calls start, which needs the button already owned by a shared
 * pointer for weak_from_this. The region observer and the tap action hold only weak pointers, so
 * neither keeps the button alive.
 */
#include "ui/chrome/YCRegionButton.h"

#include "core/Localized.h"
#include "core/YCApplication.h"
#include "core/YCRegionService.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/YCNavigationController.h"

namespace kinora {

using namespace platform::ui;

std::shared_ptr<YCRegionButton> YCRegionButton::create(Rect frame, std::weak_ptr<ViewController> host)
{
    auto button = std::make_shared<YCRegionButton>(frame, std::move(host));
    // start runs after construction because weak_from_this is still empty inside the constructor.
    button->start();
    return button;
}

YCRegionButton::YCRegionButton(Rect frame, std::weak_ptr<ViewController> host)
    : Button(frame, ButtonType::Custom)
    , m_host(std::move(host))
{
    setAccessibilityIdentifier("YCRegionButton");
    // Its picture is the region's flag: a screen reader says what it is for.
    setAccessibilityLabel(localized("Region"));
}

void YCRegionButton::start()
{
    std::weak_ptr<View> weak = weak_from_this();
    // The token is kept in a member, so the observer lasts as long as the button; each region
    // change redraws the flag.
    m_regionObserver = platform::NotificationCenter::defaultCenter().addObserver(KNRegionServiceRegionDidChangeNofitiation, [weak](const platform::Notification&) {
        if (auto self = std::static_pointer_cast<YCRegionButton>(weak.lock()))
            self->updateFlag();
    }, &YCApplication::shared());
    addAction([weak](Control&) {
        if (auto self = std::static_pointer_cast<YCRegionButton>(weak.lock()))
            self->didTap();
    }, ControlEventTouchUpInside);
    updateFlag();
}

// With no region chosen, the code "US" is used.
std::string YCRegionButton::flagName() const { return YCRegionService::sharedInstance().regionCode().value_or("US"); }

void YCRegionButton::updateFlag()
{
    const std::string name = flagName();
    auto image = Image::imageNamed(name);
    setImage(image);
    // Without a flag picture the code itself stands in for it.
    setTitle(image ? std::string() : name);
    if (!image) {
        titleLabel()->setFont(Font::boldSystemFontOfSize(13));
        layer().setBorderWidth(1);
        layer().setBorderColor(Color::white(1, 0.7));
        layer().setCornerRadius(4);
    }
}

void YCRegionButton::didTap()
{
    // Nothing happens once the host screen is gone.
    auto host = m_host.lock();
    if (!host)
        return;
    auto picker = KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier("YCRegionSelectionViewController");
    // A storyboard without the picker makes the tap do nothing.
    if (!picker)
        return;
    // The picker is wrapped in a navigation controller so its Cancel and Done bar items have a bar
    // to sit on.
    auto navigation = std::make_shared<YCNavigationController>(picker);
    navigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    host->presentViewController(navigation, true);
}

} // namespace kinora
