/*
 * Builds an alert. The constructor puts the cancel button first and appends the others,
 * setAlertViewStyle makes the text fields, and makeOverlay lays out a centred box with title,
 * message, fields and buttons. While fields exist, the delegate decides whether the first other
 * button is enabled, and that is asked again on each edit. Delegate calls go through a weak
 * pointer and are skipped when it is gone.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace platform::ui {

namespace {
constexpr double kBoxWidth = 284;
constexpr double kAlertButtonHeight = 43;
constexpr double kFieldHeight = 29;
constexpr double kPadding = 12;
const Color kBoxColor = Color::rgba(0.04, 0.1, 0.3, 0.9);
} // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
    std::vector<std::string> otherButtonTitles)
    : m_message(std::move(message))
    , m_delegate(std::move(delegate))
{
    setTitle(std::move(title));
    if (!cancelButtonTitle.empty()) {
        m_buttons.push_back(std::move(cancelButtonTitle));
        m_cancelButtonIndex = 0;
    }
    for (auto& other : otherButtonTitles)
        addButtonWithTitle(std::move(other));
}

void AlertView::setAlertViewStyle(AlertViewStyle style)
{
    m_style = style;
    // Each style change discards earlier fields and their typed text, replacing them with new,
    // empty ones.
    m_textFields.clear();
    auto makeField = [](std::string placeholder, bool secure) {
        auto field = std::make_shared<TextField>();
        field->setPlaceholder(std::move(placeholder));
        field->setSecureTextEntry(secure);
        field->setBorderStyle(TextBorderStyle::Line);
        field->setBackgroundColor(Color::whiteColor());
        field->setFont(Font::systemFontOfSize(16));
        return field;
    };
    switch (style) {
    case AlertViewStyle::Default:
        break;
    case AlertViewStyle::SecureTextInput:
        m_textFields.push_back(makeField("", true));
        break;
    case AlertViewStyle::PlainTextInput:
        m_textFields.push_back(makeField("", false));
        break;
    case AlertViewStyle::LoginAndPasswordInput:
        m_textFields.push_back(makeField("Login", false));
        m_textFields.push_back(makeField("Password", true));
        break;
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const
{
    // Any out-of-range index, negative included, gives nullptr.
    if (index < 0 || index >= static_cast<int>(m_textFields.size()))
        return nullptr;
    return m_textFields[static_cast<std::size_t>(index)];
}

void AlertView::show() { present(); }

bool AlertView::buttonEnabled(int index) const
{
    // Only the first other button can be disabled, and only when the alert has text fields.
    // Without a delegate it stays enabled.
    if (index != m_firstOtherButtonIndex || m_textFields.empty())
        return true;
    auto delegate = m_delegate.lock();
    // const_cast because the delegate's callback takes a mutable alert.
    return !delegate || delegate->alertViewShouldEnableFirstOtherButton(const_cast<AlertView&>(*this));
}

void AlertView::notifyClicked(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->clickedButtonAtIndex(*this, index);
}

void AlertView::notifyWillDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->willDismissWithButtonIndex(*this, index);
}

void AlertView::notifyDidDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->didDismissWithButtonIndex(*this, index);
}

void AlertView::notifyWillPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->willPresentAlertView(*this);
}

void AlertView::notifyDidPresent()
{
    if (auto delegate = m_delegate.lock())
        delegate->didPresentAlertView(*this);
}

std::shared_ptr<View> AlertView::makeOverlay(Rect screen)
{
    // A plain View rather than a Control, so a tap outside the box does nothing.
    auto overlay = std::make_shared<View>(screen);
    overlay->setBackgroundColor(Color::black().withAlpha(0.4));
    overlay->setAccessibilityIdentifier("AlertView");
    overlay->setAccessibilityRole(AccessibilityRole::Alert);
    // The message is both drawn in the box and given as the overlay's accessibility hint.
    overlay->setAccessibilityHint(m_message);
    auto box = std::make_shared<View>();
    box->setBackgroundColor(kBoxColor);
    box->layer().setCornerRadius(10);
    box->layer().setBorderWidth(2);
    box->layer().setBorderColor(Color::white(1, 0.8));
    overlay->addSubview(box);

    // Narrow screens shrink the box to leave 10 points on each side. Example: a 300-wide screen
    // gives width 280 and inner 256.
    const double width = std::min(kBoxWidth, screen.width() - 20);
    const double inner = width - 2 * kPadding;
    double y = kPadding;
    // An empty title or message adds neither a label nor its spacing.
    auto addText = [&](const std::string& text, Font font) {
        if (text.empty())
            return;
        auto label = std::make_shared<Label>();
        label->setText(text);
        label->setFont(font);
        label->setTextColor(Color::whiteColor());
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        const Size size = GraphicsContext::measureText(text, font, inner, 0, LineBreakMode::WordWrap);
        label->setFrame({ kPadding, y, inner, size.height });
        box->addSubview(label);
        y += size.height + 8;
    };
    addText(title(), Font::boldSystemFontOfSize(17));
    addText(m_message, Font::systemFontOfSize(15));
    for (const auto& field : m_textFields) {
        field->setFrame({ kPadding, y, inner, kFieldHeight });
        box->addSubview(field);
        y += kFieldHeight + 6;
    }
    y += 4;

    // Weak, so the buttons' actions do not keep the alert alive; a tap after it is gone does
    // nothing.
    std::weak_ptr<Dialog> weak = weak_from_this();
    auto makeButton = [&](int index, Rect frame) {
        auto button = std::make_shared<Button>(frame);
        button->setTitle(buttonTitleAtIndex(index));
        button->setTitleColor(Color::whiteColor());
        // The cancel button is regular weight when other buttons exist; a lone button is bold.
        button->titleLabel()->setFont(index == m_cancelButtonIndex && numberOfButtons() > 1 ? Font::systemFontOfSize(17) : Font::boldSystemFontOfSize(17));
        button->setBackgroundColor(index == m_cancelButtonIndex ? Color::white(1, 0.15) : Color::white(1, 0.25));
        button->layer().setCornerRadius(5);
        button->layer().setBorderWidth(1);
        button->layer().setBorderColor(Color::black().withAlpha(0.5));
        // Enabled state is computed once here; later changes come only from the field edits wired
        // below.
        button->setEnabled(buttonEnabled(index));
        button->addAction([weak, index](Control&) {
            if (auto dialog = weak.lock())
                dialog->clickButtonAtIndex(index);
        }, ControlEventTouchUpInside);
        box->addSubview(button);
        return button;
    };
    std::shared_ptr<Button> firstOther;
    const int count = numberOfButtons();
    // Side by side needs exactly two buttons and at most one field, so a login-and-password alert
    // always stacks.
    if (count == 2 && m_textFields.size() < 2) {
        // Two buttons sit side by side, the cancel button on the left.
        const double half = (inner - 8) / 2;
        // Example: cancel 0 and OK 1 put 0 left and 1 right. With no cancel, the two others also
        // go 0 left and 1 right.
        const int left = m_cancelButtonIndex >= 0 ? m_cancelButtonIndex : 0;
        makeButton(left, { kPadding, y, half, kAlertButtonHeight });
        auto right = makeButton(1 - left, { kPadding + half + 8, y, half, kAlertButtonHeight });
        if (1 - left == m_firstOtherButtonIndex)
            firstOther = right;
        y += kAlertButtonHeight + kPadding;
    } else {
        // Stacked, with the cancel button last.
        for (int i = 0; i < count; ++i) {
            if (i == m_cancelButtonIndex)
                continue;
            auto button = makeButton(i, { kPadding, y, inner, kAlertButtonHeight });
            if (i == m_firstOtherButtonIndex)
                firstOther = button;
            y += kAlertButtonHeight + 8;
        }
        if (m_cancelButtonIndex >= 0) {
            makeButton(m_cancelButtonIndex, { kPadding, y, inner, kAlertButtonHeight });
            y += kAlertButtonHeight + 8;
        }
        // Replaces the last button's 8-point gap with kPadding at the bottom of the box.
        y += kPadding - 8;
    }
    // The first other button follows what the delegate says of the typed text.
    if (firstOther) {
        std::weak_ptr<Button> weakButton = firstOther;
        for (const auto& field : m_textFields)
            field->addAction([weak, weakButton, index = m_firstOtherButtonIndex](Control&) {
                auto dialog = weak.lock();
                auto button = weakButton.lock();
                if (dialog && button)
                    button->setEnabled(dialog->buttonEnabled(index));
            }, ControlEventEditingChanged);
    }
    // Centred, raised 60 points when fields exist, and never above y = 10. Example: a 480-high
    // screen and a 200-high box give 140, or 80 with fields.
    box->setFrame({ screen.midX() - width / 2, std::max(10.0, screen.midY() - y / 2 - (m_textFields.empty() ? 0 : 60)), width, y });
    return overlay;
}

} // namespace platform::ui
