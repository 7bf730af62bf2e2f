/*
 * Implements a Control that shows a title label and an image view whose text, colors and images
 * are kept in per-state maps. Every setter, and every change of enabled, highlighted or selected,
 * calls updateForState(), which resolves the current state through lookup() and pushes the results
 * into the two subviews before asking for layout and display. layoutSubviews() adds those subviews
 * on its first run and then places the image and the title side by side inside the content insets.
 * draw() paints only the chrome (background image, rounded rect or detail-disclosure disc and the
 * highlight glow), while the subviews paint the title and the image.
 */
#include "platform/ui/Button.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

Button::Button(Rect frame, ButtonType type)
    : Control(frame)
    , m_buttonType(type)
    , m_titleLabel(std::make_shared<Label>())
    , m_imageView(std::make_shared<ImageView>())
{
    // The title label is styled once here; later calls change its text, color and shadow but not
    // these settings.
    m_titleLabel->setFont(Font::boldSystemFontOfSize(15));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setLineBreakMode(LineBreakMode::MiddleTruncation);
    m_imageView->setContentMode(ContentMode::Center);
    // Custom buttons default to a white title in every state; other types get a darker normal
    // title that turns white when highlighted.
    const Color titleColor = type == ButtonType::Custom ? Color::whiteColor() : Color::rgba(0.22, 0.33, 0.53);
    m_titleColors[ControlStateNormal] = titleColor;
    m_titleColors[ControlStateHighlighted] = type == ButtonType::Custom ? titleColor : Color::whiteColor();
    // These types always start at 29 by 31, whatever size the frame asked for.
    if (type == ButtonType::DetailDisclosure || type == ButtonType::InfoDark || type == ButtonType::InfoLight || type == ButtonType::ContactAdd)
        setFrame({ frame.origin, { 29, 31 } });
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::make_shared<Button>(Rect {}, type); }

// Tries the exact state bitmask, then disabled, highlighted and selected in that order, then
// normal. For example, state Highlighted|Selected with entries only for Selected and Normal: the
// exact key is missing, Disabled is not in the state, Highlighted is in it but has no entry, so
// the Selected entry is returned.
template<typename T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& values, unsigned state)
{
    // Exact state first, then the most telling single state, then normal.
    if (auto it = values.find(state); it != values.end())
        return it->second;
    for (unsigned single : { ControlStateDisabled, ControlStateHighlighted, ControlStateSelected })
        if (state & single)
            if (auto it = values.find(single); it != values.end())
                return it->second;
    if (auto it = values.find(ControlStateNormal); it != values.end())
        return it->second;
    return std::nullopt;
}

void Button::setTitle(std::string title, unsigned state)
{
    m_titles[state] = std::move(title);
    updateForState();
}

// An empty string when neither the state nor any fallback has a title.
std::string Button::titleForState(unsigned state) const { return lookup(m_titles, state).value_or(std::string()); }

void Button::setTitleColor(Color color, unsigned state)
{
    m_titleColors[state] = color;
    updateForState();
}

// White is the last resort when no state has a color, though the constructor always sets a normal
// color.
Color Button::titleColorForState(unsigned state) const { return lookup(m_titleColors, state).value_or(Color::whiteColor()); }

void Button::setTitleShadowColor(Color color, unsigned state)
{
    m_titleShadowColors[state] = color;
    updateForState();
}

void Button::setImage(Image::Pointer image, unsigned state)
{
    m_images[state] = std::move(image);
    updateForState();
}

Image::Pointer Button::imageForState(unsigned state) const { return lookup(m_images, state).value_or(nullptr); }

void Button::setBackgroundImage(Image::Pointer image, unsigned state)
{
    m_backgroundImages[state] = std::move(image);
    updateForState();
}

Image::Pointer Button::backgroundImageForState(unsigned state) const { return lookup(m_backgroundImages, state).value_or(nullptr); }

void Button::setEnabled(bool v)
{
    Control::setEnabled(v);
    updateForState();
}

void Button::setHighlighted(bool v)
{
    Control::setHighlighted(v);
    updateForState();
}

void Button::setSelected(bool v)
{
    Control::setSelected(v);
    updateForState();
}

// The state is read once so every value comes from the same state. When no shadow color resolves,
// the label's shadow is not touched.
void Button::updateForState()
{
    const unsigned s = state();
    m_titleLabel->setText(titleForState(s));
    m_titleLabel->setTextColor(titleColorForState(s));
    if (auto shadow = lookup(m_titleShadowColors, s))
        m_titleLabel->setShadowColor(*shadow);
    m_imageView->setImage(imageForState(s));
    setNeedsLayout();
    setNeedsDisplay();
}

std::string Button::accessibilityLabel() const
{
    // A label set on the view wins; otherwise the title of the current state is used.
    const std::string own = View::accessibilityLabel();
    return own.empty() ? currentTitle() : own;
}

// The proposed size is ignored: title plus image side by side, plus content insets, and at least
// as large as the current background image.
Size Button::sizeThatFits(Size) const
{
    Size title = GraphicsContext::measureText(currentTitle(), m_titleLabel->font());
    const Image::Pointer image = currentImage();
    const Size imageSize = image ? image->size() : Size {};
    double width = title.width + imageSize.width + m_contentEdgeInsets.left + m_contentEdgeInsets.right;
    double height = std::max(title.height, imageSize.height) + m_contentEdgeInsets.top + m_contentEdgeInsets.bottom;
    if (auto background = currentBackgroundImage()) {
        width = std::max(width, background->size().width);
        height = std::max(height, background->size().height);
    }
    return { width, height };
}

void Button::layoutSubviews()
{
    if (!m_built) {
        // Subviews are added on the first layout: the button must be owned by a
        // shared_ptr before it can be a superview.
        m_built = true;
        addSubview(m_imageView);
        addSubview(m_titleLabel);
    }
    // Title and image are laid out inside the bounds minus the content insets.
    const Rect content = bounds().insetBy(m_contentEdgeInsets);
    const Image::Pointer image = currentImage();
    const Size imageSize = image ? image->size() : Size {};
    const std::string title = currentTitle();
    Size titleSize = title.empty() ? Size {} : GraphicsContext::measureText(title, m_titleLabel->font());
    // The title is cut to the room the image leaves, never below zero. For example, content 100
    // wide, image 30 and title 90 give a title of 70, a total of 100, and x at the content's left
    // edge when centered.
    titleSize.width = std::min(titleSize.width, std::max(0.0, content.width() - imageSize.width));
    const double total = imageSize.width + titleSize.width;
    double x = content.midX() - total / 2;
    if (m_horizontalAlignment == ContentHorizontalAlignment::Left)
        x = content.minX();
    else if (m_horizontalAlignment == ContentHorizontalAlignment::Right)
        x = content.maxX() - total;
    // Fill only stretches the image, and only when there is no title; with a title, Fill places
    // the pair like Center.
    if (m_horizontalAlignment == ContentHorizontalAlignment::Fill && title.empty()) {
        m_imageView->setFrame(content.insetBy(m_imageEdgeInsets));
    } else {
        m_imageView->setFrame(Rect { x, content.midY() - imageSize.height / 2, imageSize.width, imageSize.height }.insetBy(m_imageEdgeInsets));
    }
    // The title sits right after the image and spans the full content height, so vertical
    // centering is left to the label.
    m_titleLabel->setFrame(Rect { x + imageSize.width, content.y(), titleSize.width, content.height() }.insetBy(m_titleEdgeInsets));
    m_titleLabel->setHidden(title.empty());
    m_imageView->setHidden(!image);
    // A detail-disclosure button without an image draws its disc in draw() instead.
    if (m_buttonType == ButtonType::DetailDisclosure && !image)
        m_imageView->setHidden(true);
}

void Button::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    // A background image replaces all other chrome; the highlight glow below is drawn over any of
    // these cases.
    if (auto background = currentBackgroundImage()) {
        g.drawImage(*background, b);
    } else if (m_buttonType == ButtonType::RoundedRect) {
        g.fillRoundedRect(b, 8, highlighted() ? Color::systemBlue() : Color::whiteColor());
        g.strokeRoundedRect(b, 8, Color::white(0.6), 1);
    } else if (m_buttonType == ButtonType::DetailDisclosure && !currentImage()) {
        // The blue round button with a chevron of detail disclosure.
        const Rect circle { b.midX() - 11, b.midY() - 11, 22, 22 };
        g.fillEllipse(circle, highlighted() ? Color::rgba(0.1, 0.3, 0.7) : Color::rgba(0.2, 0.45, 0.9));
        g.drawLine({ circle.midX() - 3, circle.midY() - 5 }, { circle.midX() + 3, circle.midY() }, Color::whiteColor(), 2.5);
        g.drawLine({ circle.midX() + 3, circle.midY() }, { circle.midX() - 3, circle.midY() + 5 }, Color::whiteColor(), 2.5);
    }
    if (highlighted() && m_showsTouchWhenHighlighted)
        g.fillEllipse({ b.midX() - 20, b.midY() - 20, 40, 40 }, Color::white(1, 0.4));
}

void Button::describeAccessibility(AccessibilityDescription& d) const
{
    // Starts from the Control's description and then overrides the role; the pressed state mirrors
    // selected, and childrenHidden keeps the inner label and image view from being described on
    // their own.
    Control::describeAccessibility(d);
    d.role = AccessibilityRole::PushButton;
    d.set(AccessibilityStatePressed, selected());
    d.childrenHidden = true;
}

} // namespace platform::ui
