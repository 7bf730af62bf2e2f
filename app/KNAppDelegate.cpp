#include "app/KNAppDelegate.h"

#include "app/PreferenceKeys.h"
#include "app/Preferences.h"

namespace kinora {

bool KNAppDelegate::initMise()
{
    setMise(Preferences::boolForKey(keys::kMise));
    return true;
}

} // namespace kinora
