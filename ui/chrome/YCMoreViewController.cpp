#include "ui/chrome/YCMoreViewController.h"

#include "core/Localized.h"
#include "platform/ui/NavigationController.h"
#include "ui/chrome/YCPalette.h"

namespace kinora {

using namespace platform::ui;

void YCMoreViewController::setViewControllers(std::vector<Pointer> controllers)
{
    m_viewControllers = std::move(controllers);
    rebuildButtons();
}

void YCMoreViewController::addViewController(const Pointer& controller)
{
    m_viewControllers.push_back(controller);
    rebuildButtons();
}

void YCMoreViewController::setNowPlayerButtonEnabled(bool enabled)
{
    m_nowPlayerButtonEnabled = enabled;
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (isNowPlayingPage(m_viewControllers[i]))
            m_buttons[i]->setEnabled(enabled);
}

bool YCMoreViewController::isNowPlayingPage(const Pointer& page)
{
    return page && page->storyboardIdentifier() == kNowPlayingIdentifier;
}

void YCMoreViewController::openPageAtIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(m_viewControllers.size()))
        return;
    const Pointer page = m_viewControllers[static_cast<std::size_t>(index)];
    if (isNowPlayingPage(page)) {
        if (m_nowPlayerButtonEnabled && m_nowPlayingAction)
            m_nowPlayingAction();
        return;
    }
    auto navigation = navigationController();
    if (!navigation)
        return;
    // The page may still belong to the tab's navigation screen it came from, which is
    // no longer shown.
    page->removeFromParentViewController();
    navigation->pushViewController(page, true);
}

std::shared_ptr<YCMoreButton> YCMoreViewController::buttonAtIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[static_cast<std::size_t>(index)];
}

void YCMoreViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    view()->setBackgroundColor(YCPalette::backgroundColor());
    m_grid = std::make_shared<ScrollView>(container()->bounds());
    m_grid->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_grid->setAccessibilityIdentifier("more.grid");
    container()->addSubview(m_grid);
}

void YCMoreViewController::viewDidLoad()
{
    YCAdsDisplayViewController::viewDidLoad();
    setTitle(localized("More"));
    rebuildButtons();
}

void YCMoreViewController::rebuildButtons()
{
    if (!m_grid)
        return;
    for (const auto& button : m_buttons)
        button->removeFromSuperview();
    m_buttons.clear();
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (std::size_t i = 0; i < m_viewControllers.size(); ++i) {
        const auto& page = m_viewControllers[i];
        const auto item = page->tabBarItem();
        auto button = std::make_shared<YCMoreButton>(item->title(), item->image());
        button->setAccessibilityIdentifier("more.page." + std::to_string(i));
        if (isNowPlayingPage(page))
            button->setEnabled(m_nowPlayerButtonEnabled);
        const int index = static_cast<int>(i);
        button->addAction([weak, index](Control&) {
            if (auto self = std::static_pointer_cast<YCMoreViewController>(weak.lock()))
                self->openPageAtIndex(index);
        }, ControlEventTouchUpInside);
        m_buttons.push_back(button);
        m_grid->addSubview(button);
    }
    view()->setNeedsLayout();
}

void YCMoreViewController::viewWillLayoutSubviews()
{
    YCAdsDisplayViewController::viewWillLayoutSubviews();
    if (!m_grid)
        return;
    const double margin = 8;
    const double width = m_grid->bounds().width();
    const double cell = (width - 3 * margin) / 2;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const double x = margin + static_cast<double>(i % 2) * (cell + margin);
        const double y = margin + static_cast<double>(i / 2) * (kRowHeight + margin);
        m_buttons[i]->setFrame({ x, y, cell, kRowHeight });
    }
    const std::size_t rows = (m_buttons.size() + 1) / 2;
    m_grid->setContentSize({ width, margin + static_cast<double>(rows) * (kRowHeight + margin) });
}

} // namespace kinora
