#pragma once

#include "platform/gdata/Entry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "service/YCYoutubeService.h"
#include "service/YCYoutubeServiceDelegate.h"

#include <memory>
#include <string>

namespace kinora {

class YCBaseListViewController;

// Writes a new comment on a video, or a reply to a comment, and posts it. Shown in a
// navigation screen as a sheet by the comment list, which has checked the sign-in and
// that the video takes comments; after a post the list reloads.
class YCCommentEditViewController : public platform::ui::ViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public YCYoutubeServiceDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "KNCommentEditViewController";
    static constexpr const char* kCellIdentifier = "TextViewCell";
    static constexpr double kRowHeight = 150;

    // The scene of the phone's common storyboard, on every device.
    static std::shared_ptr<YCCommentEditViewController> init();

    std::shared_ptr<YCBaseListViewController> listViewController() const { return m_listViewController.lock(); }
    void setListViewController(std::weak_ptr<YCBaseListViewController> list) { m_listViewController = std::move(list); }
    const std::shared_ptr<const platform::gdata::Entry>& video() const { return m_video; }
    void setVideo(std::shared_ptr<const platform::gdata::Entry> video) { m_video = std::move(video); }
    const std::shared_ptr<const platform::gdata::Entry>& commentToReply() const { return m_commentToReply; }
    void setCommentToReply(std::shared_ptr<const platform::gdata::Entry> comment) { m_commentToReply = std::move(comment); }
    std::shared_ptr<platform::ui::TextView> textView() const { return m_textView.lock(); }
    const std::shared_ptr<YCYoutubeService>& service() const { return m_service; }
    std::shared_ptr<platform::ui::BarButtonItem> sendButton() const { return m_sendButton; }
    std::shared_ptr<platform::ui::BarButtonItem> cancelButton() const { return m_cancelButton; }
    // A post is on its way.
    bool sending() const { return m_sending; }

    // Whether the service can carry the text: control characters other than tab and
    // line breaks cannot travel in the posted document.
    static bool canPost(const std::string& text);

    void didTapOnSend();
    void didTapOnCancel();
    void serviceDidLoadFeed(YCYoutubeService&, const FetchedObject&, const std::optional<platform::Error>&) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    int numberOfRowsInSection(platform::ui::TableView&, int) override { return 1; }
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    double heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override { return std::nullopt; }

private:
    void showAlert(const std::string& message);
    void giveKeyboard();

    std::weak_ptr<YCBaseListViewController> m_listViewController;
    std::shared_ptr<const platform::gdata::Entry> m_video;
    std::shared_ptr<const platform::gdata::Entry> m_commentToReply;
    std::weak_ptr<platform::ui::TextView> m_textView;
    std::shared_ptr<YCYoutubeService> m_service;
    std::shared_ptr<platform::ui::BarButtonItem> m_sendButton;
    std::shared_ptr<platform::ui::BarButtonItem> m_cancelButton;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    bool m_sending { false };
    std::weak_ptr<platform::ui::TextView> m_keyboardGivenTo;
};

} // namespace kinora
