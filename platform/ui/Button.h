/*
 * Declares the Button control together with its button types and horizontal content alignments.
 * Titles, title colors, shadow colors, images and background images are stored per control-state
 * bitmask and resolved for the current state, while the edge-inset and alignment setters only
 * store the value and request layout.
 */
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

// The Info and ContactAdd types and DetailDisclosure only change the starting size;
// DetailDisclosure also draws its own disc when no image is set.
enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };
// Fill stretches the image over the content only when the title is empty.
enum class ContentHorizontalAlignment { Center, Left, Right, Fill };

// A control with a title, an image and a background image per state. A value missing
// for the current state falls back to the normal state's.
class Button : public Control {
public:
    // Subviews are not attached here; that waits for the first layoutSubviews().
    explicit Button(Rect frame = {}, ButtonType = ButtonType::Custom);
    static std::shared_ptr<Button> buttonWithType(ButtonType);

    ButtonType buttonType() const { return m_buttonType; }

    // The state is a bitmask of ControlState flags and is stored as an exact key; lookups for
    // combined states fall back through single states to normal.
    void setTitle(std::string, unsigned state = ControlStateNormal);
    std::string titleForState(unsigned state) const;
    void setTitleColor(Color, unsigned state = ControlStateNormal);
    Color titleColorForState(unsigned state) const;
    void setTitleShadowColor(Color, unsigned state = ControlStateNormal);
    void setImage(Image::Pointer, unsigned state = ControlStateNormal);
    Image::Pointer imageForState(unsigned state) const;
    void setBackgroundImage(Image::Pointer, unsigned state = ControlStateNormal);
    Image::Pointer backgroundImageForState(unsigned state) const;

    // These resolve against the control's present state, with the same fallbacks as the per-state
    // getters.
    std::string currentTitle() const { return titleForState(state()); }
    Image::Pointer currentImage() const { return imageForState(state()); }
    Image::Pointer currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The label's text and colors are rewritten on every state change, so set them through the
    // per-state setters rather than on the label.
    std::shared_ptr<Label> titleLabel() const { return m_titleLabel; }
    std::shared_ptr<ImageView> imageView() const { return m_imageView; }

    EdgeInsets contentEdgeInsets() const { return m_contentEdgeInsets; }
    // Only affects layout; sizeThatFits also adds the content insets.
    void setContentEdgeInsets(EdgeInsets v) { m_contentEdgeInsets = v; setNeedsLayout(); }
    EdgeInsets titleEdgeInsets() const { return m_titleEdgeInsets; }
    void setTitleEdgeInsets(EdgeInsets v) { m_titleEdgeInsets = v; setNeedsLayout(); }
    EdgeInsets imageEdgeInsets() const { return m_imageEdgeInsets; }
    void setImageEdgeInsets(EdgeInsets v) { m_imageEdgeInsets = v; setNeedsLayout(); }
    ContentHorizontalAlignment contentHorizontalAlignment() const { return m_horizontalAlignment; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment v) { m_horizontalAlignment = v; setNeedsLayout(); }
    bool adjustsImageWhenHighlighted() const { return m_adjustsImageWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool v) { m_adjustsImageWhenHighlighted = v; }
    bool showsTouchWhenHighlighted() const { return m_showsTouchWhenHighlighted; }
    void setShowsTouchWhenHighlighted(bool v) { m_showsTouchWhenHighlighted = v; }

    // Each override forwards to Control and then refreshes the subviews for the new state.
    void setEnabled(bool) override;
    void setHighlighted(bool) override;
    void setSelected(bool) override;

    std::string accessibilityLabel() const override;
    Size sizeThatFits(Size) const override;
    void layoutSubviews() override;
    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    // Returns nothing when neither the exact state, a matching single state nor normal has an
    // entry.
    template<typename T>
    static std::optional<T> lookup(const std::map<unsigned, T>& values, unsigned state);
    void updateForState();

    ButtonType m_buttonType;
    // Keyed by the exact state bitmask passed to the setter.
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, Color> m_titleColors;
    std::map<unsigned, Color> m_titleShadowColors;
    std::map<unsigned, Image::Pointer> m_images;
    std::map<unsigned, Image::Pointer> m_backgroundImages;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
    EdgeInsets m_contentEdgeInsets;
    EdgeInsets m_titleEdgeInsets;
    EdgeInsets m_imageEdgeInsets;
    ContentHorizontalAlignment m_horizontalAlignment { ContentHorizontalAlignment::Center };
    bool m_adjustsImageWhenHighlighted { true };
    bool m_showsTouchWhenHighlighted { false };
    // Set on the first layoutSubviews() once the subviews are added, so they are added only once.
    bool m_built { false };
};

} // namespace platform::ui
