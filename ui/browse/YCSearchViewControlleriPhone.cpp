/*
 * Arranges the shared search screen for a phone in portrait. The field is the navigation bar's
 * title, suggestions cover the whole view while it is edited, and the filter controller's view is
 * a shade hanging above the top edge. A handle button, FilterRing, reports drags back to the
 * controller, which moves the shade with the finger and, on release, settles it open or closed
 * through setFilterOpen. layoutContent places the shade from m_filterOpen except while m_dragging,
 * when it keeps m_ringY. Opening the shade swaps the field for a title and a Done button, and
 * closing it through the filter screen searches again if a filter changed.
 */
#include "ui/browse/YCSearchViewControlleriPhone.h"

#include "core/Localized.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "ui/browse/YCSearchFilterViewController.h"
#include "ui/browse/YCSearchSuggestionViewController.h"
#include "ui/chrome/YCPalette.h"

#include <algorithm>
#include <cmath>

namespace kinora {

using namespace platform::ui;

namespace {

// The shade's handle: reports the finger's vertical movement while it drags.
class FilterRing final : public Button {
public:
    // Holds its owner weakly, so the handle never keeps the controller alive.
    explicit FilterRing(std::weak_ptr<YCSearchViewControlleriPhone> owner) : m_owner(std::move(owner)) {}

    void touchesBegan(const Touch& touch) override
    {
        Button::touchesBegan(touch);
        // Each touch starts out as a tap until it reports a movement.
        m_moved = false;
        if (auto owner = m_owner.lock())
            owner->filterRingStartDragging();
    }
    void touchesMoved(const Touch& touch) override
    {
        Button::touchesMoved(touch);
        const double delta = touch.locationInWindow.y - touch.previousLocationInWindow.y;
        // A move with no vertical change is ignored, so a touch that only slides sideways still
        // counts as a tap.
        if (delta == 0)
            return;
        m_moved = true;
        if (auto owner = m_owner.lock())
            owner->filterRingInDragging(delta);
    }
    void touchesEnded(const Touch& touch) override
    {
        Button::touchesEnded(touch);
        if (auto owner = m_owner.lock())
            owner->filterRingEndDragging(m_moved);
    }
    void touchesCancelled(const Touch& touch) override
    {
        Button::touchesCancelled(touch);
        if (auto owner = m_owner.lock())
            owner->filterRingEndDragging(m_moved);
    }

private:
    std::weak_ptr<YCSearchViewControlleriPhone> m_owner;
    bool m_moved { false };
};

} // namespace

void YCSearchViewControlleriPhone::viewDidLoad()
{
    YCSearchViewController::viewDidLoad();
    // The handle created below needs a pointer of the phone type to report its drags.
    auto self = std::static_pointer_cast<YCSearchViewControlleriPhone>(shared_from_this());

    auto field = std::make_shared<SearchBar>(Rect { 0, 0, view()->bounds().width(), kBarHeight });
    setSearchField(field);
    navigationItem()->setTitleView(field);
    // The switch starts on videos, the only type the filters apply to.
    resultTypeControl()->setSelectedSegmentIndex(kVideosSegment);

    auto suggestions = suggestionViewController();
    addChildViewController(suggestions);
    // The suggestion list spans the whole view but stays hidden until editing begins.
    suggestions->view()->setFrame(view()->bounds());
    suggestions->view()->setHidden(true);
    view()->addSubview(suggestions->view());
    suggestions->didMoveToParentViewController(self);

    auto filters = filterViewController();
    addChildViewController(filters);
    view()->addSubview(filters->view());
    filters->didMoveToParentViewController(self);

    m_redLine = std::make_shared<ImageView>(Image::imageNamed("search_navi_bar_bottom_line"));
    // The line ignores touches so they reach the views beneath it.
    m_redLine->setUserInteractionEnabled(false);
    view()->addSubview(m_redLine);

    // Added last so it starts above the other views; placeShade keeps it on top afterwards.
    m_filterRing = std::make_shared<FilterRing>(self);
    m_filterRing->setAccessibilityIdentifier("FilterRing");
    m_filterRing->setTitle(localized("Filters") + " \u25BE");
    m_filterRing->titleLabel()->setFont(Font::boldSystemFontOfSize(12));
    m_filterRing->setTitleColor(YCPalette::lightTextColor());
    m_filterRing->setBackgroundColor(YCPalette::redColor());
    view()->addSubview(m_filterRing);
}

void YCSearchViewControlleriPhone::viewWillAppear(bool animated)
{
    YCSearchViewController::viewWillAppear(animated);
    // The navigation bar takes this screen's background while it is shown; viewWillDisappear puts
    // the other image back.
    if (auto navigation = navigationController())
        navigation->navigationBar()->setBackgroundImage(Image::imageNamed("search_navi_bar_bg"));
}

void YCSearchViewControlleriPhone::viewWillDisappear(bool animated)
{
    YCSearchViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController())
        navigation->navigationBar()->setBackgroundImage(Image::imageNamed("navi_bar_bg.png"));
}

unsigned YCSearchViewControlleriPhone::supportedInterfaceOrientations() const
{
    return InterfaceOrientationMaskPortrait;
}

void YCSearchViewControlleriPhone::layoutContent()
{
    YCSearchViewController::layoutContent();
    if (!m_filterRing)
        return;
    const Rect b = view()->bounds();
    // The switch leaves the bar's right end to the shade's handle.
    resultTypeControl()->setFrame({ 8, 7, std::max(0.0, b.width() - kRingWidth - 28), 30 });
    // Outside a drag the handle snaps to its rest position; during a drag the finger's position in
    // m_ringY is kept.
    if (!m_dragging)
        m_ringY = m_filterOpen ? b.height() : 0;
    placeShade(m_ringY);
    if (auto suggestions = suggestionViewController(); suggestions && suggestions->isViewLoaded())
        suggestions->view()->setFrame(b);
}

void YCSearchViewControlleriPhone::placeShade(double ringY)
{
    const Rect b = view()->bounds();
    // How far the shade is pulled down: 0 closed, the view's height open.
    const double pulled = std::clamp(ringY, 0.0, b.height());
    filterViewController()->view()->setFrame({ 0, pulled - b.height(), b.width(), b.height() });
    m_redLine->setFrame({ 0, pulled - 2, b.width(), 3 });
    // The handle is centred on the bar's 44 points plus the pull, but never goes below the view:
    // closed gives 9, and open on a 480-high view gives min(489, 454) = 454.
    const double ringTop = std::min((kBarHeight - kRingHeight) / 2 + pulled, b.height() - kRingHeight);
    m_filterRing->setFrame({ b.width() - kRingWidth - 10, std::max(0.0, ringTop), kRingWidth, kRingHeight });
    // Raised in this order so the handle ends up above the line and the line above the shade.
    view()->bringSubviewToFront(filterViewController()->view().get());
    view()->bringSubviewToFront(m_redLine.get());
    view()->bringSubviewToFront(m_filterRing.get());
}

void YCSearchViewControlleriPhone::filterRingStartDragging()
{
    m_dragging = true;
    // A drag starts from where the shade rests now, so an open shade is dragged up from the
    // bottom.
    m_ringY = m_filterOpen ? view()->bounds().height() : 0;
}

void YCSearchViewControlleriPhone::filterRingInDragging(double deltaY)
{
    // Only the lower bound is kept here; placeShade clamps the upper one, while m_ringY itself may
    // pass the view's height.
    m_ringY = std::max(0.0, m_ringY + deltaY);
    placeShade(m_ringY);
}

void YCSearchViewControlleriPhone::filterRingEndDragging(bool moved)
{
    // Cleared before setFilterOpen, so the layout it runs uses the open state and not the drag
    // position.
    m_dragging = false;
    if (!moved) {
        setFilterOpen(!m_filterOpen);
        return;
    }
    // A closed shade dragged down 15 points ends at 15 and snaps shut; dragged down 30 it opens;
    // an open shade on a 480-high view dragged up 470 ends at 10 and closes.
    setFilterOpen(m_ringY > kCloseThreshold);
}

void YCSearchViewControlleriPhone::setFilterOpen(bool open, bool animated)
{
    m_filterOpen = open;
    if (open)
        searchField()->searchField()->resignFirstResponder();
    std::weak_ptr<ViewController> weak = shared_from_this();
    const auto place = [weak] {
        if (auto self = std::static_pointer_cast<YCSearchViewControlleriPhone>(weak.lock()))
            self->layoutContent();
    };
    const auto done = [weak](bool) {
        auto self = std::static_pointer_cast<YCSearchViewControlleriPhone>(weak.lock());
        if (!self)
            return;
        // The filter list returns to its first row only when a first section with a row exists, so
        // no invalid position is scrolled to.
        if (auto table = self->filterViewController()->tableView(); table && table->numberOfSections() > 0 && table->numberOfRowsInSection(0) > 0)
            table->scrollToRowAtIndexPath({ 0, 0 }, TableViewScrollPosition::Top, false);
        self->refreshNavigationItems();
    };
    if (animated) {
        View::animateWithDuration(kAnimationDuration, place, done);
    } else {
        // Without animation both steps run at once, the completion reporting that it finished.
        place();
        done(true);
    }
}

void YCSearchViewControlleriPhone::refreshNavigationItems()
{
    m_filterRing->setTitle(localized("Filters") + (m_filterOpen ? " \u25B4" : " \u25BE"));
    if (m_filterOpen) {
        // While the shade is open the bar shows the plain title and the filter controller's Done
        // button instead of the field.
        navigationItem()->setTitleView(nullptr);
        navigationItem()->setTitle(localized("Filters"));
        navigationItem()->setRightBarButtonItem(filterViewController()->doneButton(), true);
    } else {
        navigationItem()->setRightBarButtonItem(nullptr, true);
        navigationItem()->setTitleView(searchField());
    }
}

void YCSearchViewControlleriPhone::onSegmentControllValueChanged()
{
    YCSearchViewController::onSegmentControllValueChanged();
    const bool videos = resultTypeControl()->selectedSegmentIndex() == kVideosSegment;
    if (videos)
        m_filterRing->setHidden(false);
    std::weak_ptr<Button> ring = m_filterRing;
    View::animateWithDuration(kAnimationDuration, [ring, videos] {
        if (auto r = ring.lock())
            r->setAlpha(videos ? 1 : 0);
    },
        [ring, videos](bool) {
            if (auto r = ring.lock())
                r->setHidden(!videos);
        });
    // Choosing channels also closes an open shade.
    if (!videos && m_filterOpen)
        setFilterOpen(false);
}

void YCSearchViewControlleriPhone::filterViewWillDisappear(YCSearchFilterViewController& filters)
{
    setFilterOpen(false);
    // The shade always closes; a new search runs only when the filter screen reports a change.
    if (filters.hasChange())
        search();
}

void YCSearchViewControlleriPhone::searchBarCancelButtonClicked(SearchBar& bar)
{
    // Ending editing runs the editing-end path, which hides the suggestions and this cancel
    // button.
    bar.endEditing(true);
    bar.searchField()->resignFirstResponder();
}

void YCSearchViewControlleriPhone::editingDidBegin()
{
    auto suggestions = suggestionViewController()->view();
    // The frame is set again from the current bounds, then the list is raised above the shade and
    // reloaded.
    suggestions->setFrame(view()->bounds());
    suggestions->setHidden(false);
    view()->bringSubviewToFront(suggestions.get());
    if (auto table = suggestionViewController()->tableView())
        table->reloadData();
    searchField()->setShowsCancelButton(true, true);
}

void YCSearchViewControlleriPhone::editingDidEnd()
{
    suggestionViewController()->view()->setHidden(true);
    searchField()->setShowsCancelButton(false, true);
}

} // namespace kinora
