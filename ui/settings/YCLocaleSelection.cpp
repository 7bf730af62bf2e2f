/*
 * Builds the language picker from the shared storyboard's pick-one list and sets it up for modal
 * display, with its titles, selection and the localized title.
 */
#include "ui/settings/YCLocaleSelection.h"

#include "core/Localized.h"
#include "ui/chrome/KNScenes.h"
#include "ui/settings/YCSettingsScenes.h"
#include "ui/settings/YCSettingsSelectionInputDelegate.h"

namespace kinora {

std::shared_ptr<YCSettingsSelectionInputViewController> languageSelectionViewController(
    const std::shared_ptr<YCSettingsSelectionInputDelegate>& delegate, const std::vector<std::string>& titles, int selectedIndex)
{
    // The settings scenes are registered first so the storyboard can make the picker from its
    // identifier.
    registerSettingsScenes();
    auto picker = std::dynamic_pointer_cast<YCSettingsSelectionInputViewController>(
        KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier(YCSettingsSelectionInputViewController::kStoryboardIdentifier));
    // A failed cast returns null. A missing delegate returns the picker with no titles, selection,
    // style or title set.
    if (!picker || !delegate)
        return picker;
    picker->setDelegate(delegate);
    picker->setSelections(titles);
    picker->setSelectedIndex(selectedIndex);
    picker->setModalViewStyle(true);
    picker->setTitle(localized("Language"));
    return picker;
}

} // namespace kinora
