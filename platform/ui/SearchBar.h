/*
 * Declares SearchBar, a View that owns its text field, an optional cancel button and the adapter
 * that forwards field events, plus its look: bar style, tint colour and background image.
 */
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

// A search field on a bar, with an optional cancel button. Its text field's editing
// events become the delegate's search bar callbacks.
class SearchBar : public View {
public:
    // An empty frame gets a 320 by 44 default size.
    explicit SearchBar(Rect frame = {});
    ~SearchBar() override;

    std::string text() const;
    void setText(std::string);
    std::string placeholder() const;
    void setPlaceholder(std::string);
    bool showsCancelButton() const { return m_showsCancelButton; }
    // The second argument is accepted for call compatibility; the shown code does not use it.
    void setShowsCancelButton(bool shows, bool animated = false);
    std::weak_ptr<SearchBarDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { m_delegate = std::move(delegate); }
    BarStyle barStyle() const { return m_barStyle; }
    // Style and tint setters ask for a redraw, since both only change the fill colour in draw.
    void setBarStyle(BarStyle style) { m_barStyle = style; setNeedsDisplay(); }
    std::optional<Color> barTintColor() const { return m_tintColor; }
    void setBarTintColor(std::optional<Color> c) { m_tintColor = c; setNeedsDisplay(); }
    // An empty image means no background at all.
    std::optional<Image::Pointer> backgroundImage() const { return m_backgroundImage; }
    // Once called, the optional stays engaged, so the tint or style fill is no longer drawn even
    // for a null image.
    void setBackgroundImage(Image::Pointer image) { m_backgroundImage = std::move(image); setNeedsDisplay(); }

    // Returns the live field, so callers can style it directly.
    std::shared_ptr<TextField> searchField() const { return m_field; }
    std::shared_ptr<Button> cancelButton() const { return m_cancelButton; }

    // Reports that it can become first responder even though editing happens in the field.
    bool canBecomeFirstResponder() const override { return true; }
    void didMoveToWindow() override;
    void layoutSubviews() override;
    void draw(GraphicsContext&, Rect dirty) const override;

private:
    class FieldDelegate;
    void ensureBuilt();

    std::shared_ptr<TextField> m_field;
    std::shared_ptr<Button> m_cancelButton;
    // Keeps the adapter given to the field alive for the bar's lifetime.
    std::shared_ptr<FieldDelegate> m_fieldDelegate;
    std::weak_ptr<SearchBarDelegate> m_delegate;
    bool m_showsCancelButton { false };
    // Guards ensureBuilt so the field is added and its action attached only once.
    bool m_built { false };
    BarStyle m_barStyle { BarStyle::Default };
    // When empty, draw falls back to the bar style's colour.
    std::optional<Color> m_tintColor;
    std::optional<Image::Pointer> m_backgroundImage;
};

} // namespace platform::ui
