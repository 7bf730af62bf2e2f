#include "platform/net/UrlOrigin.h"

#include "platform/foundation/StringUtilities.h"
#include "platform/net/detail/Curl.h"

#include <charconv>
#include <memory>

namespace platform::net {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0)
{
    char* raw = nullptr;
    if (curl_url_get(url, which, &raw, flags) != CURLUE_OK || !raw)
        return std::nullopt;
    std::unique_ptr<char, CurlStringDeleter> owned(raw);
    return std::string(owned.get());
}

} // namespace

std::optional<UrlOrigin> UrlOrigin::of(const std::string& url)
{
    detail::ensureCurlGlobalInit();
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    // Without a default scheme, a text without "scheme://" is refused rather than guessed.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto scheme = part(parsed.get(), CURLUPART_SCHEME);
    auto host = part(parsed.get(), CURLUPART_HOST);
    auto port = part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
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
    return first && first == UrlOrigin::of(other);
}

} // namespace platform::net
