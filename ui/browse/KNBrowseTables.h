#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kinora {

// The application's category and genre tables (resources "categories" and "genres").
class KNBrowseTables {
public:
    struct Genre {
        std::string name;
        std::string code;
    };
    // Category titles and their codes, titles in ascending order.
    static std::vector<std::pair<std::string, std::string>> categories();
    static std::vector<Genre> genres();
};

} // namespace kinora
