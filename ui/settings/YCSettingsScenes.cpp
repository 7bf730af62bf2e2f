#include "ui/settings/YCSettingsScenes.h"

#include "platform/ui/Storyboard.h"
#include "ui/chrome/KNScenes.h"
#include "ui/settings/YCSettingsLocalPlaybackViewController.h"
#include "ui/settings/YCSettingsPlaybackViewController.h"
#include "ui/settings/YCSettingsSelectionInputViewController.h"

namespace kinora {

using platform::ui::Storyboard;

void registerSettingsScenes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    KNScenes::registerScenes();
    for (const char* storyboard : { KNScenes::kCommonStoryboardPhone, KNScenes::kCommonStoryboardPad }) {
        Storyboard::registerScene(storyboard, "YCSettingsSelectionInputViewController", [] { return std::make_shared<YCSettingsSelectionInputViewController>(); });
        Storyboard::registerScene(storyboard, "KNSettingsPlaybackViewController", [] { return std::make_shared<YCSettingsPlaybackViewController>(); });
        Storyboard::registerScene(storyboard, "YCSettingsLocalPlaybackViewController", [] { return std::make_shared<YCSettingsLocalPlaybackViewController>(); });
    }
}

} // namespace kinora
