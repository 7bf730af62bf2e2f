/*
 * Builds a grid cell with an info-style detail button and a red delete button, both hidden at
 * first. setEditing shows the delete button only while editing. Layout pins the detail button
 * bottom-right and the delete button top-left.
 */
#include "ui/browse/YZCollectionViewCell.h"

namespace kinora {

using namespace platform::ui;

YZCollectionViewCell::YZCollectionViewCell(Rect frame)
    : CollectionViewCell(frame)
    , m_detailButton(Button::buttonWithType(ButtonType::InfoDark))
    , m_deleteButton(std::make_shared<Button>(Rect { 0, 0, 30, 30 }))
{
    m_detailButton->setAccessibilityIdentifier("DetailButton");
    m_detailButton->setHidden(true);
    m_deleteButton->setTitle("\u2715");
    m_deleteButton->setTitleColor(Color::whiteColor());
    m_deleteButton->setBackgroundColor(Color::rgba(0.8, 0.1, 0.1));
    m_deleteButton->setAccessibilityIdentifier("DeleteButton");
    m_deleteButton->setHidden(true);
}

void YZCollectionViewCell::setEditing(bool editing)
{
    m_editing = editing;
    m_deleteButton->setHidden(!editing);
    setNeedsLayout();
}

void YZCollectionViewCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    // Added here rather than in the constructor: subclasses fill the content view first,
    // and both buttons stay in front of it.
    if (!m_deleteButton->superview()) {
        addSubview(m_detailButton);
        addSubview(m_deleteButton);
    }
    bringSubviewToFront(m_detailButton.get());
    bringSubviewToFront(m_deleteButton.get());
    const Rect b = bounds();
    // Both buttons are 30 points square, inset by 4 and by 2; in a 140 by 230 cell the detail
    // button sits at x 106, y 196.
    m_detailButton->setFrame({ b.width() - 34, b.height() - 34, 30, 30 });
    m_deleteButton->setFrame({ 2, 2, 30, 30 });
}

} // namespace kinora
