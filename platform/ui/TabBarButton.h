#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TabBarItem.h"

#include <memory>

namespace platform::ui {

class TabBar;

// One tab of a tab bar: draws its item (selection indicator, image, title, badge).
class TabBarButton : public Control {
public:
    TabBarButton(std::shared_ptr<TabBarItem> item, TabBar& bar);

    std::shared_ptr<TabBarItem> item() const { return m_item; }
    std::string accessibilityLabel() const override;
    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    std::shared_ptr<TabBarItem> m_item;
    TabBar& m_bar; // the bar owns its buttons and outlives them
};

} // namespace platform::ui
