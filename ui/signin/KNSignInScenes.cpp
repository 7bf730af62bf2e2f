/*
 * Registers the tutorial and second sign-in scenes on the phone and pad versions of the common and
 * main storyboards, after the shared scenes, so each storyboard can build either scene by its
 * identifier.
 */
#include "ui/signin/KNSignInScenes.h"

#include "platform/ui/Storyboard.h"
#include "ui/chrome/KNScenes.h"
#include "ui/signin/KNAccountTutorialViewController.h"
#include "ui/signin/KNSecondaryLoginViewController.h"

#include <memory>

namespace kinora {

void registerSignInScenes()
{
    // A plain static flag makes later calls return at once; it is not atomic, so calls belong on
    // one thread.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    KNScenes::registerScenes();
    using platform::ui::Storyboard;
    // Both scenes go on each of the four storyboards, eight registrations in all.
    for (const char* storyboard : { KNScenes::kCommonStoryboardPhone, KNScenes::kCommonStoryboardPad, KNScenes::kMainStoryboardPhone, KNScenes::kMainStoryboardPad }) {
        Storyboard::registerScene(storyboard, KNAccountTutorialViewController::kStoryboardIdentifier, [] { return std::make_shared<KNAccountTutorialViewController>(); });
        Storyboard::registerScene(storyboard, KNSecondaryLoginViewController::kStoryboardIdentifier, [] { return std::make_shared<KNSecondaryLoginViewController>(); });
    }
}

} // namespace kinora
