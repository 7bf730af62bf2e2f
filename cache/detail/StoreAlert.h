#pragma once

#include <string>

namespace kinora::detail {

// Shows a refusal the way the store services report one: an alert whose title and
// message are localization keys, with one "OK" button and no delegate.
void showStoreAlert(const std::string& titleKey, const std::string& messageKey);

} // namespace kinora::detail
