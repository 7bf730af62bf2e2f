#include "ui/browse/KNVideoScreens.h"

#include "ui/browse/KNVideoPlaceholderViewController.h"

namespace kinora {

namespace {

KNVideoScreens::Factory& factory()
{
    static KNVideoScreens::Factory current;
    return current;
}

} // namespace

std::shared_ptr<platform::ui::ViewController> KNVideoScreens::newVideoDetailViewController(std::shared_ptr<const platform::gdata::Entry> video, bool autoPlay)
{
    if (factory())
        return factory()(std::move(video), autoPlay);
    return std::make_shared<KNVideoPlaceholderViewController>(std::move(video));
}

void KNVideoScreens::setFactory(Factory f)
{
    factory() = std::move(f);
}

} // namespace kinora
