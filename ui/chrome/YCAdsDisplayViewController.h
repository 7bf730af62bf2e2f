#pragma once

#include "platform/ui/ViewController.h"

#include <memory>

namespace kinora {

// The base of most full screens: keeps the content container sized to the whole view
// (no banner is ever shown beside it) and fixes the default orientation: portrait.
class YCAdsDisplayViewController : public platform::ui::ViewController {
public:
    // The content area; owned by the view tree.
    std::shared_ptr<platform::ui::View> container() const { return m_container.lock(); }
    void setContainer(std::weak_ptr<platform::ui::View> container) { m_container = std::move(container); }

    // Sets the container's frame to the view's bounds, in a 0.25-second animation when
    // asked. Subclasses may extend it.
    virtual void layoutContainerAndAdBannerAnimated(bool animated);

    // Makes the view with a container filling it.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override;

private:
    std::weak_ptr<platform::ui::View> m_container;
};

} // namespace kinora
