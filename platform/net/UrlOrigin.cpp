/*
 * Parses an address with libcurl's URL parser and reduces it to a lower-cased scheme, host and
 * numeric port. Anything that is not an absolute http or https address is refused. isSameOrigin
 * compares two such results.
 */
#include "platform/net/UrlOrigin.h"

#include "platform/foundation/StringUtilities.h"
#include "platform/net/detail/Curl.h"

#include <charconv>
#include <memory>

namespace platform::net {

std::optional<UrlOrigin> UrlOrigin::of(const std::string& url)
{
    detail::ensureCurlGlobalInit();
    detail::CurlUrlPtr parsed(curl_url());
    // Without a default scheme, a text without "scheme://" is refused rather than guessed.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto scheme = detail::urlPart(parsed.get(), CURLUPART_SCHEME);
    auto host = detail::urlPart(parsed.get(), CURLUPART_HOST);
    auto port = detail::urlPart(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port || host->empty())
        return std::nullopt;
    UrlOrigin origin { asciiLowercased(*scheme), asciiLowercased(*host), 0 };
    if (origin.scheme != "http" && origin.scheme != "https")
        return std::nullopt;
    const auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), origin.port);
    if (error != std::errc() || end != port->data() + port->size())
        return std::nullopt;
    return origin;
}

bool isSameOrigin(const std::string& url, const std::string& other)
{
    const auto first = UrlOrigin::of(url);
    // When the first address has no origin the answer is false, even if the second has none
    // either.
    return first && first == UrlOrigin::of(other);
}

} // namespace platform::net
