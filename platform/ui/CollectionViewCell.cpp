/*
 * Implements the grid cell. Setting a background view detaches the old one and marks the subview
 * stack for rebuilding. The next layoutSubviews rebuilds it once, then sizes every layer to the
 * bounds. Selection and highlight changes only show or hide the selected background and ask for a
 * redraw.
 */
#include "platform/ui/CollectionViewCell.h"

namespace platform::ui {

CollectionViewCell::CollectionViewCell(Rect frame)
    : CollectionReusableView(frame)
    , m_contentView(std::make_shared<View>(Rect { {}, frame.size }))
{
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    // Clearing m_built makes the next layout pass insert the new view at its place in the stack.
    m_built = false;
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    m_built = false;
    setNeedsLayout();
}

void CollectionViewCell::setSelected(bool selected)
{
    // Setting the same value returns early, with no redraw.
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateBackgrounds();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateBackgrounds();
}

void CollectionViewCell::prepareForReuse()
{
    // A recycled cell starts neither selected nor highlighted.
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::updateBackgrounds()
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setHidden(!(m_selected || m_highlighted));
    setNeedsDisplay();
}

void CollectionViewCell::layoutSubviews()
{
    if (!m_built) {
        m_built = true;
        // Back to front: background, selected background, content.
        if (m_backgroundView)
            insertSubviewAtIndex(m_backgroundView, 0);
        if (m_selectedBackgroundView)
            insertSubviewAtIndex(m_selectedBackgroundView, m_backgroundView ? 1 : 0);
        // The first build adds the content view; later rebuilds bring it to the front so it stays
        // above backgrounds inserted at 0 or 1.
        if (m_contentView->superview().get() != this)
            addSubview(m_contentView);
        else
            bringSubviewToFront(m_contentView.get());
        // Gives a freshly inserted selected background the hidden state that matches the current
        // flags.
        updateBackgrounds();
    }
    const Rect b = bounds();
    m_contentView->setFrame(b);
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(b);
}

void CollectionViewCell::describeAccessibility(AccessibilityDescription& d) const
{
    d.role = AccessibilityRole::ListItem;
    // Falls back to the text of the subviews only when no name is set yet.
    if (d.name.empty())
        d.name = accessibilityTextOfSubviews();
    d.set(AccessibilityStateSelectable);
    d.set(AccessibilityStateSelected, m_selected);
}

} // namespace platform::ui
