/*
 * Escapes text for terminal output by walking it one UTF-8 sequence at a time. sequenceLength
 * validates and decodes the next code point, and terminalSafe then either copies the original
 * bytes or writes a visible escape.
 */
#include "platform/cli/TerminalText.h"

#include <cstdint>
#include <cstdio>

namespace platform::cli {

namespace {

std::string hexEscape(const char* format, unsigned value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The length of the well-formed UTF-8 sequence at the start of text, or 0 when it is not one
// (stray continuation bytes, overlong forms, surrogates, code points past U+10FFFF).
std::size_t sequenceLength(std::string_view text, std::uint32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // Lead bytes 0xC0 and 0xC1 are excluded because they only begin overlong forms. Bytes from
    // 0xF5 up would exceed U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off at the end is rejected. Only its lead byte is escaped, and each byte
    // after it then fails as a stray continuation byte.
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, below the three-byte minimum of 0x800, so it is rejected
    // as overlong.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string terminalSafe(std::string_view text, LineBreaks lineBreaks)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::uint32_t codePoint = 0;
        const std::size_t length = sequenceLength(text, codePoint);
        // An invalid byte becomes \xNN (0xFF gives "\xff"), and decoding resumes at the next byte.
        if (length == 0) {
            out += hexEscape("\\x%02x", static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        const bool layout = codePoint == '\n' || codePoint == '\r' || codePoint == '\t';
        // With AsSpaces, each newline, carriage return and tab becomes one space.
        if (layout && lineBreaks == LineBreaks::AsSpaces)
            out += ' ';
        else if (codePoint == '\n')
            out += "\\n";
        else if (codePoint == '\r')
            out += "\\r";
        else if (codePoint == '\t')
            out += "\\t";
        else if (codePoint < 0x20 || codePoint == 0x7F)
            out += hexEscape("\\x%02x", codePoint);
        else if (codePoint >= 0x80 && codePoint <= 0x9F)
            out += hexEscape("\\u%04x", codePoint);
        else
            out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

} // namespace platform::cli
