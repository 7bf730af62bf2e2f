/*
 * Formats a byte range into the request's single Range header.
 */
#include "platform/net/HttpRequest.h"

namespace platform::net {

void HttpRequest::setByteRange(std::uint64_t first, std::optional<std::uint64_t> last)
{
    std::string range = "bytes=" + std::to_string(first) + "-";
    // For example, first 100 and last 199 give "bytes=100-199"; with no last the value is
    // "bytes=100-".
    if (last)
        range += std::to_string(*last);
    headers.set("Range", std::move(range));
}

} // namespace platform::net
