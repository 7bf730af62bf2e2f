/*
 * Builds the two kinds of Error this module returns and tells which kind an Error is.
 * httpStatusError() turns a failure response into an error whose userInfo keeps the status, the
 * final URL, and either the parsed JSON body or the start of any other body. transportError()
 * records a failure to get an answer, together with libcurl's code.
 */
#include "platform/net/HttpError.h"

#include "platform/net/detail/JsonValue.h"

#include <nlohmann/json.hpp>

namespace platform::net {

namespace {

// Bodies beyond this are not worth parsing for an error's details.
constexpr std::size_t kMaxJsonErrorBody = 256 * 1024;
// What is kept of any other body.
constexpr std::size_t kMaxKeptErrorBody = 4 * 1024;

// Only the first character that is not a space, tab, CR or LF decides; an empty or all-blank body
// is not JSON.
bool looksLikeJson(const std::string& body)
{
    for (const char c : body) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '{' || c == '[';
    }
    return false;
}

} // namespace

Error httpStatusError(const HttpResponse& response)
{
    Dictionary userInfo;
    userInfo[kStatusErrorKey] = Value(static_cast<std::int64_t>(response.status));
    if (!response.effectiveUrl.empty())
        userInfo[kUrlErrorKey] = Value(response.effectiveUrl);
    // A JSON-looking body over 256 KiB takes the next branch and keeps only its first 4 KiB as
    // text. A JSON-looking body that fails to parse keeps no body at all.
    if (response.body.size() <= kMaxJsonErrorBody && looksLikeJson(response.body)) {
        // Depth is bounded by the size limit; no exceptions escape a hostile body.
        auto json = nlohmann::json::parse(response.body, nullptr, /*allow_exceptions=*/false);
        if (!json.is_discarded())
            userInfo[kJsonErrorKey] = detail::valueFromJson(json);
    } else if (!response.body.empty()) {
        userInfo[kBodyErrorKey] = Value(response.body.substr(0, kMaxKeptErrorBody));
    }
    std::string description = "The server answered with status " + std::to_string(response.status) + ".";
    return Error(kHttpStatusErrorDomain, response.status, std::move(description), std::move(userInfo));
}

Error transportError(long code, std::string description, const std::string& url, int curlCode)
{
    Dictionary userInfo;
    if (!url.empty())
        userInfo[kUrlErrorKey] = Value(url);
    // A curlCode of 0 is left out of userInfo.
    if (curlCode)
        userInfo[kCurlCodeErrorKey] = Value(curlCode);
    return Error(kTransportErrorDomain, code, std::move(description), std::move(userInfo));
}

Value errorJson(const Error& error)
{
    const auto found = error.userInfo().find(kJsonErrorKey);
    return found == error.userInfo().end() ? Value() : found->second;
}

bool isHttpStatusError(const Error& error)
{
    return error.domain() == kHttpStatusErrorDomain;
}

bool isTransportError(const Error& error)
{
    return error.domain() == kTransportErrorDomain;
}

bool isCancelledError(const Error& error)
{
    return isTransportError(error) && error.code() == kTransportCancelled;
}

} // namespace platform::net
