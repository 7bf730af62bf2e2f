/*
 * Hosts the feed menu as a child panel beside or over one embedded content screen, and swaps that
 * screen whenever the chosen feed changes. On a pad the panel slides in from the left beside the
 * content and a bar button toggles it; on a phone a title button drops the panel down over the
 * whole view. updateSelection replaces the child using the menu's section key and address,
 * layoutSelection places both views according to m_selectionEnabled, and refreshTitle mirrors the
 * choice in the navigation bar. Sign-in, sign-out and region notifications rebuild the menu and,
 * where needed, the content.
 */
#include "ui/browse/KNFeaturedViewController.h"

#include "core/Localized.h"
#include "core/YCRegionService.h"
#include "platform/ui/Screen.h"
#include "service/YCYouTubeSessionService.h"
#include "ui/browse/KNCategoriesDetailViewController.h"
#include "ui/browse/KNFeaturedDetailViewController.h"
#include "ui/browse/KNListVariantSwap.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/browse/YCVideoListDelegate.h"
#include "ui/chrome/YCPalette.h"
#include "ui/chrome/YCRegionButton.h"

namespace kinora {

using namespace platform::ui;

KNFeaturedViewController::KNFeaturedViewController()
{
    setTitle(localized("Featured"));
}

double KNFeaturedViewController::panelWidth()
{
    // A view exactly 1024 wide gets a 260-wide panel; any other width gets 295.
    return view()->bounds().width() == 1024 ? 260 : 295;
}

void KNFeaturedViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(YCPalette::whiteColor());
    view()->setClipsToBounds(true);
    auto self = std::static_pointer_cast<KNFeaturedViewController>(shared_from_this());
    std::weak_ptr<KNFeaturedViewController> weak = self;

    m_regionButton = YCRegionButton::create({ 0, 0, 30, 30 }, weak);
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(m_regionButton));

    // Reuses an existing menu instead of building a new one.
    if (!m_selectionViewController)
        m_selectionViewController = std::make_shared<KNFeaturedSelectionViewController>();
    m_selectionViewController->setDelegate(std::static_pointer_cast<KNFeaturedSelectionViewControllerDelegate>(self));
    addChildViewController(m_selectionViewController);
    view()->addSubview(m_selectionViewController->view());
    m_selectionViewController->didMoveToParentViewController(self);

    auto onTitle = [weak] {
        if (auto featured = weak.lock())
            featured->onTitleButtonTapped();
    };
    if (isPad()) {
        m_leftTitleButton = std::make_shared<BarButtonItem>("\u2630", BarButtonItemStyle::Bordered, [onTitle](BarButtonItem&) { onTitle(); });
        navigationItem()->setLeftBarButtonItem(m_leftTitleButton);
        m_selectionViewController->tableView()->setShowsVerticalScrollIndicator(false);
        auto& layer = m_selectionViewController->view()->layer();
        layer.setShadowColor(Color::black());
        layer.setShadowOpacity(1);
        layer.setShadowOffset({ 0, 0 });
        layer.setShadowRadius(3);
        m_selectionViewController->view()->setClipsToBounds(false);
        // On a pad the panel starts open.
        m_selectionEnabled = true;
    } else {
        m_titleDropDownButton = std::make_shared<Button>(Rect { 0, 0, 200, 36 });
        m_titleDropDownButton->setAccessibilityIdentifier("FeaturedTitleButton");
        m_titleDropDownButton->titleLabel()->setFont(Font::boldSystemFontOfSize(17));
        m_titleDropDownButton->setTitleColor(YCPalette::lightTextColor());
        m_titleDropDownButton->setTitleColor(Color::lightGrey(), ControlStateHighlighted);
        m_titleDropDownButton->setTitleShadowColor(YCPalette::textShadowColor());
        m_titleDropDownButton->addAction([onTitle](Control&) { onTitle(); }, ControlEventTouchUpInside);
        navigationItem()->setTitleView(m_titleDropDownButton);
    }

    auto& center = platform::NotificationCenter::defaultCenter();
    // Sign-in and sign-out share one handler, which resets the menu to its first row.
    for (const char* name : { KNYoutubeSessionDidSignInNofitiation, KNYoutubeSessionDidSignOutNofitiation })
        m_observers.push_back(center.addObserver(name, [weak](const platform::Notification&) {
            if (auto featured = weak.lock())
                featured->onSignedInOut();
        }));
    m_observers.push_back(center.addObserver(KNRegionServiceRegionDidChangeNofitiation, [weak](const platform::Notification&) {
        if (auto featured = weak.lock())
            featured->onRegionChanged();
    }));
    // This runs before any content exists, so it only builds the menu; the first content screen is
    // made in viewWillAppear.
    onRegionChanged();
}

void KNFeaturedViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Builds the content only on the first appearance; later appearances keep the current screen.
    if (!m_videoListViewController)
        updateSelection();
    refreshTitle();
}

void KNFeaturedViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // On a phone, an open panel is shut without animation when the screen goes away.
    if (!isPad() && m_selectionEnabled)
        setSelectionEnabled(false, false);
}

unsigned KNFeaturedViewController::supportedInterfaceOrientations() const
{
    return isPad() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskPortrait;
}

void KNFeaturedViewController::refreshTitle()
{
    const std::string title = m_selectionViewController->selectedTitle();
    if (m_titleDropDownButton) {
        // On a phone, the button shows the title followed by a marker that differs between the
        // open and closed panel.
        m_titleDropDownButton->setTitle(title + "  " + (m_selectionEnabled ? "\u25B4" : "\u25BE"));
        navigationItem()->setTitle(title);
    } else {
        navigationItem()->setTitle(title);
    }
}

void KNFeaturedViewController::updateSelection()
{
    // A child that comes or goes while this screen is shown hears its own appearance.
    const bool visible = isVisible();
    // The old child is detached in this order: appearance start, view removal, appearance end,
    // then removal from the parent.
    if (m_videoListViewController) {
        if (visible)
            m_videoListViewController->beginAppearanceTransition(false, false);
        m_videoListViewController->view()->removeFromSuperview();
        if (visible)
            m_videoListViewController->endAppearanceTransition();
        m_videoListViewController->removeFromParentViewController();
        m_videoListViewController.reset();
    }
    const std::string section = m_selectionViewController->selectedSection();
    const std::string value = m_selectionViewController->selectedValue();
    std::shared_ptr<ViewController> embedded;
    // The section key decides the screen. Account feeds become a bare video list, standard feeds a
    // KNFeaturedDetailViewController, and category rows a KNCategoriesDetailViewController given
    // the shown title and the category code.
    if (section == "Account") {
        auto list = YCBaseListViewController::listViewController();
        list->setDelegate(std::make_shared<YCVideoListDelegate>(list));
        list->setFeedsQuery(platform::gdata::Query(value));
        embedded = list;
    } else if (section == "Featured") {
        embedded = std::make_shared<KNFeaturedDetailViewController>(value);
    } else {
        embedded = std::make_shared<KNCategoriesDetailViewController>(m_selectionViewController->selectedTitle(), value);
    }
    m_videoListViewController = embedded;
    addChildViewController(embedded);
    if (visible)
        embedded->beginAppearanceTransition(true, false);
    // Inserted below the panel so that the menu stays on top when open.
    view()->insertSubviewBelowSubview(embedded->view(), m_selectionViewController->view().get());
    embedded->didMoveToParentViewController(shared_from_this());
    // Frames are set before the appearance ends, so the new screen appears already in place.
    layoutSelection();
    if (visible)
        embedded->endAppearanceTransition();
    refreshTitle();
}

void KNFeaturedViewController::selectionDidChange(KNFeaturedSelectionViewController&)
{
    updateSelection();
    // On a phone, choosing a row also closes the panel, animated.
    if (!isPad() && m_selectionEnabled)
        setSelectionEnabled(false, true);
}

void KNFeaturedViewController::onSignedInOut()
{
    // reset is true because adding or removing the account section shifts every index path.
    m_selectionViewController->setupSelections(true);
    updateSelection();
}

void KNFeaturedViewController::onRegionChanged()
{
    m_selectionViewController->setupSelections(false);
    // Keeps the chosen index path. The content is rebuilt only once the view exists and a screen
    // is already embedded, which also skips the call made from viewDidLoad.
    if (isViewLoaded() && m_videoListViewController)
        updateSelection();
}

void KNFeaturedViewController::onTitleButtonTapped()
{
    setSelectionEnabled(!m_selectionEnabled, true);
}

void KNFeaturedViewController::setSelectionEnabled(bool enabled, bool animated)
{
    m_selectionEnabled = enabled;
    std::weak_ptr<KNFeaturedViewController> weak = std::static_pointer_cast<KNFeaturedViewController>(shared_from_this());
    if (animated)
        View::animateWithDuration(kAnimationDuration, [this] { layoutSelection(); }, [weak](bool) {
            if (auto self = weak.lock())
                self->refreshTitle();
        });
    else {
        layoutSelection();
        refreshTitle();
    }
}

void KNFeaturedViewController::layoutSelection()
{
    const Rect b = view()->bounds();
    auto selection = m_selectionViewController->view();
    if (isPad()) {
        const double width = panelWidth();
        // When closed, the panel sits one panel width left of the view; when open, the content
        // moves right by that width. With 1024-wide bounds, that is a 260-wide panel and content
        // at x 260, 764 wide.
        selection->setFrame({ m_selectionEnabled ? 0 : -width, 0, width, b.height() });
        if (m_videoListViewController)
            m_videoListViewController->view()->setFrame(m_selectionEnabled ? Rect { width, 0, b.width() - width, b.height() } : b);
    } else {
        // On a phone the panel is full size and hides one view height above the view; the content
        // always fills the view beneath it.
        selection->setFrame({ 0, m_selectionEnabled ? 0 : -b.height(), b.width(), b.height() });
        if (m_videoListViewController)
            m_videoListViewController->view()->setFrame(b);
    }
}

void KNFeaturedViewController::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    // The account's feeds are a list embedded directly: it follows the window's width too.
    if (auto list = std::dynamic_pointer_cast<YCBaseListViewController>(m_videoListViewController)) {
        auto adapted = adaptListToWindow(*this, list, *view());
        if (adapted != list) {
            m_videoListViewController = adapted;
            // After a swap, the panel is raised to the front so it stays above the replacement
            // list.
            view()->bringSubviewToFront(m_selectionViewController->view().get());
        }
    }
    // Skipped while the view animates, so an open or close in progress is not overridden.
    if (!view()->isAnimating())
        layoutSelection();
}

bool KNFeaturedViewController::isLoadingContent() const
{
    // An embedded screen that does not implement YCContentLoading, or no screen at all, reports
    // false.
    auto loading = std::dynamic_pointer_cast<YCContentLoading>(m_videoListViewController);
    return loading && loading->isLoadingContent();
}

} // namespace kinora
