/*
 * Reads the video service's form-encoded answer about a video. The stream map value is located and
 * percent-decoded, split into entries at ',', and each entry is split into key=value pairs at '&'.
 * streamInfosOfVideoInfo keeps one entry per known itag, in the order of kKnownFormats, and only
 * entries with an http or https address. It adds each kept entry's quality title and signature.
 * failureOfVideoInfo repeats the same steps to explain in one sentence why that lookup gives
 * nothing. Every decoding step rejects malformed escapes and invalid UTF-8.
 */
#include "cache/streaminfo/StreamInfoParser.h"

#include <unicode/utf8.h>

#include <array>
#include <cctype>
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

// Returns -1 for anything that is not a hexadecimal digit, so callers reject the escape.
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
    // U8_NEXT takes 32-bit offsets. Text too long for them is reported as invalid and is not read
    // in part.
    const auto length = static_cast<std::int32_t>(text.size());
    if (static_cast<std::size_t>(length) != text.size())
        return false;
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 character;
        U8_NEXT(bytes, offset, length, character);
        // U8_NEXT stores a negative value for an ill-formed or truncated sequence.
        if (character < 0)
            return false;
    }
    return true;
}

// Empty pieces are kept. For example, "a,,b" gives "a", "" and "b", and empty text gives one empty
// piece. An empty piece has no '=', so parseEntry rejects it.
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
        // A repeated key keeps its last value. As an example of the double decoding, "http%253A"
        // first becomes "http%3A" and then "http:".
        record[*key] = platform::Value(*value);
    }
    return record;
}

// Whether a stream's address is one the players may open: http or https only. Another
// scheme would let an answer make the player read local files ("file://") or run its own
// protocols ("av://", "edl://", "lavf://", "fd://").
bool isWebAddress(std::string_view url)
{
    for (const std::string_view scheme : { std::string_view("http://"), std::string_view("https://") }) {
        if (url.size() <= scheme.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < scheme.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(url[i])) == scheme[i];
        if (same)
            return true;
    }
    return false;
}

// A value of a form-encoded answer: "+" is a space there, unlike in the stream map.
std::optional<std::string> formValue(std::string_view answer, std::string_view name)
{
    // The first pair with this name wins. '+' is turned into a space before decoding, so an
    // escaped "%2B" stays a plus sign. For example, "reason=Not+available" gives "Not available".
    for (const auto pair : split(answer, '&')) {
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos || pair.substr(0, equals) != name)
            continue;
        std::string value(pair.substr(equals + 1));
        for (auto& c : value) {
            if (c == '+')
                c = ' ';
        }
        return StreamInfoParser::decodeFromPercentEscapeString(value);
    }
    return std::nullopt;
}

// Remote text fit for one line: control characters become spaces, and it is cut short.
std::string oneLine(std::string text)
{
    constexpr std::size_t kLongest = 300;
    for (auto& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    // The limit counts bytes, and "..." comes after the 300 bytes kept.
    if (text.size() > kLongest) {
        text.resize(kLongest);
        // Not in the middle of a character.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0)
            text.pop_back();
        text += "...";
    }
    return text;
}

} // namespace

std::string StreamInfoParser::failureOfVideoInfo(std::string_view answer)
{
    // The checks run in the same order as in streamInfosOfVideoInfo, so the first thing that stops
    // that lookup is the one reported.
    if (!isValidUTF8(answer))
        return "The service's answer about the video could not be read.";
    if (formValue(answer, "status") == "fail") {
        const auto reason = formValue(answer, "reason");
        if (!reason || reason->empty())
            return "The service refuses the video.";
        return "The service refuses the video: " + oneLine(*reason);
    }
    const auto name = answer.find(kStreamMapName);
    if (name == std::string_view::npos)
        return "The service names no streams of the video.";
    // Unlike the lookup, a name at the very end of the answer is clamped to an empty value here
    // and not rejected outright.
    const auto start = std::min(answer.size(), name + kStreamMapName.size() + 1);
    const auto end = answer.find('&', start);
    // With no '&' after the map, the value runs to the end of the answer, so its entries can still
    // be examined.
    const auto map = decodeFromPercentEscapeString(answer.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    std::vector<std::string> itags;
    bool knownFormatElsewhere = false;
    if (map && !map->empty()) {
        for (const auto entry : split(*map, ',')) {
            auto record = parseEntry(entry);
            if (!record) {
                // If any single entry cannot be parsed, no formats are listed, and the answer is
                // reported as unreadable.
                itags.clear();
                break;
            }
            const auto itag = (*record)["itag"].stringValue();
            // This records whether some entry had a playable itag whose address is not http or
            // https. That case gets its own message.
            knownFormatElsewhere = knownFormatElsewhere || (qualityOfItag(itag) && !isWebAddress((*record)["url"].stringValue()));
            itags.push_back(oneLine(itag));
        }
    }
    if (end != std::string_view::npos && !itags.empty() && knownFormatElsewhere)
        return "The service names the video's streams at addresses the player does not open (only http and https are played).";
    // Without a following pair, the lookup always fails. So the list of formats is only offered
    // when the map was properly terminated.
    if (end != std::string_view::npos && !itags.empty()) {
        std::string list;
        for (const auto& itag : itags)
            list += (list.empty() ? "" : ", ") + itag;
        return "The service offers the video in no format the player can use (formats " + list + ").";
    }
    return "The service's list of the video's streams could not be read.";
}

std::optional<std::string> StreamInfoParser::decodeFromPercentEscapeString(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        // An escape needs two more characters. A '%' in either of the last two positions makes the
        // whole text undecodable.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For example, "%41" gives 4 * 16 + 1 = 65, which is 'A'. '+' is left as it is here.
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Escapes can produce any byte, so the decoded result is checked again as a whole.
    if (!isValidUTF8(decoded))
        return std::nullopt;
    return decoded;
}

std::optional<std::string> StreamInfoParser::qualityOfItag(std::string_view itag)
{
    // A linear search of the four known formats. It gives the quality title, such as "720p", or
    // nothing when the itag is unknown.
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
    // The value starts one character after the name. A name that ends the answer has no room for
    // that character.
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
        // One unparseable entry rejects the whole answer, even if other entries are usable.
        if (!record)
            return std::nullopt;
        const auto itag = (*record)["itag"].stringValue();
        // The address is checked before the itag, so a known format at another scheme is dropped
        // silently, just like an unknown itag.
        if (!isWebAddress((*record)["url"].stringValue()))
            continue;
        for (std::size_t i = 0; i < kKnownFormats.size(); ++i) {
            if (kKnownFormats[i].itag == itag) {
                (*record)["title"] = platform::Value(std::string(kKnownFormats[i].title));
                chosen[i] = std::move(*record);
                break;
            }
        }
    }

    std::vector<platform::Dictionary> records;
    // Walking the slots in kKnownFormats order gives the results from lowest to highest quality,
    // whatever order the answer used.
    for (auto& record : chosen) {
        if (!record)
            continue;
        // A stream without "sig" still gets the parameter, with an empty value.
        const auto url = (*record)["url"].stringValue();
        const auto signature = (*record)["sig"].stringValue();
        (*record)["url"] = platform::Value(url + "&signature=" + signature);
        records.push_back(std::move(*record));
    }
    // If no entry survived, the result is nothing, never an empty list.
    if (records.empty())
        return std::nullopt;
    return records;
}

} // namespace kinora
