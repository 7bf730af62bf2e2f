#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// XML property lists (the Apple "plist" DTD, version 1.0), read and written through libxml2.
// Reading never touches the network and never expands entities.
class PropertyList {
public:
    static Result<Value> parse(std::string_view xml);
    static Result<Value> readFile(const std::filesystem::path&);

    // A None value is written as an empty string, since the format has no null.
    static std::string serialize(const Value&);
};

std::string base64Encode(const Data&);
std::optional<Data> base64Decode(std::string_view);

// ISO 8601 in UTC, "2026-12-11T17:28:02Z", as property lists store dates.
std::string formatIsoDate(Date);
std::optional<Date> parseIsoDate(std::string_view);

} // namespace platform
