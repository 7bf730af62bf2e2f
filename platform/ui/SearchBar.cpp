/*
 * Builds a search bar from a rounded text field and an optional cancel button, and passes their
 * events to a weakly held SearchBarDelegate. The nested FieldDelegate takes the field's delegate
 * calls and maps each one to the matching bar callback. Text changes and cancel taps arrive as
 * control actions that hold only a weak pointer to the bar. The field is added and its change
 * action attached lazily, the first time the bar reaches a window or lays out, because
 * weak_from_this is still empty while the constructor runs.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

// Turns the field's delegate calls into the search bar's.
class SearchBar::FieldDelegate : public TextFieldDelegate {
public:
    explicit FieldDelegate(SearchBar& bar) : m_bar(bar) {}
    // Editing may begin when no delegate is alive; otherwise the delegate's answer decides.
    bool textFieldShouldBeginEditing(TextField&) override
    {
        auto d = m_bar.m_delegate.lock();
        return !d || d->searchBarShouldBeginEditing(m_bar);
    }
    void textFieldDidBeginEditing(TextField&) override
    {
        if (auto d = m_bar.m_delegate.lock())
            d->searchBarTextDidBeginEditing(m_bar);
    }
    bool textFieldShouldEndEditing(TextField&) override
    {
        auto d = m_bar.m_delegate.lock();
        return !d || d->searchBarShouldEndEditing(m_bar);
    }
    void textFieldDidEndEditing(TextField&) override
    {
        if (auto d = m_bar.m_delegate.lock())
            d->searchBarTextDidEndEditing(m_bar);
    }
    // The Return key is reported as a search-button click, and the result is always false whatever
    // the delegate does.
    bool textFieldShouldReturn(TextField&) override
    {
        if (auto d = m_bar.m_delegate.lock())
            d->searchBarSearchButtonClicked(m_bar);
        return false;
    }

private:
    SearchBar& m_bar; // owned by the bar
};

// An empty frame is replaced by a 320 by 44 frame at the same origin.
SearchBar::SearchBar(Rect frame)
    : View(frame.isEmpty() ? Rect { frame.origin, { 320, 44 } } : frame)
    , m_field(std::make_shared<TextField>())
    , m_fieldDelegate(std::make_shared<FieldDelegate>(*this))
{
    m_field->setBorderStyle(TextBorderStyle::RoundedRect);
    m_field->setFont(Font::systemFontOfSize(15));
    m_field->setPlaceholder("Search");
    // The bar holds m_fieldDelegate itself, so the adapter handed to the field lives as long as
    // the bar.
    m_field->setDelegate(m_fieldDelegate);
    m_field->setAccessibilityIdentifier("SearchField");
    m_field->setReturnKeyType(ReturnKeyType::Search);
}

SearchBar::~SearchBar() = default;

// Runs its body only once; m_built is set before the subview is added.
void SearchBar::ensureBuilt()
{
    if (m_built)
        return;
    m_built = true;
    addSubview(m_field);
    std::weak_ptr<View> weak = weak_from_this();
    // The lambda captures a weak pointer so the field does not keep the bar alive, and
    // static_pointer_cast is valid because the pointer came from this bar.
    m_field->addAction([weak](Control& sender) {
        auto bar = std::static_pointer_cast<SearchBar>(weak.lock());
        if (!bar)
            return;
        if (auto d = bar->m_delegate.lock())
            d->textDidChange(*bar, static_cast<TextField&>(sender).text());
    }, ControlEventEditingChanged);
}

void SearchBar::didMoveToWindow()
{
    if (window())
        ensureBuilt();
}

std::string SearchBar::text() const { return m_field->text(); }
void SearchBar::setText(std::string text) { m_field->setText(std::move(text)); }
std::string SearchBar::placeholder() const { return m_field->placeholder(); }
void SearchBar::setPlaceholder(std::string placeholder) { m_field->setPlaceholder(std::move(placeholder)); }

// The button is created on the first show and kept afterwards; hiding only removes it from the
// view tree, so a later show re-adds the same button and its action.
void SearchBar::setShowsCancelButton(bool shows, bool)
{
    m_showsCancelButton = shows;
    if (shows && !m_cancelButton) {
        m_cancelButton = std::make_shared<Button>();
        m_cancelButton->setTitle("Cancel");
        m_cancelButton->titleLabel()->setFont(Font::boldSystemFontOfSize(12));
        m_cancelButton->setBackgroundColor(Color::white(0, 0.35));
        m_cancelButton->layer().setCornerRadius(5);
        std::weak_ptr<View> weak = weak_from_this();
        m_cancelButton->addAction([weak](Control&) {
            auto bar = std::static_pointer_cast<SearchBar>(weak.lock());
            if (!bar)
                return;
            if (auto d = bar->m_delegate.lock())
                d->searchBarCancelButtonClicked(*bar);
        }, ControlEventTouchUpInside);
    }
    if (m_cancelButton) {
        if (shows && !m_cancelButton->superview())
            addSubview(m_cancelButton);
        else if (!shows)
            m_cancelButton->removeFromSuperview();
    }
    setNeedsLayout();
}

// With 6-point margins and a 30-point height centred vertically: for a width of 320 the cancel
// button sits at x 254, width 60, and the field gets width 242; without it the field is 308 wide.
// The field width never goes below zero.
void SearchBar::layoutSubviews()
{
    ensureBuilt();
    const Rect b = bounds();
    double right = b.width() - 6;
    if (m_showsCancelButton && m_cancelButton) {
        m_cancelButton->setFrame({ b.width() - 66, b.midY() - 15, 60, 30 });
        right = b.width() - 72;
    }
    m_field->setFrame({ 6, b.midY() - 15, std::max(0.0, right - 6), 30 });
}

void SearchBar::draw(GraphicsContext& g, Rect) const
{
    // A set background image replaces the fill; a null image still returns early, so nothing is
    // drawn.
    if (m_backgroundImage) {
        if (*m_backgroundImage)
            g.drawImage(**m_backgroundImage, bounds());
        return;
    }
    // The tint colour wins; otherwise the colour depends on the bar style.
    g.fillRect(bounds(), m_tintColor.value_or(m_barStyle == BarStyle::Default ? Color::rgba(0.7, 0.75, 0.8) : Color::white(0.15)));
}

} // namespace platform::ui
