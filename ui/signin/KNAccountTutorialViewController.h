/*
 * Declares the tutorial controller, which is also the delegate of its own scroll view. Its views
 * are created in loadView and set up in viewDidLoad, and the accessors and tap handlers are
 * public.
 */
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace kinora {

// How to sign in, as five pictures paged sideways with Prev and Next buttons; shown after
// a failed sign-in, in a navigation screen whose Done button closes it.
class KNAccountTutorialViewController : public platform::ui::ViewController, public platform::ui::ScrollViewDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "KNAccountTutorialViewController";
    // Sets the number of images and indicator pages, the content width and the range every page
    // index is clamped to.
    static constexpr int kPageCount = 5;

    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return m_scrollView; }
    std::shared_ptr<platform::ui::PageControl> pageControl() const { return m_pageControl; }
    std::shared_ptr<platform::ui::Button> prevButton() const { return m_prevButton; }
    std::shared_ptr<platform::ui::Button> nextButton() const { return m_nextButton; }
    const std::vector<std::shared_ptr<platform::ui::ImageView>>& imageViews() const { return m_imageViews; }

    void didTapOnPrev();
    void didTapOnNext();
    void didTapOnDone();
    void scrollViewDidScroll(platform::ui::ScrollView&) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override;

private:
    // Clamps to 0 through kPageCount - 1, then scrolls there with animation.
    void showPage(int page);

    std::shared_ptr<platform::ui::ScrollView> m_scrollView;
    std::shared_ptr<platform::ui::PageControl> m_pageControl;
    std::shared_ptr<platform::ui::Button> m_prevButton;
    std::shared_ptr<platform::ui::Button> m_nextButton;
    // One image view per page, in page order; entry i is laid out as page i.
    std::vector<std::shared_ptr<platform::ui::ImageView>> m_imageViews;
    // Width the page offset was last set for, compared on each layout to spot width changes.
    double m_laidOutWidth { 0 };
};

} // namespace kinora
