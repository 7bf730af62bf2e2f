/*
 * Declares TextView, a multi-line view that is also an EditableText. It uses the selection and
 * editing helpers of EditableText, and the overrides below supply the text replacement and line
 * geometry. It can take focus only while editable, and it holds its delegate weakly.
 */
#pragma once

#include "platform/ui/EditableText.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform::ui {

// Several lines of text, editable when asked. Typing replaces the selection at the
// caret; the caret moves by character and by line, a drag selects.
class TextView : public View, public EditableText {
public:
    explicit TextView(Rect frame = {});

    const std::string& text() const { return m_text; }
    void setText(std::string);
    Font font() const { return m_font; }
    void setFont(Font);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color);
    bool editable() const { return m_editable; }
    void setEditable(bool v) { m_editable = v; }
    std::weak_ptr<TextViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void insertText(const std::string&);
    void deleteBackward();

    // EditableText.
    const std::string& editableText() const override { return m_text; }
    View& editingView() override { return *this; }
    Rect caretRect() const override;

    std::string accessibilityLabel() const override;
    bool canBecomeFirstResponder() const override { return m_editable; }
    bool canResignFirstResponder() const override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    void touchesEnded(const Touch&) override;
    void touchesBegan(const Touch&) override;
    void touchesMoved(const Touch&) override;
    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    // Edits made through EditableText also go through replace, so the delegate can veto them.
    bool replaceTextRange(TextRange range, const std::string& replacement) override { return replace(range, replacement); }
    std::size_t offsetOnAdjacentLine(std::size_t, int direction) const override;
    bool isMultiline() const override { return true; }
    std::size_t lineStart(std::size_t) const override;
    std::size_t lineEnd(std::size_t) const override;
    // A selection change only requests a redraw; the caret and highlight are redrawn from the
    // current state.
    void selectionDidChange() override { setNeedsDisplay(); }

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    bool replace(TextRange, const std::string&);
    Rect textArea() const;
    std::string composedText() const;
    std::size_t offsetAtPoint(Point) const;

    std::string m_text;
    Font m_font { Font::systemFontOfSize(17) };
    Color m_textColor { Color::black() };
    bool m_editable { true };
    // Held weakly, so the view never keeps its delegate alive. Each callback locks it and is
    // skipped once the delegate is gone.
    std::weak_ptr<TextViewDelegate> m_delegate;
};

} // namespace platform::ui
