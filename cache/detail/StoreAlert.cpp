/*
 * Builds a localized alert with an empty delegate and a single localized "OK" button, then shows
 * it.
 */
#include "cache/detail/StoreAlert.h"

#include "platform/foundation/LanguageSwitcher.h"
#include "platform/ui/AlertView.h"

#include <memory>

namespace kinora::detail {

void showStoreAlert(const std::string& titleKey, const std::string& messageKey)
{
    const auto& strings = platform::LanguageSwitcher::shared();
    auto alert = std::make_shared<platform::ui::AlertView>(strings.localizedString(titleKey), strings.localizedString(messageKey),
        std::weak_ptr<platform::ui::AlertViewDelegate>(), strings.localizedString("OK"));
    alert->show();
}

} // namespace kinora::detail
