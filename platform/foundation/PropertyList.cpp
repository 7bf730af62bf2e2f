/*
 * Reads and writes XML property lists as Value trees. Parsing loads the text into a libxml2
 * document, takes the first element inside <plist> and converts it recursively. It fails on the
 * first unknown element, bad number, bad base64, bad date or nesting past kMaxDepth. Writing first
 * walks the whole value with checkValueAt, rejecting text XML cannot carry and nesting past
 * kMaxWriteDepth while naming the path of the bad part, and only then emits tab-indented XML. The
 * base64 and ISO 8601 date helpers serve both directions.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/XmlDocument.h"

#include <unicode/utf8.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

constexpr const char* kPropertyListDomain = "PropertyList";
// Depth is 0 for the element directly inside <plist>, so levels 0 to 256 are read and the next one
// fails.
constexpr int kMaxDepth = 256;
// libxml2 reads at most 256 elements nested inside <plist>; the writer stays within that.
constexpr int kMaxWriteDepth = 255;

Error parseError(const std::string& message)
{
    return Error(kPropertyListDomain, 1, "Property list is not valid: " + message);
}

bool isElement(const xmlNode* node) { return node->type == XML_ELEMENT_NODE; }

std::string nodeName(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

std::string nodeText(const xmlNode* node)
{
    // Gives the text of the node and its descendants; a null result becomes an empty string.
    XmlCharPtr content(xmlNodeGetContent(node));
    return content ? reinterpret_cast<const char*>(content.get()) : std::string();
}

Result<Value> readNode(const xmlNode* node, int depth);

Result<Value> readArray(const xmlNode* node, int depth)
{
    Array array;
    // Non-element children, such as whitespace text and comments, are skipped.
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (!isElement(child))
            continue;
        auto item = readNode(child, depth + 1);
        if (!item)
            return item;
        array.push_back(std::move(*item));
    }
    return Value(std::move(array));
}

Result<Value> readDictionary(const xmlNode* node, int depth)
{
    Dictionary dict;
    // Children alternate key and value; pendingKey holds a key until its value element arrives.
    std::optional<std::string> pendingKey;
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (!isElement(child))
            continue;
        if (!pendingKey) {
            // For example, <dict><string>a</string></dict> fails here because a value appears
            // where a key is expected.
            if (nodeName(child) != "key")
                return parseError("expected <key> in <dict>, found <" + nodeName(child) + ">");
            pendingKey = nodeText(child);
            continue;
        }
        auto item = readNode(child, depth + 1);
        if (!item)
            return item;
        // A repeated key keeps its last value, since assignment overwrites the earlier one.
        dict[*pendingKey] = std::move(*item);
        pendingKey.reset();
    }
    // A trailing key without a value, e.g. <dict><key>a</key></dict>, is an error.
    if (pendingKey)
        return parseError("<key>" + *pendingKey + "</key> has no value");
    return Value(std::move(dict));
}

Result<Value> readNode(const xmlNode* node, int depth)
{
    if (depth > kMaxDepth)
        return parseError("nested too deeply");
    const std::string name = nodeName(node);
    if (name == "dict")
        return readDictionary(node, depth);
    if (name == "array")
        return readArray(node, depth);
    if (name == "string")
        return Value(nodeText(node));
    if (name == "true")
        return Value(true);
    if (name == "false")
        return Value(false);
    if (name == "integer") {
        // Surrounding whitespace is trimmed; anything else left after the digits, e.g. "12abc",
        // fails.
        const std::string text = trimmed(nodeText(node));
        char* end = nullptr;
        // errno is cleared so that an ERANGE can only come from this strtoll, which makes a number
        // past the range of long long fail instead of clamping.
        errno = 0;
        const long long parsed = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || *end || errno == ERANGE)
            return parseError("bad <integer> \"" + text + "\"");
        return Value(static_cast<std::int64_t>(parsed));
    }
    if (name == "real") {
        const std::string text = trimmed(nodeText(node));
        char* end = nullptr;
        // The whole trimmed text must be consumed by strtod, which also accepts forms such as a
        // sign or an exponent like 1e3.
        const double parsed = std::strtod(text.c_str(), &end);
        if (text.empty() || *end)
            return parseError("bad <real> \"" + text + "\"");
        return Value(parsed);
    }
    if (name == "data") {
        auto data = base64Decode(nodeText(node));
        if (!data)
            return parseError("bad <data>");
        return Value(std::move(*data));
    }
    if (name == "date") {
        auto date = parseIsoDate(trimmed(nodeText(node)));
        if (!date)
            return parseError("bad <date>");
        return Value(*date);
    }
    // Any other element name, including a nested <plist>, is an error.
    return parseError("unknown element <" + name + ">");
}

// Only &, <, > and carriage return are replaced; quotes need no escaping in element text.
void escapeInto(std::string& out, const std::string& text)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A reader turns a literal carriage return into a line feed; a reference survives.
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

Error unwritableError(const std::string& message)
{
    return Error(kPropertyListDomain, 3, "Property list cannot hold " + message);
}

std::string codePointName(UChar32 c)
{
    char buffer[16];
    // At least four uppercase hex digits, e.g. the code point 1 gives "U+0001".
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

Status checkValueAt(const Value& value, const std::string& path, int depth)
{
    // The top value is depth 0, so levels 0 to 255 (256 in all) pass, which keeps the output
    // within what the reader accepts.
    if (depth > kMaxWriteDepth)
        return unwritableError("a value nested this deeply" + (path.empty() ? std::string() : " (at " + path + ")"));
    // Prefixes the problem text with where it was found, e.g. "(in [2]."name")".
    auto checkString = [&](const std::string& text, const std::string& where) -> Status {
        if (auto problem = PropertyList::textProblem(text))
            return unwritableError(*problem + (where.empty() ? std::string() : " (in " + where + ")"));
        return success();
    };
    switch (value.type()) {
    case Value::Type::String:
        return checkString(*value.asString(), path);
    case Value::Type::Array: {
        const auto& array = *value.asArray();
        for (std::size_t i = 0; i < array.size(); ++i) {
            // Paths put an index in brackets and a key in quotes after a dot, e.g.
            // [2]."name"."title".
            if (auto checked = checkValueAt(array[i], path + "[" + std::to_string(i) + "]", depth + 1); !checked)
                return checked;
        }
        return success();
    }
    case Value::Type::Dictionary:
        for (const auto& [key, item] : *value.asDictionary()) {
            // Keys are written as XML text too, so they face the same check as string values.
            if (auto checked = checkString(key, path.empty() ? "a key" : "a key of " + path); !checked)
                return checked;
            if (auto checked = checkValueAt(item, path + (path.empty() ? "" : ".") + "\"" + key + "\"", depth + 1); !checked)
                return checked;
        }
        return success();
    // Other types pass: numbers and booleans are plain text, data goes out as base64 and dates as
    // ISO text.
    default:
        return success();
    }
}

// Writes one element per line, one tab per nesting level, assuming checkValueAt has already
// passed.
void writeValue(std::string& out, const Value& value, int indent)
{
    const std::string pad(static_cast<std::size_t>(indent), '\t');
    out += pad;
    switch (value.type()) {
    case Value::Type::None:
        // A None value is written as an empty string, so it reads back as a String, not as None.
        out += "<string></string>\n";
        return;
    case Value::Type::Boolean:
        out += value.boolValue() ? "<true/>\n" : "<false/>\n";
        return;
    case Value::Type::Integer:
        out += "<integer>" + std::to_string(value.integerValue()) + "</integer>\n";
        return;
    case Value::Type::Real: {
        char buffer[64];
        // %.17g gives enough digits for strtod to read back the same double, e.g. 0.1 is written
        // as 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%.17g", value.doubleValue());
        out += std::string("<real>") + buffer + "</real>\n";
        return;
    }
    case Value::Type::String:
        out += "<string>";
        escapeInto(out, *value.asString());
        out += "</string>\n";
        return;
    case Value::Type::Data:
        out += "<data>" + base64Encode(*value.asData()) + "</data>\n";
        return;
    case Value::Type::Date:
        out += "<date>" + formatIsoDate(*value.asDate()) + "</date>\n";
        return;
    case Value::Type::Array:
        // Empty containers are written as self-closing elements, which the reader handles as
        // having no children.
        if (value.asArray()->empty()) {
            out += "<array/>\n";
            return;
        }
        out += "<array>\n";
        for (const auto& item : *value.asArray())
            writeValue(out, item, indent + 1);
        out += pad + "</array>\n";
        return;
    case Value::Type::Dictionary:
        if (value.asDictionary()->empty()) {
            out += "<dict/>\n";
            return;
        }
        out += "<dict>\n";
        for (const auto& [key, item] : *value.asDictionary()) {
            // Each key sits one tab deeper than its <dict> line, the same depth as its value.
            out += pad + "\t<key>";
            escapeInto(out, key);
            out += "</key>\n";
            writeValue(out, item, indent + 1);
        }
        out += pad + "</dict>\n";
        return;
    }
}

// Indexed by 6-bit values from 0 to 63; base64Decode builds its reverse table from this.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

Result<Value> PropertyList::parse(std::string_view xml)
{
    // xmlReadMemory takes the size as an int, so anything larger is refused before the cast.
    if (xml.size() > static_cast<std::size_t>(INT32_MAX))
        return parseError("document too large");
    XmlDocPtr doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "plist.xml", nullptr, kSafeXmlParseOptions));
    if (!doc)
        return parseError("malformed XML");
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || nodeName(root) != "plist")
        return parseError("root element is not <plist>");
    // Only the first element inside <plist> is read; any later sibling is ignored.
    for (const xmlNode* child = root->children; child; child = child->next) {
        if (isElement(child))
            return readNode(child, 0);
    }
    return parseError("empty <plist>");
}

Result<Value> PropertyList::readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The reason comes from errno as the failed open left it.
    if (!in)
        return Error(kPropertyListDomain, 2, "Cannot read " + path.string() + ": " + std::strerror(errno));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // bad() reports a read error; an empty file reads fine and is then rejected by parse.
    if (in.bad())
        return Error(kPropertyListDomain, 2, "Cannot read " + path.string());
    return parse(buffer.str());
}

std::optional<std::string> PropertyList::textProblem(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    for (std::int64_t i = 0; i < length;) {
        const std::int64_t start = i;
        UChar32 c;
        // U8_NEXT moves i past one code point and sets c negative for an ill-formed sequence, e.g.
        // a lead byte with no continuation at the end.
        U8_NEXT(bytes, i, length, c);
        const std::string at = " at byte " + std::to_string(start);
        if (c < 0)
            return "bytes that are not valid UTF-8" + at + " (a malformed sequence or a lone surrogate)";
        // Tab, line feed and carriage return are the only code points below 0x20 that pass; e.g.
        // 0x01 fails.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return "the control character " + codePointName(c) + at;
        // Only U+FFFE and U+FFFF are refused among noncharacters; others pass.
        if (c == 0xFFFE || c == 0xFFFF)
            return "the noncharacter " + codePointName(c) + at;
    }
    return std::nullopt;
}

Status PropertyList::checkValue(const Value& value)
{
    return checkValueAt(value, "", 0);
}

Result<std::string> PropertyList::serialize(const Value& value)
{
    // The whole value is checked before any writing, so a failure returns no partial text.
    if (auto checked = checkValue(value); !checked)
        return checked.error();
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    writeValue(out, value, 0);
    out += "</plist>\n";
    return out;
}

std::string base64Encode(const Data& data)
{
    std::string out;
    // Four characters per started group of three bytes, e.g. 5 bytes reserve 8.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Each whole group of three bytes becomes four 6-bit indexes into the alphabet.
    for (; i + 2 < data.size(); i += 3) {
        const unsigned n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += kBase64Alphabet[(n >> 6) & 63];
        out += kBase64Alphabet[n & 63];
    }
    // One leftover byte gives two characters and "=="; two leftover bytes give three characters
    // and "=". For example, 4 bytes encode to 4 + 4 = 8 characters.
    if (i + 1 == data.size()) {
        const unsigned n = data[i] << 16;
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        const unsigned n = (data[i] << 16) | (data[i + 1] << 8);
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += kBase64Alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<Data> base64Decode(std::string_view text)
{
    // Reverse lookup: each alphabet character maps to its index and every other byte to -1.
    std::array<int, 256> table;
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kBase64Alphabet[i])] = i;

    Data out;
    unsigned buffer = 0;
    int bits = 0;
    int padding = 0;
    for (const char c : text) {
        // Whitespace is allowed anywhere, such as in line-wrapped <data> text.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        // After the first '=', only whitespace and further '=' may follow.
        if (padding)
            return std::nullopt; // data after padding
        const int v = table[static_cast<unsigned char>(c)];
        if (v < 0)
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        // Each full 8 bits in the buffer becomes one byte, e.g. two characters (12 bits) give one
        // byte with 4 bits left over. At most 13 low bits are ever read, so high bits shifting out
        // of the unsigned buffer do not matter.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    // The only padding check is a count of at most two '='.
    if (padding > 2)
        return std::nullopt;
    return out;
}

std::string formatIsoDate(Date date)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm tm {};
    // gmtime_r breaks the time down in UTC, which matches the "Z" suffix; only whole seconds come
    // through to_time_t.
    gmtime_r(&seconds, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

std::optional<Date> parseIsoDate(std::string_view text)
{
    std::tm tm {};
    const std::string s(text);
    // strptime fills tm up to the seconds; for text shaped like YYYY-MM-DDTHH:MM:SS.5Z it stops at
    // the '.', and the code below skips the fraction and consumes the 'Z'.
    const char* end = strptime(s.c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
    if (!end)
        return std::nullopt;
    // Fractional seconds and the zone designator "Z" are accepted; other zones are not.
    if (*end == '.') {
        ++end;
        while (*end >= '0' && *end <= '9')
            ++end;
    }
    if (*end == 'Z')
        ++end;
    if (*end)
        return std::nullopt;
    // A Date counts nanoseconds in 64 bits, about 292 years either side of 1970; a date
    // beyond that (year 904, year 9999) would overflow into another one.
    const std::time_t seconds = timegm(&tm);
    // The largest whole-second count a Date's duration can hold; the same bound is applied on both
    // sides of 1970.
    constexpr auto limit = std::chrono::duration_cast<std::chrono::seconds>(Date::duration::max()).count();
    if (seconds > limit || seconds < -limit)
        return std::nullopt;
    // The fraction was skipped, not parsed, so the result always falls on a whole second.
    return std::chrono::system_clock::from_time_t(seconds);
}

} // namespace platform
