#pragma once

#include "ui/settings/YCSettingsSelectionInputViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

class YCSettingsSelectionInputDelegate;

// The language picker: the pick-one list in modal style over the language titles,
// reporting the choice to its delegate (the application delegate).
std::shared_ptr<YCSettingsSelectionInputViewController> languageSelectionViewController(
    const std::shared_ptr<YCSettingsSelectionInputDelegate>&, const std::vector<std::string>& titles, int selectedIndex);

} // namespace kinora
