/*
 * Builds and shows an action sheet. The constructor numbers the buttons destructive first, others
 * next and cancel last, and each show method records where the sheet came from before presenting.
 * makeOverlay lays the sheet out as a bottom panel or a popover box. Delegate callbacks go through
 * a weak pointer and are skipped when the delegate is gone. Button taps reach clickButtonAtIndex
 * through a weak reference to the sheet, and a tap outside a popover calls cancel.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
constexpr double kSheetButtonHeight = 44;
constexpr double kSpacing = 8;
constexpr double kPopoverWidth = 300;
} // namespace

// Example: destructive "Delete", others {"Copy","Move"} and cancel "Cancel" give indices 0 to 3,
// with destructive 0, first other 1 and cancel 3. With no destructive title the others start at 0.
// An empty title adds no button.
ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
    std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : m_delegate(std::move(delegate))
{
    setTitle(std::move(title));
    if (!destructiveButtonTitle.empty()) {
        m_buttons.push_back(std::move(destructiveButtonTitle));
        m_destructiveButtonIndex = 0;
    }
    for (auto& other : otherButtonTitles) {
        m_buttons.push_back(std::move(other));
        // Only the first other title sets the index; later ones leave it alone.
        if (m_firstOtherButtonIndex < 0)
            m_firstOtherButtonIndex = numberOfButtons() - 1;
    }
    if (!cancelButtonTitle.empty()) {
        m_buttons.push_back(std::move(cancelButtonTitle));
        m_cancelButtonIndex = numberOfButtons() - 1;
    }
}

void ActionSheet::showFrom(Origin origin)
{
    // makeOverlay reads the origin to choose between the panel and the popover and to pick the
    // anchor.
    m_origin = origin;
    present();
}

void ActionSheet::showInView(const std::shared_ptr<View>& view)
{
    m_originView = view;
    showFrom(Origin::View);
}

void ActionSheet::showFromTabBar(const std::shared_ptr<View>& tabBar)
{
    m_originView = tabBar;
    showFrom(Origin::TabBar);
}

void ActionSheet::showFromToolbar(const std::shared_ptr<View>& toolbar)
{
    m_originView = toolbar;
    showFrom(Origin::Toolbar);
}

// The animated flag is not used. The item is held weakly, so the sheet does not keep it alive.
void ActionSheet::showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool)
{
    m_originItem = item;
    showFrom(Origin::BarButtonItem);
}

void ActionSheet::showFromRect(Rect rect, const std::shared_ptr<View>& inView, bool)
{
    m_originRect = rect;
    m_originView = inView;
    showFrom(Origin::Rect);
}

void ActionSheet::cancel()
{
    // Does nothing when the sheet is not shown, so a repeated cancel does not reach the delegate
    // twice.
    if (!visible())
        return;
    // Holds a strong reference so the sheet outlives the delegate callback and its own dismissal,
    // even if those drop every other reference.
    const auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->actionSheetCancel(*this);
    dismissWithClickedButtonIndex(cancelButtonIndex(), true);
}

void ActionSheet::notifyClicked(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->clickedButtonAtIndex(*this, index);
}

void ActionSheet::notifyWillDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->willDismissWithButtonIndex(*this, index);
}

void ActionSheet::notifyDidDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->didDismissWithButtonIndex(*this, index);
}

void ActionSheet::notifyWillPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->willPresentActionSheet(*this);
}

void ActionSheet::notifyDidPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->didPresentActionSheet(*this);
}

std::shared_ptr<View> ActionSheet::makeOverlay(Rect screen)
{
    // Phones show the sheet across the bottom; wide screens as a box near its origin,
    // where a tap outside cancels and the cancel button is not shown.
    const bool popover = screen.width() >= 600 && m_origin != Origin::View && m_origin != Origin::TabBar;
    auto overlay = std::make_shared<Control>(screen);
    overlay->setBackgroundColor(Color::black().withAlpha(popover ? 0.1 : 0.4));
    overlay->setAccessibilityIdentifier("ActionSheet");
    overlay->setAccessibilityRole(AccessibilityRole::Menu);
    // Every action captures this weakly so the overlay's controls do not keep the sheet alive; a
    // tap after it is gone does nothing.
    std::weak_ptr<ActionSheet> weak = std::static_pointer_cast<ActionSheet>(shared_from_this());
    if (popover)
        overlay->addAction([weak](Control&) {
            if (auto sheet = weak.lock())
                sheet->cancel();
        }, ControlEventTouchUpInside);
    auto box = std::make_shared<View>();
    box->setBackgroundColor(Color::rgba(0.1, 0.1, 0.12, 0.92));
    if (popover)
        box->layer().setCornerRadius(8);
    overlay->addSubview(box);

    const double width = popover ? kPopoverWidth : screen.width();
    const double inner = width - 2 * 20;
    double y = 12;
    if (!title().empty()) {
        auto label = std::make_shared<Label>();
        label->setText(title());
        label->setFont(Font::systemFontOfSize(13));
        label->setTextColor(Color::white(0.85));
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        // Measured at the inner width with word wrap and no line limit, so a long title pushes
        // every button down.
        const Size size = GraphicsContext::measureText(title(), label->font(), inner, 0, LineBreakMode::WordWrap);
        label->setFrame({ 20, y, inner, size.height });
        box->addSubview(label);
        y += size.height + 10;
    }
    // Captures y by reference: each button is placed at the current y and then advances it.
    auto addButton = [&](int index) {
        auto button = std::make_shared<Button>(Rect { 20, y, inner, kSheetButtonHeight });
        button->setTitle(buttonTitleAtIndex(index));
        button->setTitleColor(Color::whiteColor());
        button->titleLabel()->setFont(Font::boldSystemFontOfSize(19));
        Color background = Color::white(0.35);
        if (index == m_destructiveButtonIndex)
            background = Color::rgba(0.75, 0.1, 0.1);
        else if (index == cancelButtonIndex())
            background = Color::white(0.15);
        button->setBackgroundColor(background);
        button->layer().setCornerRadius(7);
        button->addAction([weak, index](Control&) {
            if (auto sheet = weak.lock())
                sheet->clickButtonAtIndex(index);
        }, ControlEventTouchUpInside);
        box->addSubview(button);
        y += kSheetButtonHeight + kSpacing;
    };
    // Non-cancel buttons go in index order, leaving the cancel button for the bottom of the panel.
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelButtonIndex())
            addButton(i);
    // The popover shows no cancel button, because a tap outside does that. The panel sets the
    // cancel button apart with an extra gap.
    if (cancelButtonIndex() >= 0 && !popover) {
        y += kSpacing;
        addButton(cancelButtonIndex());
    }
    // y becomes the box's full height. Example: no title, two buttons plus cancel gives 12 + 52 +
    // 52 + 8 + 52 + 12 = 188.
    y += 12;
    if (!popover) {
        box->setFrame({ 0, screen.maxY() - y, width, y });
        return overlay;
    }
    // Beneath the origin when it is known, otherwise in the middle.
    Rect anchor { screen.midX(), screen.midY() - y / 2, 0, 0 };
    if (auto view = m_originView.lock(); view && view->window())
        anchor = view->convertRectToView(m_origin == Origin::Rect ? m_originRect : view->bounds(), nullptr);
    // Centred under the anchor and kept 10 points from each edge. The max falls back to 10 so the
    // clamp range stays valid on tight screens. Example: anchor midX 700, screen 768, width 300
    // gives 550, clamped to 458.
    double x = std::clamp(anchor.midX() - width / 2, 10.0, std::max(10.0, screen.width() - width - 10));
    double top = anchor.maxY() + 6;
    // Flips above the anchor when the box would run off the bottom, but never above y = 10.
    if (top + y > screen.maxY())
        top = std::max(10.0, anchor.minY() - y - 6);
    box->setFrame({ x, top, width, y });
    return overlay;
}

} // namespace platform::ui
