#include "platform/net/FileURL.h"

#include "platform/net/detail/Curl.h"

#include <memory>

namespace platform::net {

std::string fileURLOfPath(const std::filesystem::path& path)
{
    // libcurl's URL parser encodes a path part by part and keeps the separators.
    const auto absolute = path.is_absolute() ? path : std::filesystem::absolute(path);
    detail::CurlUrlPtr url(curl_url());
    if (url && curl_url_set(url.get(), CURLUPART_SCHEME, "file", 0) == CURLUE_OK
        && curl_url_set(url.get(), CURLUPART_PATH, absolute.c_str(), CURLU_URLENCODE) == CURLUE_OK) {
        if (auto text = detail::urlPart(url.get(), CURLUPART_URL))
            return *text;
    }
    // Out of memory in libcurl: the same encoding by hand.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (const char c : absolute.native()) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-'
            || byte == '.' || byte == '_' || byte == '~' || byte == '/';
        if (kept) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::optional<std::filesystem::path> pathOfFileURL(std::string_view text)
{
    detail::CurlUrlPtr url(curl_url());
    if (!url || text.empty())
        return std::nullopt;
    // libcurl refuses file URLs with a remote host itself.
    if (curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    const auto scheme = detail::urlPart(url.get(), CURLUPART_SCHEME);
    if (!scheme || *scheme != "file")
        return std::nullopt;
    if (const auto host = detail::urlPart(url.get(), CURLUPART_HOST); host && !host->empty() && *host != "localhost")
        return std::nullopt;
    // Decoding refuses escapes of control characters (a "%00" would cut the path short).
    const auto path = detail::urlPart(url.get(), CURLUPART_PATH, CURLU_URLDECODE);
    if (!path || path->empty() || path->front() != '/')
        return std::nullopt;
    return std::filesystem::path(*path);
}

} // namespace platform::net
