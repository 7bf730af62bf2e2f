#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform::ui {

// Several lines of text, editable when asked. Typed text is appended at the end.
class TextView : public View {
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

    std::string accessibilityLabel() const override;
    bool canBecomeFirstResponder() const override { return m_editable; }
    bool canResignFirstResponder() const override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    void touchesEnded(const Touch&) override;
    void touchesBegan(const Touch&) override {}
    void draw(GraphicsContext&, Rect dirty) const override;

private:
    bool replace(TextRange, const std::string&);

    std::string m_text;
    Font m_font { Font::systemFontOfSize(17) };
    Color m_textColor { Color::black() };
    bool m_editable { true };
    std::weak_ptr<TextViewDelegate> m_delegate;
};

} // namespace platform::ui
