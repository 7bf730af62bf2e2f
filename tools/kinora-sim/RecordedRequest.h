#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sim {

// One request as it arrived, for tests that assert on what went over the wire.
struct RecordedRequest {
    std::string method;
    std::string path;  // without the query
    std::string query; // the raw text after "?", still percent-encoded
    std::vector<std::pair<std::string, std::string>> headers; // sorted by name, case-insensitively
    std::string body;  // cut at RequestLog::kMaxBodyBytes

    // The first header of that name (case-insensitive), or empty.
    std::string header(std::string_view name) const;
};

} // namespace sim
