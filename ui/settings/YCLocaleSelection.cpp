#include "ui/settings/YCLocaleSelection.h"

#include "app/YCAppDelegate.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/Localized.h"

namespace kinora {

std::shared_ptr<YCSettingsSelectionInputViewController> localeSelectionViewController(const std::shared_ptr<YCAppDelegate>& delegate)
{
    auto picker = std::dynamic_pointer_cast<YCSettingsSelectionInputViewController>(
        KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier(YCSettingsSelectionInputViewController::kStoryboardIdentifier));
    if (!picker || !delegate)
        return picker;
    picker->setDelegate(std::static_pointer_cast<YCSettingsSelectionInputDelegate>(delegate));
    picker->setSelections(delegate->availableLanguageTitles());
    picker->setSelectedIndex(delegate->currentLanguageIndex());
    picker->setModalViewStyle(true);
    picker->setTitle(localized("Language"));
    return picker;
}

} // namespace kinora
