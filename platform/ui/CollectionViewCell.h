/*
 * Declares the grid cell, a reusable view that owns a content view created with it. It has
 * optional background and selected-background views and selected and highlighted flags, whose
 * setters are virtual so subclasses can react.
 */
#pragma once

#include "platform/ui/CollectionReusableView.h"

#include <memory>

namespace platform::ui {

// One item of a grid: a content view over an optional background, and a selected
// background shown while selected or highlighted.
class CollectionViewCell : public CollectionReusableView {
public:
    // The default frame is empty; the content view then starts with zero size until layout.
    explicit CollectionViewCell(Rect frame = {});

    std::shared_ptr<View> contentView() const { return m_contentView; }
    std::shared_ptr<View> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View>);
    std::shared_ptr<View> selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View>);

    bool selected() const { return m_selected; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool);
    bool highlighted() const { return m_highlighted; }
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool);

    void prepareForReuse() override;
    void layoutSubviews() override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    void updateBackgrounds();

    std::shared_ptr<View> m_contentView;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    // False until layoutSubviews has stacked the views; setting either background clears it so the
    // stack is rebuilt.
    bool m_built { false };
    bool m_selected { false };
    bool m_highlighted { false };
};

} // namespace platform::ui
