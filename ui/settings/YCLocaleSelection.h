#pragma once

#include "ui/settings/YCSettingsSelectionInputViewController.h"

#include <memory>

namespace kinora {

class YCAppDelegate;

// The language picker of the application delegate: the pick-one list in modal style
// over the language table, reporting to the delegate. (It lives beside the screens as
// the application core does not depend on the view toolkit.)
std::shared_ptr<YCSettingsSelectionInputViewController> localeSelectionViewController(const std::shared_ptr<YCAppDelegate>&);

} // namespace kinora
