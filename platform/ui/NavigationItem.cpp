/*
 * Each setter stores its value and calls changed, which runs the handler that the showing bar
 * installed; that bar then rebuilds itself from the getters.
 */
#include "platform/ui/NavigationItem.h"

namespace platform::ui {

void NavigationItem::changed()
{
    if (m_changeHandler) {
        const auto handler = m_changeHandler; // the handler may replace itself
        handler();
    }
}

void NavigationItem::setTitle(std::string title)
{
    // Only the title skips an unchanged value; every other setter notifies each time it is called.
    if (title == m_title)
        return;
    m_title = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view)
{
    m_titleView = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool)
{
    // A null item leaves that side empty.
    m_left.clear();
    if (item)
        m_left.push_back(std::move(item));
    changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool)
{
    m_left = std::move(items);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool)
{
    m_right.clear();
    if (item)
        m_right.push_back(std::move(item));
    changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool)
{
    m_right = std::move(items);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool)
{
    m_hidesBackButton = hides;
    changed();
}

} // namespace platform::ui
