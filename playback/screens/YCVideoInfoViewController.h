#pragma once

#include "platform/gdata/Entry.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace platform::ui {
class Button;
class Label;
class ProgressView;
class ScrollView;
}

namespace kinora {

// The information page of the detail screen: title, author (a button that opens the
// channel), views, description, upload date, likes and dislikes with a bar. Without a
// video the page is blank.
class YCVideoInfoViewController : public platform::ui::ViewController {
public:
    const std::shared_ptr<const platform::gdata::Entry>& video() const { return m_video; }
    void setVideo(std::shared_ptr<const platform::gdata::Entry> video) { m_video = std::move(video); }
    // Refills the labels and lays them out top to bottom.
    void update();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    std::shared_ptr<platform::ui::Label> titleLabel() const { return m_titleLabel; }
    std::shared_ptr<platform::ui::Label> ratingLabel() const { return m_ratingLabel; }
    std::shared_ptr<platform::ui::ProgressView> ratingView() const { return m_ratingView; }
    // The bar's share of likes: likes / (likes + dislikes), full when there are none.
    static double ratingProgress(std::int64_t likes, std::int64_t dislikes);

private:
    void didTapOnAuthor(platform::ui::Control&);

    std::shared_ptr<const platform::gdata::Entry> m_video;
    std::shared_ptr<platform::ui::ScrollView> m_scrollView;
    std::shared_ptr<platform::ui::Label> m_titleLabel;
    std::shared_ptr<platform::ui::Button> m_authorLabel;
    std::shared_ptr<platform::ui::Label> m_viewCountLabel;
    std::shared_ptr<platform::ui::Label> m_uploadDateLabel;
    std::shared_ptr<platform::ui::Label> m_ratingLabel;
    std::shared_ptr<platform::ui::ProgressView> m_ratingView;
    std::shared_ptr<platform::ui::Label> m_descLabel;
};

} // namespace kinora
