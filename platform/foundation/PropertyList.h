#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// XML property lists (the Apple "plist" DTD, version 1.0), read and written through libxml2.
// Reading never touches the network and never expands entities.
class PropertyList {
public:
    static Result<Value> parse(std::string_view xml);
    static Result<Value> readFile(const std::filesystem::path&);

    // The XML text of a value. Refuses (and writes nothing for) a value that the reader
    // would refuse or read back differently (see checkValue()). A None
    // value is written as an empty string, since the format has no null.
    static Result<std::string> serialize(const Value&);

    // What XML 1.0 cannot hold in the text, or nothing when it can: the text must be
    // well-formed UTF-8 (no lone surrogates) without the C0 controls other than tab, line
    // feed and carriage return, and without U+FFFE and U+FFFF. The answer names the first
    // offending character and its byte offset, as in "the control character U+0001 at
    // byte 1", never the text itself (it may be a secret).
    static std::optional<std::string> textProblem(std::string_view);
    // textProblem() for every string and dictionary key of the value, and a nesting no
    // deeper than the reader accepts. The error names the offending key path.
    static Status checkValue(const Value&);
};

std::string base64Encode(const Data&);
std::optional<Data> base64Decode(std::string_view);

// ISO 8601 in UTC, "2026-12-11T17:28:02Z", as property lists store dates.
std::string formatIsoDate(Date);
std::optional<Date> parseIsoDate(std::string_view);

} // namespace platform
