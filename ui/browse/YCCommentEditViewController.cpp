/*
 * Composes and posts a comment in a grouped table with one text-view row. viewDidLoad builds the
 * Send and Cancel buttons and binds the table; cellForRowAtIndexPath records the text view, and
 * giveKeyboard focuses it once it is in a window. didTapOnSend checks the text, swaps Send for a
 * spinner and starts a post on a fresh service. serviceDidLoadFeed then restores Send and alerts
 * on failure, or dismisses the sheet and reloads the comment list on success.
 */
#include "ui/browse/YCCommentEditViewController.h"

#include "core/Localized.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Storyboard.h"
#include "ui/browse/KNCommentEditCell.h"
#include "ui/browse/YCBaseListViewController.h"
#include "ui/chrome/KNScenes.h"

#include <algorithm>

namespace kinora {

using namespace platform::ui;

std::shared_ptr<YCCommentEditViewController> YCCommentEditViewController::init()
{
    auto scene = std::dynamic_pointer_cast<YCCommentEditViewController>(
        KNScenes::commonStoryboardPhone()->instantiateViewControllerWithIdentifier(kStoryboardIdentifier));
    // Falls back to a plain instance when the storyboard yields no scene of this class.
    return scene ? scene : std::make_shared<YCCommentEditViewController>();
}

bool YCCommentEditViewController::canPost(const std::string& text)
{
    // A byte fails when it is below 0x20 other than tab, LF or CR, or is DEL: "a\tb\n" passes,
    // while a text holding 0x01 or 0x7F is refused. Bytes from 0x80 up pass, so UTF-8 letters are
    // accepted.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F;
    });
}

void YCCommentEditViewController::loadView()
{
    ViewController::loadView();
    // The table fills the view and keeps doing so as the view resizes.
    m_tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Grouped);
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableView->setAccessibilityIdentifier("CommentComposer");
    view()->addSubview(m_tableView);
}

void YCCommentEditViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The buttons are owned by the controller, so their closures capture it weakly; a strong
    // capture would keep the controller and the buttons alive through each other.
    auto self = std::static_pointer_cast<YCCommentEditViewController>(shared_from_this());
    std::weak_ptr<YCCommentEditViewController> weak = self;
    setTitle(localized(m_commentToReply ? "Reply" : "Add_Comment"));
    m_sendButton = std::make_shared<BarButtonItem>(localized("Send"), BarButtonItemStyle::Done, [weak](BarButtonItem&) {
        if (auto composer = weak.lock())
            composer->didTapOnSend();
    });
    m_cancelButton = std::make_shared<BarButtonItem>(localized("Cancel"), BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
        if (auto composer = weak.lock())
            composer->didTapOnCancel();
    });
    navigationItem()->setRightBarButtonItem(m_sendButton);
    navigationItem()->setLeftBarButtonItem(m_cancelButton);
    m_tableView->registerClass([](const std::string& id) { return std::make_shared<KNCommentEditCell>(id); }, kCellIdentifier);
    // The controller serves the single row itself: one row, fixed height, not selectable.
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_tableView->reloadData();
}

void YCCommentEditViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Tried again after appearing and after every layout, since the text view may reach the window
    // at either point.
    giveKeyboard();
}

void YCCommentEditViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    giveKeyboard();
}

void YCCommentEditViewController::giveKeyboard()
{
    // Once per text view, as soon as it is in the window (its cell is made before it is).
    auto field = m_textView.lock();
    // Skips when the cell is not made yet, its text view is not in a window yet, or this same text
    // view already took the keyboard.
    if (!field || !field->window() || m_keyboardGivenTo.lock() == field)
        return;
    // Recorded only on success, so a refused focus is retried on the next appearance or layout.
    if (field->becomeFirstResponder())
        m_keyboardGivenTo = field;
}

std::shared_ptr<TableViewCell> YCCommentEditViewController::cellForRowAtIndexPath(TableView& table, const IndexPath&)
{
    // Dequeuing uses the class registered in viewDidLoad, so the cell is a KNCommentEditCell whose
    // text view is kept weakly.
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (auto edit = std::dynamic_pointer_cast<KNCommentEditCell>(cell)) {
        m_textView = edit->textView();
        giveKeyboard();
    }
    return cell;
}

void YCCommentEditViewController::didTapOnSend()
{
    auto field = m_textView.lock();
    // A second tap while a post is pending does nothing, as does a tap with no text view or no
    // video.
    if (!field || !m_video || sending())
        return;
    const std::string text = field->text();
    // Whitespace-only text is ignored silently, with no alert.
    if (platform::trimmed(text).empty())
        return;
    if (!canPost(text)) {
        showAlert(localized("Comment_Control_Characters"));
        return;
    }
    // The spinner takes Send's place first: a refusal may come back before the call returns.
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::White);
    spinner->setAccessibilityIdentifier("CommentSending");
    spinner->startAnimating();
    navigationItem()->setRightBarButtonItem(std::make_shared<BarButtonItem>(spinner));
    m_sending = true;
    // Each post gets a new service, replacing the previous one, so serviceDidLoadFeed can tell its
    // result from others by address.
    m_service = YCYoutubeService::create(std::static_pointer_cast<YCYoutubeServiceDelegate>(std::static_pointer_cast<YCCommentEditViewController>(shared_from_this())));
    m_service->addComment(text, *m_video, m_commentToReply.get());
}

void YCCommentEditViewController::serviceDidLoadFeed(YCYoutubeService& service, const FetchedObject&, const std::optional<platform::Error>& error)
{
    // Results from any other service, such as one replaced by a later send, are ignored.
    if (&service != m_service.get())
        return;
    m_sending = false;
    if (error) {
        // Send comes back so the user can retry after the alert.
        navigationItem()->setRightBarButtonItem(m_sendButton);
        showAlert(error->localizedDescription());
        return;
    }
    auto presenting = presentingViewController();
    std::weak_ptr<YCBaseListViewController> list = m_listViewController;
    // The list is captured weakly, so if it is gone by the time the callback runs, nothing is
    // reloaded.
    const auto reload = [list] {
        if (auto comments = list.lock())
            comments->reload();
    };
    // The list reloads after the dismissal finishes, or at once when the composer is not
    // presented.
    if (presenting)
        presenting->dismissViewControllerAnimated(true, reload);
    else
        reload();
}

void YCCommentEditViewController::didTapOnCancel()
{
    if (auto presenting = presentingViewController())
        presenting->dismissViewControllerAnimated(true);
}

void YCCommentEditViewController::showAlert(const std::string& message)
{
    auto alert = std::make_shared<AlertView>(localized("Failed_to_comment"), message, std::weak_ptr<AlertViewDelegate>(), localized("OK"));
    alert->show();
}

} // namespace kinora
