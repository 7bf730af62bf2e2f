/*
 * Arranges the shared search screen for a tablet. viewDidLoad puts the field and filter button in
 * the navigation bar, moves the result-type switch into the bar's title, and adds the filter panel
 * and a floating suggestion panel as views of this controller. layoutContent places every part
 * from m_filterEnabled, and setFilterEnabled animates a change by running layoutContent inside an
 * animation block. Editing the field shows the suggestion panel; typing or choosing channels
 * closes the filter panel.
 */
#include "ui/browse/YCSearchViewControlleriPad.h"

#include "platform/ui/Screen.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YCSearchFilterViewController.h"
#include "ui/browse/YCSearchSuggestionViewController.h"

#include <algorithm>
#include <cmath>

namespace kinora {

using namespace platform::ui;

void YCSearchViewControlleriPad::viewDidLoad()
{
    // The shared setup runs before the tablet changes below are applied to it.
    YCSearchViewController::viewDidLoad();
    auto self = shared_from_this();

    auto field = std::make_shared<SearchBar>(Rect { 0, 0, kFieldWidth, kBarHeight });
    // The field is registered with the shared screen before it is wrapped as the right bar item.
    setSearchField(field);
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(field));
    navigationItem()->setLeftBarButtonItem(filterButton());

    // The switch sits in the navigation bar; its own bar is not needed.
    resultTypeControl()->removeFromSuperview();
    // The switch is detached from its own bar and given a fixed 220 by 30 size to fit as the
    // navigation bar's title; the emptied bar is hidden next.
    resultTypeControl()->setFrame({ 0, 0, 220, 30 });
    navigationItem()->setTitleView(resultTypeControl());
    switchBar()->setHidden(true);

    auto filters = filterViewController();
    // Containment keeps this order: adopt the child, insert its view, then tell it that it moved
    // to this parent.
    addChildViewController(filters);
    auto& layer = filters->view()->layer();
    layer.setShadowColor(Color::black());
    layer.setShadowOpacity(1);
    layer.setShadowOffset({ 0, 0 });
    layer.setShadowRadius(3);
    // With clipping on, the 3-point shadow set above would be cut at the panel's edges.
    filters->view()->setClipsToBounds(false);
    view()->addSubview(filters->view());
    filters->didMoveToParentViewController(self);

    m_suggestionPopup = std::make_shared<View>(Rect { 0, 0, kPopupWidth, kPopupHeight });
    m_suggestionPopup->setAccessibilityIdentifier("SuggestionPopup");
    m_suggestionPopup->setBackgroundColor(Color::white(1));
    m_suggestionPopup->layer().setShadowColor(Color::black());
    m_suggestionPopup->layer().setShadowOpacity(0.6);
    m_suggestionPopup->layer().setShadowRadius(6);
    // The panel stays hidden until editingDidBegin shows it.
    m_suggestionPopup->setHidden(true);
    auto suggestions = suggestionViewController();
    addChildViewController(suggestions);
    suggestions->view()->setFrame(m_suggestionPopup->bounds());
    // Flexible width and height let the list follow the panel whenever layoutContent resizes it.
    suggestions->view()->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_suggestionPopup->addSubview(suggestions->view());
    suggestions->didMoveToParentViewController(self);
    view()->addSubview(m_suggestionPopup);
}

unsigned YCSearchViewControlleriPad::supportedInterfaceOrientations() const
{
    return InterfaceOrientationMaskAll;
}

double YCSearchViewControlleriPad::filterWidth()
{
    // A view exactly 1024 points wide gets a 260-point panel; any other width gets 295.
    return view()->bounds().width() == 1024 ? 260 : 295;
}

void YCSearchViewControlleriPad::layoutContent()
{
    const Rect b = view()->bounds();
    const double width = filterWidth();
    // Nothing is placed while there is no filter controller.
    if (!filterViewController())
        return;
    // With a 1024 by 704 view and filters on, the panel sits at x 0, 260 wide, and the list at x
    // 260, 764 wide; with filters off the panel moves to x -260, off screen, and the list fills
    // the view.
    filterViewController()->view()->setFrame({ m_filterEnabled ? 0 : -width, 0, width, b.height() });
    listViewContainer()->setFrame(m_filterEnabled ? Rect { width, 0, std::max(0.0, b.width() - width), b.height() } : b);
    // The mask always covers exactly the list area.
    searchMask()->setFrame(listViewContainer()->frame());
    // For a 1024 by 704 view the panel sits at x 1024 - 250 - 8 = 766, 400 high; its height
    // shrinks to the view's when the view is shorter.
    if (m_suggestionPopup)
        m_suggestionPopup->setFrame({ std::max(0.0, b.width() - kPopupWidth - 8), 0, kPopupWidth, std::min(kPopupHeight, b.height()) });
}

void YCSearchViewControlleriPad::setFilterEnabled(bool enabled)
{
    // An unchanged value starts no animation.
    if (enabled == m_filterEnabled)
        return;
    m_filterEnabled = enabled;
    // The animation block holds only a weak reference, so it does nothing if the controller is
    // gone.
    std::weak_ptr<ViewController> weak = shared_from_this();
    View::animateWithDuration(kAnimationDuration, [weak] {
        if (auto self = std::static_pointer_cast<YCSearchViewControlleriPad>(weak.lock())) {
            // Frames set inside the block are animated; layoutIfNeeded pulls pending subview
            // layout into the same animation.
            self->layoutContent();
            self->view()->layoutIfNeeded();
        }
    });
}

void YCSearchViewControlleriPad::didtapOnFilterButton()
{
    setFilterEnabled(!m_filterEnabled);
}

void YCSearchViewControlleriPad::onSegmentControllValueChanged()
{
    YCSearchViewController::onSegmentControllValueChanged();
    // The shared switch handling runs first; the filter panel then closes for channels.
    if (resultTypeControl()->selectedSegmentIndex() == kChannelsSegment)
        setFilterEnabled(false);
}

void YCSearchViewControlleriPad::filterViewSelectionDidChange(YCSearchFilterViewController&)
{
    // Every selection change searches at once, with no confirm step.
    search();
}

void YCSearchViewControlleriPad::editingDidBegin()
{
    m_suggestionPopup->setHidden(false);
    // Raised above the list and filter panel, then reloaded so it shows the current suggestions.
    view()->bringSubviewToFront(m_suggestionPopup.get());
    if (auto table = suggestionViewController()->tableView())
        table->reloadData();
}

void YCSearchViewControlleriPad::editingDidEnd()
{
    m_suggestionPopup->setHidden(true);
}

void YCSearchViewControlleriPad::textDidChangeInField()
{
    // Any text change slides the filter panel away.
    setFilterEnabled(false);
}

} // namespace kinora
