/*
 * Converts between raw text and percent-encoded URL text, and splits query strings and form bodies
 * into decoded key/value pairs. value and queryOfTarget are thin lookups built on parsePairs and
 * the raw target string.
 */
#include "tools/kinora-sim/UrlCoding.h"

namespace sim {

namespace {

int hexValue(char c)
{
    // Returns -1 for a non-hex character so decode can leave the escape as it is.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string UrlCoding::encode(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Three output characters per input byte is the worst case, reached when every byte is
    // escaped.
    out.reserve(text.size() * 3);
    for (const unsigned char c : text) {
        // Works byte by byte, so a multi-byte UTF-8 character becomes one escape per byte, for
        // instance two escapes for a two-byte character.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string UrlCoding::decode(std::string_view text, bool plusAsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A "%" needs two more characters after it; "%4" at the end, or "%zz", is copied
        // literally.
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        // Only a literal "+" in the input becomes a space; a decoded "%2B" stays "+". Example:
        // "a%2Bb+c" decodes to "a+b c".
        out += (c == '+' && plusAsSpace) ? ' ' : c;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> UrlCoding::parsePairs(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!text.empty()) {
        const auto end = text.find('&');
        const auto pair = text.substr(0, end);
        // Empty segments, as in "a=1&&b", are skipped, and "b" without "=" gets an empty value.
        if (!pair.empty()) {
            // Only the first "=" splits, so "a=b=c" yields key "a" and value "b=c".
            const auto equals = pair.find('=');
            if (equals == std::string_view::npos)
                pairs.emplace_back(decode(pair), std::string());
            else
                pairs.emplace_back(decode(pair.substr(0, equals)), decode(pair.substr(equals + 1)));
        }
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return pairs;
}

std::string UrlCoding::value(std::string_view query, std::string_view key)
{
    // Parses the whole query on each call and returns the first matching key. A key present with
    // an empty value looks the same as an absent one.
    for (auto& [name, value] : parsePairs(query))
        if (name == key)
            return value;
    return {};
}

std::string UrlCoding::queryOfTarget(std::string_view target)
{
    const auto mark = target.find('?');
    return mark == std::string_view::npos ? std::string() : std::string(target.substr(mark + 1));
}

} // namespace sim
