#include "cache/streaminfo/StreamInfoParser.h"

#include <unicode/utf8.h>

#include <array>
#include <map>

namespace kinora {

namespace {

struct KnownFormat {
    std::string_view itag;
    std::string_view title;
};

// In delivery order: the lowest quality first.
constexpr std::array<KnownFormat, 4> kKnownFormats { {
    { "36", "240p" },
    { "18", "360p" },
    { "22", "720p" },
    { "37", "1080p" },
} };

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isValidUTF8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    if (static_cast<std::size_t>(length) != text.size())
        return false;
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 character;
        U8_NEXT(bytes, offset, length, character);
        if (character < 0)
            return false;
    }
    return true;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// One stream entry ("key=value&key=value"): keys decoded once, values twice, as the
// service encodes them. None for a pair without "=" or anything undecodable.
std::optional<platform::Dictionary> parseEntry(std::string_view entry)
{
    platform::Dictionary record;
    for (const auto pair : split(entry, '&')) {
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const auto key = StreamInfoParser::decodeFromPercentEscapeString(pair.substr(0, equals));
        // Anything after a second "=" is not part of the value.
        auto rest = pair.substr(equals + 1);
        rest = rest.substr(0, rest.find('='));
        const auto once = StreamInfoParser::decodeFromPercentEscapeString(rest);
        if (!key || !once)
            return std::nullopt;
        const auto value = StreamInfoParser::decodeFromPercentEscapeString(*once);
        if (!value)
            return std::nullopt;
        record[*key] = platform::Value(*value);
    }
    return record;
}

} // namespace

std::optional<std::string> StreamInfoParser::decodeFromPercentEscapeString(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    if (!isValidUTF8(decoded))
        return std::nullopt;
    return decoded;
}

std::optional<std::string> StreamInfoParser::qualityOfItag(std::string_view itag)
{
    for (const auto& format : kKnownFormats) {
        if (format.itag == itag)
            return std::string(format.title);
    }
    return std::nullopt;
}

std::optional<std::vector<platform::Dictionary>> StreamInfoParser::streamInfosOfVideoInfo(std::string_view answer)
{
    if (!isValidUTF8(answer))
        return std::nullopt;
    const auto name = answer.find(kStreamMapName);
    if (name == std::string_view::npos)
        return std::nullopt;
    // The value starts after the character that follows the name (its "=") and must be
    // followed by another pair.
    const auto start = name + kStreamMapName.size() + 1;
    if (start > answer.size())
        return std::nullopt;
    const auto end = answer.find('&', start);
    if (end == std::string_view::npos)
        return std::nullopt;
    const auto map = decodeFromPercentEscapeString(answer.substr(start, end - start));
    if (!map || map->empty())
        return std::nullopt;

    // The last entry of each quality wins; the order of the answer does not matter.
    std::array<std::optional<platform::Dictionary>, kKnownFormats.size()> chosen;
    for (const auto entry : split(*map, ',')) {
        auto record = parseEntry(entry);
        if (!record)
            return std::nullopt;
        const auto itag = (*record)["itag"].stringValue();
        for (std::size_t i = 0; i < kKnownFormats.size(); ++i) {
            if (kKnownFormats[i].itag == itag) {
                (*record)["title"] = platform::Value(std::string(kKnownFormats[i].title));
                chosen[i] = std::move(*record);
                break;
            }
        }
    }

    std::vector<platform::Dictionary> records;
    for (auto& record : chosen) {
        if (!record)
            continue;
        // A stream without "sig" still gets the parameter, with an empty value.
        const auto url = (*record)["url"].stringValue();
        const auto signature = (*record)["sig"].stringValue();
        (*record)["url"] = platform::Value(url + "&signature=" + signature);
        records.push_back(std::move(*record));
    }
    if (records.empty())
        return std::nullopt;
    return records;
}

} // namespace kinora
