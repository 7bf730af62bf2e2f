/*
 * Turns a bar item's title, image, style, enabled flag, tint and identifier into a Button that is
 * made only when a bar first asks for the item's view(). Each setter stores its value and calls
 * updateButton(), which does nothing until that button exists and otherwise restyles and resizes
 * it from the stored fields and the shared Appearance. A tap on the button reaches performAction()
 * through a weak reference, so the item can be released while its button lives on. A custom view
 * bypasses all of this and is handed to the bar as it is.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Action action)
    : m_title(std::move(title)), m_style(style), m_action(std::move(action))
{
}

BarButtonItem::BarButtonItem(Image::Pointer image, BarButtonItemStyle style, Action action)
    : m_image(std::move(image)), m_style(style), m_action(std::move(action))
{
}

// Done items get the Done style and every other system item gets Bordered; the title comes from
// titleForSystemItem.
BarButtonItem::BarButtonItem(BarButtonSystemItem item, Action action)
    : m_title(titleForSystemItem(item))
    , m_style(item == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered)
    , m_systemItem(item)
    , m_action(std::move(action))
{
}

// A custom-view item keeps the Plain style and has no action, so performAction() does nothing
// until setAction is called.
BarButtonItem::BarButtonItem(std::shared_ptr<View> customView)
    : m_customView(std::move(customView))
{
}

// Space and page-curl items have no title; the return after the switch covers enum values outside
// the listed cases.
std::string BarButtonItem::titleForSystemItem(BarButtonSystemItem item)
{
    switch (item) {
    case BarButtonSystemItem::Done: return "Done";
    case BarButtonSystemItem::Cancel: return "Cancel";
    case BarButtonSystemItem::Edit: return "Edit";
    case BarButtonSystemItem::Save: return "Save";
    case BarButtonSystemItem::Add: return "+";
    case BarButtonSystemItem::Compose: return "Compose";
    case BarButtonSystemItem::Reply: return "Reply";
    case BarButtonSystemItem::Action: return "Share";
    case BarButtonSystemItem::Organize: return "Organize";
    case BarButtonSystemItem::Bookmarks: return "Bookmarks";
    case BarButtonSystemItem::Search: return "Search";
    case BarButtonSystemItem::Refresh: return "\u21bb";
    case BarButtonSystemItem::Stop: return "\u2715";
    case BarButtonSystemItem::Camera: return "Camera";
    case BarButtonSystemItem::Trash: return "Trash";
    case BarButtonSystemItem::Play: return "\u25b6";
    case BarButtonSystemItem::Pause: return "\u275a\u275a";
    case BarButtonSystemItem::Rewind: return "\u25c0\u25c0";
    case BarButtonSystemItem::FastForward: return "\u25b6\u25b6";
    case BarButtonSystemItem::Undo: return "Undo";
    case BarButtonSystemItem::Redo: return "Redo";
    case BarButtonSystemItem::PageCurl:
    case BarButtonSystemItem::FlexibleSpace:
    case BarButtonSystemItem::FixedSpace:
        return "";
    }
    return "";
}

// Only items made from a system item can be spaces; title, image and custom-view items always
// answer false.
bool BarButtonItem::isSpace() const
{
    return m_systemItem && (*m_systemItem == BarButtonSystemItem::FlexibleSpace || *m_systemItem == BarButtonSystemItem::FixedSpace);
}

void BarButtonItem::setTitle(std::string title)
{
    m_title = std::move(title);
    updateButton();
}

void BarButtonItem::setImage(Image::Pointer image)
{
    m_image = std::move(image);
    updateButton();
}

void BarButtonItem::setStyle(BarButtonItemStyle style)
{
    m_style = style;
    updateButton();
}

// Leaves an already made button as it is; view() returns the custom view first whenever one is
// set.
void BarButtonItem::setCustomView(std::shared_ptr<View> view)
{
    m_customView = std::move(view);
}

void BarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // A custom view that is a Control follows the item's enabled state; a plain View is left
    // alone.
    if (auto control = std::dynamic_pointer_cast<Control>(m_customView))
        control->setEnabled(enabled);
    updateButton();
}

void BarButtonItem::setTintColor(std::optional<Color> color)
{
    m_tintColor = color;
    updateButton();
}

void BarButtonItem::setAccessibilityIdentifier(std::string id)
{
    m_accessibilityIdentifier = std::move(id);
    updateButton();
}

void BarButtonItem::performAction()
{
    // Disabled items ignore both taps and direct calls.
    if (!m_enabled || !m_action)
        return;
    // Holds the item alive while the action runs, in case the action drops the last outside
    // reference to it.
    const auto keep = shared_from_this();
    const Action action = m_action; // the action may replace itself
    action(*this);
}

std::shared_ptr<View> BarButtonItem::view()
{
    // Custom view first, then nothing for spaces, then the lazily made button.
    if (m_customView)
        return m_customView;
    if (isSpace())
        return nullptr;
    if (!m_button) {
        m_button = std::make_shared<Button>();
        // A weak capture breaks the cycle item owns button, button owns action; weak_from_this
        // needs the item to be owned by a shared_ptr already.
        std::weak_ptr<BarButtonItem> weak = weak_from_this();
        m_button->addAction([weak](Control&) {
            if (auto item = weak.lock())
                item->performAction();
        }, ControlEventTouchUpInside);
        // Applies the fields set before the button existed.
        updateButton();
    }
    return m_button;
}

void BarButtonItem::updateButton()
{
    if (!m_button)
        return;
    const Appearance& appearance = Appearance::shared();
    m_button->setTitle(m_title);
    m_button->setImage(m_image);
    // Appearance values win when present; otherwise a bold 12-point font and white text are used.
    m_button->titleLabel()->setFont(appearance.barButtonItem.font.value_or(Font::boldSystemFontOfSize(12)));
    m_button->setTitleColor(appearance.barButtonItem.textColor.value_or(Color::whiteColor()));
    m_button->setTitleColor(Color::white(1, 0.4), ControlStateDisabled);
    m_button->setEnabled(m_enabled);
    m_button->setAccessibilityIdentifier(m_accessibilityIdentifier);
    // Every style except Plain gets background, rounded corners and a border, and so does Plain
    // when there is no image; a Plain image item is drawn without them.
    if (m_style != BarButtonItemStyle::Plain || !m_image) {
        const Color base = m_tintColor.value_or(m_style == BarButtonItemStyle::Done ? Color::rgba(0.2, 0.35, 0.75) : Color::white(0, 0.35));
        m_button->setBackgroundColor(base);
        m_button->layer().setCornerRadius(5);
        m_button->layer().setBorderWidth(1);
        m_button->layer().setBorderColor(Color::black().withAlpha(0.5));
    }
    const Size text = GraphicsContext::measureText(m_title, m_button->titleLabel()->font());
    const double imageWidth = m_image ? m_image->size().width : 0;
    // An explicit width wins; otherwise text plus image plus 20 of padding, never below 32. For
    // example a 40-wide title with no image gives max(32, 60) = 60, and an empty title with no
    // image gives 32. The height is always 30 and the origin is kept, so the bar places the
    // button.
    const double width = m_width > 0 ? m_width : std::max(32.0, text.width + imageWidth + 20);
    m_button->setFrame({ m_button->frame().origin, { width, 30 } });
}

} // namespace platform::ui
