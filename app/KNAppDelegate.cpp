/*
 * initMise copies the stored switch into setMise and always lets start-up go on.
 */
#include "app/KNAppDelegate.h"

#include "core/PreferenceKeys.h"
#include "core/Preferences.h"

namespace kinora {

bool KNAppDelegate::initMise()
{
    setMise(Preferences::boolForKey(keys::kMise));
    return true;
}

} // namespace kinora
