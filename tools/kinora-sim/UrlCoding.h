#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

// Percent-encoding as the stand-in's answers and links need it.
class UrlCoding {
public:
    // Encodes everything but the unreserved characters of RFC 3986.
    static std::string encode(std::string_view);
    // Decodes "%XX" escapes; with plusAsSpace also "+" (form encoding). Malformed escapes
    // are kept as they are.
    static std::string decode(std::string_view, bool plusAsSpace = true);
    // The pairs of a query or form body in their order, decoded.
    static std::vector<std::pair<std::string, std::string>> parsePairs(std::string_view);
    // The first value of a key in a raw query or form body, decoded; empty when absent.
    static std::string value(std::string_view query, std::string_view key);
    // The raw query of a request target ("/path?query"); empty without one.
    static std::string queryOfTarget(std::string_view target);
};

} // namespace sim
