#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextInputTraits.h"

#include <memory>
#include <string>

namespace platform::ui {

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// One line of editable text. Tapping it makes it the first responder (asking the
// delegate first); typed text arrives through insertText / deleteBackward / returnKey
// (from the keyboard of the window shell or the test driver), each checked with the
// delegate and announced as an editing-changed event. Typing replaces the selection at
// the caret; a drag while editing selects.
class TextField : public Control, public EditableText {
public:
    explicit TextField(Rect frame = {});

    const std::string& text() const { return m_text; }
    // Setting the text in code sends no events, as on the platform.
    void setText(std::string);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string);
    Font font() const { return m_font; }
    void setFont(Font);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color);
    TextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(TextAlignment);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle);
    Image::Pointer background() const { return m_background; }
    void setBackground(Image::Pointer);
    bool secureTextEntry() const { return m_secureTextEntry; }
    void setSecureTextEntry(bool);
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode mode) { m_clearButtonMode = mode; }
    bool clearsOnBeginEditing() const { return m_clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool v) { m_clearsOnBeginEditing = v; }

    std::shared_ptr<View> leftView() const { return m_leftView; }
    void setLeftView(std::shared_ptr<View>);
    TextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(TextFieldViewMode mode);
    std::shared_ptr<View> rightView() const { return m_rightView; }
    void setRightView(std::shared_ptr<View>);
    TextFieldViewMode rightViewMode() const { return m_rightViewMode; }
    void setRightViewMode(TextFieldViewMode mode);

    TextAutocapitalizationType autocapitalizationType() const { return m_autocapitalizationType; }
    void setAutocapitalizationType(TextAutocapitalizationType v) { m_autocapitalizationType = v; }
    TextAutocorrectionType autocorrectionType() const { return m_autocorrectionType; }
    void setAutocorrectionType(TextAutocorrectionType v) { m_autocorrectionType = v; }
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType v) { m_keyboardType = v; }
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType v) { m_returnKeyType = v; }
    bool enablesReturnKeyAutomatically() const { return m_enablesReturnKeyAutomatically; }
    void setEnablesReturnKeyAutomatically(bool v) { m_enablesReturnKeyAutomatically = v; }

    std::weak_ptr<TextFieldDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    bool editing() const { return m_editing; }
    bool isEditing() const { return m_editing; }

    // Keyboard input, as the first responder.
    void insertText(const std::string&);
    void deleteBackward();
    void returnKey();
    // The clear button.
    void clear();

    // EditableText.
    const std::string& editableText() const override { return m_text; }
    View& editingView() override { return *this; }
    Rect caretRect() const override;

    // The text as drawn (bullets for secure entry).
    std::string displayText() const;
    // The area the text is drawn in, between the side views.
    Rect textRect() const;

    std::string accessibilityLabel() const override;
    bool canBecomeFirstResponder() const override { return enabled(); }
    bool canResignFirstResponder() const override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    void layoutSubviews() override;
    void draw(GraphicsContext&, Rect dirty) const override;
    Size sizeThatFits(Size) const override;

protected:
    bool beginTracking(const Touch&) override;
    bool continueTracking(const Touch&) override;
    void endTracking(const Touch&) override;
    // Replaces a range after asking the delegate; returns whether it was applied.
    bool replaceRange(TextRange, const std::string& replacement);
    bool replaceTextRange(TextRange range, const std::string& replacement) override { return replaceRange(range, replacement); }
    void selectionDidChange() override { setNeedsDisplay(); }

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    bool sideViewVisible(TextFieldViewMode) const;
    // What is drawn while editing: the text with the preedit text at the caret.
    std::string composedDisplayText() const;
    // A text offset as an offset in the drawn text (bullets differ in length).
    std::size_t displayOffset(std::size_t textOffset) const;
    std::size_t textOffsetForDisplayOffset(std::size_t) const;
    // Where the drawn text starts (x), with the scroll that keeps the caret in view.
    double editingTextOrigin() const;
    std::size_t offsetAtPoint(Point) const;

    std::string m_text;
    std::string m_placeholder;
    Font m_font { Font::systemFontOfSize(17) };
    Color m_textColor { Color::black() };
    TextAlignment m_textAlignment { TextAlignment::Left };
    TextBorderStyle m_borderStyle { TextBorderStyle::None };
    Image::Pointer m_background;
    bool m_secureTextEntry { false };
    TextFieldViewMode m_clearButtonMode { TextFieldViewMode::Never };
    bool m_clearsOnBeginEditing { false };
    std::shared_ptr<View> m_leftView;
    TextFieldViewMode m_leftViewMode { TextFieldViewMode::Never };
    std::shared_ptr<View> m_rightView;
    TextFieldViewMode m_rightViewMode { TextFieldViewMode::Never };
    TextAutocapitalizationType m_autocapitalizationType { TextAutocapitalizationType::Sentences };
    TextAutocorrectionType m_autocorrectionType { TextAutocorrectionType::Default };
    KeyboardType m_keyboardType { KeyboardType::Default };
    ReturnKeyType m_returnKeyType { ReturnKeyType::Default };
    bool m_enablesReturnKeyAutomatically { false };
    std::weak_ptr<TextFieldDelegate> m_delegate;
    bool m_editing { false };
};

} // namespace platform::ui
