#pragma once

#include "platform/foundation/Value.h"

#include <filesystem>

namespace kinora {

// Posted by the application delegate (object: the delegate) after a new language was
// chosen; texts built afterwards are in that language.
inline constexpr const char* YCAppDelegateLocaleChangedNotification = "YCAppDelegateLocaleChangedNotification";

// The table of interface languages offered by the language picker, read once from the
// "locale" property list among the resources. Each entry is a dictionary with "name"
// (the localization key of the language's name) and "value" (the code of its string
// table; empty for the device's own language). The first entry is the default.
class YCLanguageTable {
public:
    static const YCLanguageTable& shared();
    static YCLanguageTable load(const std::filesystem::path& file);

    const platform::Array& entries() const { return m_entries; }

private:
    platform::Array m_entries;
};

} // namespace kinora
