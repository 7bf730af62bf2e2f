#pragma once

#include "ui/chrome/YCMoreApp.h"

#include <string>
#include <string_view>
#include <vector>

namespace kinora {

// The remote list of the maker's other applications: a property list whose root is an
// array of dictionaries ("name", "description", "icon", "scheme", "price", "appId",
// "bundleId").
class YCMoreAppsList {
public:
    // The records in order, without the one of ownBundleId; a document that is not such a
    // list gives none, and an entry that is not a dictionary is skipped.
    static std::vector<YCMoreApp> parse(std::string_view document, const std::string& ownBundleId);
    // The list's address on the maker's host (or the service override).
    static std::string address();
    // The page of an application in the maker's catalogue, shown when it is not installed.
    static std::string pageAddress(const YCMoreApp&);
};

} // namespace kinora
