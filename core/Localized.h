#pragma once

#include "platform/foundation/LanguageSwitcher.h"

#include <string>

namespace kinora {

// The text of a localization key in the chosen interface language.
inline std::string localized(const std::string& key) { return platform::LanguageSwitcher::shared().localizedString(key); }

} // namespace kinora
