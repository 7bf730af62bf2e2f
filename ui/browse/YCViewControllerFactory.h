#pragma once

#include "platform/gdata/Entry.h"
#include "platform/ui/ViewController.h"
#include "ui/browse/KNVideoDetailRequest.h"

#include <functional>
#include <memory>
#include <string>

namespace kinora {

// The application's screen factory: makes the screen that opens a video or a playlist
// (the detail screen, which lives above the lists and registers itself), and the screens
// the lists open that are built elsewhere. Without a registered detail screen (the lists
// on their own) a video opens a placeholder.
class YCViewControllerFactory {
public:
    using Factory = std::function<std::shared_ptr<platform::ui::ViewController>(const KNVideoDetailRequest&)>;

    static std::shared_ptr<platform::ui::ViewController> newVideoDetailViewController(const KNVideoDetailRequest&);
    static void setFactory(Factory);

    // The channel page of a channel entry or a user ID, and the comment composer (a reply
    // when the comment is given). Null until the screens that make them are built: the
    // lists then push nothing.
    using ChannelFactory = std::function<std::shared_ptr<platform::ui::ViewController>(std::shared_ptr<const platform::gdata::Entry> channel, const std::string& userId)>;
    using CommentFactory = std::function<std::shared_ptr<platform::ui::ViewController>(std::shared_ptr<const platform::gdata::Entry> video, std::shared_ptr<const platform::gdata::Entry> replyTo)>;
    static std::shared_ptr<platform::ui::ViewController> newChannelDetailViewController(std::shared_ptr<const platform::gdata::Entry> channel, const std::string& userId);
    static void setChannelFactory(ChannelFactory);
    static std::shared_ptr<platform::ui::ViewController> newCommentEditViewController(std::shared_ptr<const platform::gdata::Entry> video, std::shared_ptr<const platform::gdata::Entry> replyTo);
    static void setCommentFactory(CommentFactory);
};

} // namespace kinora
