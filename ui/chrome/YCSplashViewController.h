#pragma once

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>

namespace kinora {

// The first screen of the window: the application's bar over its background, shown
// while start-up runs. Once it has appeared it runs its appearance handler (start-up,
// which presents the main tab bar over it); it stays underneath for the life of the
// process. Main thread only.
class YCSplashViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "YCSplashViewController";

    std::shared_ptr<platform::ui::NavigationBar> navigationBar() const { return m_navigationBar; }
    // Runs once, at the first viewDidAppear.
    void setAppearanceHandler(std::function<void()> handler) { m_appearanceHandler = std::move(handler); }

    void loadView() override;
    void viewDidAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;

private:
    std::shared_ptr<platform::ui::NavigationBar> m_navigationBar;
    std::function<void()> m_appearanceHandler;
};

} // namespace kinora
