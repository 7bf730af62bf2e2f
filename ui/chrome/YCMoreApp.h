#pragma once

#include <string>

namespace kinora {

// One of the maker's other applications, from the remote list.
struct YCMoreApp {
    std::string name;
    std::string description;
    // The address of its icon.
    std::string icon;
    // Kept from the list; on the desktop an application is found by its bundleId instead.
    std::string scheme;
    // 0 means free.
    double price { 0 };
    // Its identifier in the maker's catalogue (a number or a text in the list).
    std::string appId;
    std::string bundleId;
};

} // namespace kinora
