#pragma once

#include "platform/ui/ScrollView.h"
#include "ui/chrome/YCAdsDisplayViewController.h"
#include "ui/chrome/YCMoreButton.h"

#include <functional>
#include <memory>
#include <vector>

namespace kinora {

// The page of the "More" tab: a grid, two to a row, of the pages that do not fit into
// the tab bar, each a button with the page's tab icon and title; a tap opens the page
// in the "More" tab's navigation. The now-playing page's button brings the offline
// player back instead, and is enabled only while the tab bar holds a player. The tab
// bar fills the list. Main thread only.
class YCMoreViewController : public YCAdsDisplayViewController {
public:
    static constexpr const char* kNowPlayingIdentifier = "YCAVPlayerPlaceholderViewController";
    static constexpr double kRowHeight = 64;

    const std::vector<Pointer>& viewControllers() const { return m_viewControllers; }
    void setViewControllers(std::vector<Pointer>);
    void addViewController(const Pointer&);

    bool nowPlayerButtonEnabled() const { return m_nowPlayerButtonEnabled; }
    void setNowPlayerButtonEnabled(bool);
    // What the now-playing button does (the tab bar resumes its player).
    void setNowPlayingAction(std::function<void()> action) { m_nowPlayingAction = std::move(action); }

    // Opens the page at this index of the grid, as its button does.
    void openPageAtIndex(int index);
    std::shared_ptr<YCMoreButton> buttonAtIndex(int index) const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    static bool isNowPlayingPage(const Pointer&);
    void rebuildButtons();

    std::vector<Pointer> m_viewControllers;
    std::vector<std::shared_ptr<YCMoreButton>> m_buttons;
    std::shared_ptr<platform::ui::ScrollView> m_grid;
    bool m_nowPlayerButtonEnabled { false };
    std::function<void()> m_nowPlayingAction;
};

} // namespace kinora
