/*
 * Installs the application hooks before any scene, then registers the chrome, settings, sign-in,
 * playback, browse and library scenes; ApplicationLifetime runs it from the skinCustomStyles hook,
 * after the appearance is set.
 */
#include "app/KNAllScenes.h"

#include "app/KNApplicationHooks.h"
#include "playback/screens/YCPlaybackScenes.h"
#include "ui/browse/KNBrowseScenes.h"
#include "ui/chrome/KNScenes.h"
#include "ui/library/YCLibraryScenes.h"
#include "ui/settings/YCSettingsScenes.h"
#include "ui/signin/KNSignInScenes.h"

namespace kinora {

void registerAllScenes()
{
    installApplicationHooks();
    KNScenes::registerScenes();
    registerSettingsScenes();
    registerSignInScenes();
    registerPlaybackScenes();
    registerBrowseScenes();
    registerLibraryScenes();
}

} // namespace kinora
