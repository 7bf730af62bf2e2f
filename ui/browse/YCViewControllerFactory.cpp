/*
 * Keeps one replaceable builder for each kind of screen in function-local statics, which are
 * created on first use and stay empty until a setter fills them. Each new... call runs the
 * registered builder. Without one, the detail screen falls back to a placeholder, and the channel
 * and comment screens fall back to null.
 */
#include "ui/browse/YCViewControllerFactory.h"

#include "ui/browse/KNVideoPlaceholderViewController.h"

namespace kinora {

namespace {

YCViewControllerFactory::Factory& factory()
{
    static YCViewControllerFactory::Factory current;
    return current;
}

YCViewControllerFactory::ChannelFactory& channelFactory()
{
    static YCViewControllerFactory::ChannelFactory current;
    return current;
}

YCViewControllerFactory::CommentFactory& commentFactory()
{
    static YCViewControllerFactory::CommentFactory current;
    return current;
}

} // namespace

std::shared_ptr<platform::ui::ViewController> YCViewControllerFactory::newVideoDetailViewController(const KNVideoDetailRequest& request)
{
    // An empty std::function tests false, so setting an empty factory brings back the placeholder.
    if (factory())
        return factory()(request);
    return std::make_shared<KNVideoPlaceholderViewController>(request);
}

void YCViewControllerFactory::setFactory(Factory f)
{
    factory() = std::move(f);
}

std::shared_ptr<platform::ui::ViewController> YCViewControllerFactory::newChannelDetailViewController(std::shared_ptr<const platform::gdata::Entry> channel, const std::string& userId)
{
    // Callers get null here when no channel factory is set and must handle it.
    return channelFactory() ? channelFactory()(std::move(channel), userId) : nullptr;
}

void YCViewControllerFactory::setChannelFactory(ChannelFactory f)
{
    channelFactory() = std::move(f);
}

std::shared_ptr<platform::ui::ViewController> YCViewControllerFactory::newCommentEditViewController(std::shared_ptr<const platform::gdata::Entry> video, std::shared_ptr<const platform::gdata::Entry> replyTo)
{
    // The same rule holds for comments: no registered factory means null.
    return commentFactory() ? commentFactory()(std::move(video), std::move(replyTo)) : nullptr;
}

void YCViewControllerFactory::setCommentFactory(CommentFactory f)
{
    commentFactory() = std::move(f);
}

} // namespace kinora
