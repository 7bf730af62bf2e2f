#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "ui/browse/KNFeaturedSelectionViewController.h"
#include "ui/chrome/YCContentLoading.h"

#include <memory>
#include <vector>

namespace kinora {

class YCRegionButton;

// The featured tab: a selection of feeds (a drop-down behind the title on a phone, a
// panel on the left on a tablet) and the chosen feed embedded beside or below it.
class KNFeaturedViewController : public platform::ui::ViewController,
                                 public KNFeaturedSelectionViewControllerDelegate,
                                 public YCContentLoading {
public:
    static constexpr double kAnimationDuration = 0.3;

    KNFeaturedViewController();

    std::shared_ptr<KNFeaturedSelectionViewController> selectionViewController() const { return m_selectionViewController; }
    std::shared_ptr<platform::ui::ViewController> videoListViewController() const { return m_videoListViewController; }
    std::shared_ptr<platform::ui::Button> titleDropDownButton() const { return m_titleDropDownButton; }

    void updateSelection();
    void selectionDidChange(KNFeaturedSelectionViewController&) override;
    void onSignedInOut();
    void onRegionChanged();
    void onTitleButtonTapped();
    // Phone: the drop-down is open. Tablet: the panel is shown.
    bool selectionEnabled() const { return m_selectionEnabled; }
    void setSelectionEnabled(bool enabled, bool animated = true);
    // The panel's width on a tablet.
    double panelWidth();

    bool isLoadingContent() const override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override;

private:
    void refreshTitle();
    void layoutSelection();

    std::shared_ptr<KNFeaturedSelectionViewController> m_selectionViewController;
    std::shared_ptr<platform::ui::ViewController> m_videoListViewController;
    std::shared_ptr<YCRegionButton> m_regionButton;
    std::shared_ptr<platform::ui::Button> m_titleDropDownButton;
    std::shared_ptr<platform::ui::BarButtonItem> m_leftTitleButton;
    bool m_selectionEnabled { false };
    std::vector<platform::ObserverToken> m_observers;
};

} // namespace kinora
