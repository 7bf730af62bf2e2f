/*
 * Keeps one replaceable factory per kind of screen (video detail, channel detail, comment edit)
 * and builds screens through whichever one is set. Video detail falls back to the
 * thumbnail-and-title screen when no factory is set. The channel and comment makers return null in
 * that case, so callers must check the result.
 */
#include "ui/browse/KNVideoScreens.h"

#include "ui/browse/KNVideoPlaceholderViewController.h"

namespace kinora {

namespace {

// Function-local statics are created on first use, so setting a factory doesn't depend on the
// order in which static objects in different files are initialized.
KNVideoScreens::Factory& factory()
{
    static KNVideoScreens::Factory current;
    return current;
}

KNVideoScreens::ChannelFactory& channelFactory()
{
    static KNVideoScreens::ChannelFactory current;
    return current;
}

KNVideoScreens::CommentFactory& commentFactory()
{
    static KNVideoScreens::CommentFactory current;
    return current;
}

} // namespace

std::shared_ptr<platform::ui::ViewController> KNVideoScreens::newVideoDetailViewController(const KNVideoDetailRequest& request)
{
    if (factory())
        return factory()(request);
    return std::make_shared<KNVideoPlaceholderViewController>(request);
}

void KNVideoScreens::setFactory(Factory f)
{
    // Setting an empty function brings back the built-in video screen.
    factory() = std::move(f);
}

std::shared_ptr<platform::ui::ViewController> KNVideoScreens::newChannelDetailViewController(std::shared_ptr<const platform::gdata::Entry> channel, const std::string& userId)
{
    return channelFactory() ? channelFactory()(std::move(channel), userId) : nullptr;
}

void KNVideoScreens::setChannelFactory(ChannelFactory f)
{
    channelFactory() = std::move(f);
}

std::shared_ptr<platform::ui::ViewController> KNVideoScreens::newCommentEditViewController(std::shared_ptr<const platform::gdata::Entry> video, std::shared_ptr<const platform::gdata::Entry> replyTo)
{
    return commentFactory() ? commentFactory()(std::move(video), std::move(replyTo)) : nullptr;
}

void KNVideoScreens::setCommentFactory(CommentFactory f)
{
    commentFactory() = std::move(f);
}

} // namespace kinora
