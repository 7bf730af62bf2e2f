/*
 * Holds one screen's bar content. setChangeHandler does not notify; every other setter, and
 * setPrompt, calls changed, so the bar that installed the handler rebuilds. The single-item
 * getters and setters work on the front of the left and right lists. An item holds one handler, so
 * a second bar setting one takes over from the first.
 */
#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

// What a navigation bar shows for one screen: title or title view, the items on the
// left and right, and the back button the next screen shows. The bar that shows it
// listens for changes.
class NavigationItem {
public:
    explicit NavigationItem(std::string title = {}) : m_title(std::move(title)) {}

    const std::string& title() const { return m_title; }
    void setTitle(std::string);
    std::shared_ptr<View> titleView() const { return m_titleView; }
    void setTitleView(std::shared_ptr<View>);
    const std::string& prompt() const { return m_prompt; }
    void setPrompt(std::string prompt) { m_prompt = std::move(prompt); changed(); }

    // Returns null when the list is empty.
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return m_left.empty() ? nullptr : m_left.front(); }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>>, bool animated = false);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return m_right.empty() ? nullptr : m_right.front(); }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>>, bool animated = false);
    // This is read by the bar when this item sits just below the top; its title then becomes the
    // back button's title.
    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return m_back; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { m_back = std::move(item); changed(); }
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides, bool animated = false);
    // When this is false, any left item on the top item hides the back button.
    bool leftItemsSupplementBackButton() const { return m_leftItemsSupplementBackButton; }
    void setLeftItemsSupplementBackButton(bool v) { m_leftItemsSupplementBackButton = v; changed(); }

    // The bar showing this item sets a handler to rebuild itself.
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }

private:
    void changed();

    std::string m_title;
    std::shared_ptr<View> m_titleView;
    std::string m_prompt;
    std::vector<std::shared_ptr<BarButtonItem>> m_left;
    std::vector<std::shared_ptr<BarButtonItem>> m_right;
    std::shared_ptr<BarButtonItem> m_back;
    bool m_hidesBackButton { false };
    bool m_leftItemsSupplementBackButton { false };
    // This is empty until a bar shows the item, and while it is empty changed does nothing.
    std::function<void()> m_changeHandler;
};

} // namespace platform::ui
