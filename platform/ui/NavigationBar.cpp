/*
 * Draws and lays out the bar for a stack of navigation items, of which only the top one is shown.
 * setItems, pushNavigationItem and popNavigationItem change the stack, move the change handler
 * onto the new top item through watch, and then call rebuild. rebuild tears down and recreates the
 * back button, the title label and the item views as subviews. layoutSubviews then places them:
 * left items from the left edge, right items from the right edge, and the title in the room left
 * between them. Appearance values are read once, in the constructor.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

// Later changes to Appearance::shared() do not reach a bar that already exists. The mask stretches
// the bar with its superview's width and keeps it pinned to the top.
NavigationBar::NavigationBar(Rect frame)
    : View(frame)
{
    const Appearance& appearance = Appearance::shared();
    m_backgroundImage = appearance.navigationBar.backgroundImage;
    m_tintColor = appearance.navigationBar.tintColor;
    m_titleTextAttributes = appearance.navigationBar.titleTextAttributes;
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
}

// The animated flag is ignored. Every old item loses its handler first, so an item that is no
// longer shown cannot rebuild this bar.
void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool)
{
    for (const auto& item : m_items)
        item->setChangeHandler({});
    m_items = std::move(items);
    watch();
    rebuild();
}

// Only the old top item has a handler, because watch never installs one anywhere else.
void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool)
{
    if (!item)
        return;
    if (auto top = topItem())
        top->setChangeHandler({});
    m_items.push_back(std::move(item));
    watch();
    rebuild();
}

// On an empty stack this does nothing.
void NavigationBar::popNavigationItem(bool)
{
    if (m_items.empty())
        return;
    m_items.back()->setChangeHandler({});
    m_items.pop_back();
    watch();
    rebuild();
}

void NavigationBar::watch()
{
    // Only the top item is shown, so only its changes matter.
    if (auto top = topItem()) {
        // The handler holds only a weak reference, so the item keeps no reference to the bar. Once
        // the bar is gone, changes to the item do nothing.
        std::weak_ptr<View> weak = weak_from_this();
        top->setChangeHandler([weak] {
            if (auto bar = std::static_pointer_cast<NavigationBar>(weak.lock()))
                bar->rebuild();
        });
    }
}

// Every earlier item view is removed before new ones are made; without that, views would pile up
// on each change. With no top item, only the background is redrawn.
void NavigationBar::rebuild()
{
    for (const auto& view : m_itemViews)
        view->removeFromSuperview();
    m_itemViews.clear();
    m_backButton.reset();
    m_titleLabel.reset();
    auto top = topItem();
    if (!top) {
        setNeedsDisplay();
        return;
    }
    // The back button shows only when there is an item below the top. A left item on the top hides
    // it unless leftItemsSupplementBackButton is set.
    const bool showBack = backItem() && !top->hidesBackButton() && (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
    if (showBack) {
        auto back = backItem();
        std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
        // A title that is empty or longer than 14 bytes falls back to "Back". For example, a
        // 20-byte title becomes "Back".
        if (title.empty() || title.size() > 14)
            title = "Back";
        auto button = std::make_shared<Button>();
        button->setTitle(title);
        button->titleLabel()->setFont(Appearance::shared().barButtonItem.font.value_or(Font::boldSystemFontOfSize(12)));
        button->setTitleColor(Color::whiteColor());
        button->setBackgroundColor(Color::white(0, 0.35));
        button->layer().setCornerRadius(5);
        button->layer().setBorderWidth(1);
        button->layer().setBorderColor(Color::black().withAlpha(0.5));
        button->setAccessibilityIdentifier("NavigationBackButton");
        const Size text = GraphicsContext::measureText(title, button->titleLabel()->font());
        // The button is the text width plus 24 wide and 30 high. layoutSubviews keeps this size
        // and only moves the button.
        button->setFrame({ 0, 0, text.width + 24, 30 });
        std::weak_ptr<View> weak = weak_from_this();
        // The tap reaches the owner's m_backAction through a weak reference. It does nothing if no
        // action was set.
        button->addAction([weak](Control&) {
            if (auto bar = std::static_pointer_cast<NavigationBar>(weak.lock()); bar && bar->m_backAction)
                bar->m_backAction();
        }, ControlEventTouchUpInside);
        m_backButton = button;
    }
    // Item views that are null are skipped. The others are recorded so that the next rebuild can
    // remove them.
    auto addView = [&](const std::shared_ptr<View>& view) {
        if (!view)
            return;
        m_itemViews.push_back(view);
        addSubview(view);
    };
    addView(m_backButton);
    for (const auto& item : top->leftBarButtonItems())
        addView(item->view());
    for (const auto& item : top->rightBarButtonItems())
        addView(item->view());
    // A title view takes the place of the label, so m_titleLabel stays null.
    if (top->titleView()) {
        addView(top->titleView());
    } else {
        m_titleLabel = std::make_shared<Label>();
        m_titleLabel->setText(top->title());
        m_titleLabel->setFont(m_titleTextAttributes.font.value_or(Font::boldSystemFontOfSize(20)));
        m_titleLabel->setTextColor(m_titleTextAttributes.textColor.value_or(Color::whiteColor()));
        if (m_titleTextAttributes.textShadowColor)
            m_titleLabel->setShadowColor(m_titleTextAttributes.textShadowColor);
        else
            m_titleLabel->setShadowColor(Color::black().withAlpha(0.5));
        m_titleLabel->setShadowOffset(m_titleTextAttributes.textShadowOffset.value_or(Size { 0, -1 }));
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        m_titleLabel->setAccessibilityIdentifier("NavigationTitle");
        addView(m_titleLabel);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

// Frames keep their sizes; each view is only moved and centred vertically. The margin is 5 points
// between items and at both edges.
void NavigationBar::layoutSubviews()
{
    auto top = topItem();
    if (!top)
        return;
    const Rect b = bounds();
    constexpr double margin = 5;
    double left = margin;
    auto place = [&](const std::shared_ptr<View>& view, double x) {
        const Size s = view->frame().size;
        view->setFrame({ x, b.midY() - s.height / 2, s.width, s.height });
    };
    if (m_backButton) {
        place(m_backButton, left);
        left += m_backButton->frame().width() + margin;
    }
    for (const auto& item : top->leftBarButtonItems())
        if (auto view = item->view()) {
            place(view, left);
            left += view->frame().width() + margin;
        }
    double right = b.width() - margin;
    for (const auto& item : top->rightBarButtonItems())
        if (auto view = item->view()) {
            right -= view->frame().width();
            place(view, right);
            right -= margin;
        }
    // The title stays centred on the bar while it fits between the side items.
    const double room = std::max(0.0, std::min(b.midX() - left, right - b.midX()));
    if (auto titleView = top->titleView()) {
        const Size s = titleView->frame().size;
        const double width = std::min(s.width, std::max(room * 2, right - left));
        // A title view that fits within 2 × room is centred. Otherwise it starts at left, narrowed
        // to what lies between the side items.
        const double x = room * 2 >= s.width ? b.midX() - width / 2 : left;
        titleView->setFrame({ x, b.midY() - s.height / 2, width, s.height });
    } else if (m_titleLabel) {
        // When 2 × room is 80 or less, the label gives up centring and fills left to right. For
        // example, left 140, right 300 gives room 20, so the label is 160 wide at x = 140.
        const double width = room * 2 > 80 ? room * 2 : std::max(0.0, right - left);
        const double x = room * 2 > 80 ? b.midX() - room : left;
        m_titleLabel->setFrame({ x, 0, width, b.height() });
    }
}

void NavigationBar::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    // A background image replaces all drawing of the tint and style.
    if (m_backgroundImage) {
        g.drawImage(*m_backgroundImage, b);
        return;
    }
    Color base = m_tintColor.value_or(m_barStyle == BarStyle::Default ? Color::rgba(0.43, 0.52, 0.64) : Color::white(0.12));
    g.fillRect(b, base);
    // A faint white top half gives the gloss, and a half-black line marks the bottom edge.
    g.fillRect({ 0, 0, b.width(), b.height() / 2 }, Color::white(1, 0.12));
    g.fillRect({ 0, b.maxY() - 1, b.width(), 1 }, Color::black().withAlpha(0.5));
}

void NavigationBar::describeAccessibility(AccessibilityDescription& d) const
{
    d.role = AccessibilityRole::ToolBar;
    // A name set elsewhere is kept; only an empty one falls back to the top item's title.
    if (d.name.empty() && topItem())
        d.name = topItem()->title();
}

} // namespace platform::ui
