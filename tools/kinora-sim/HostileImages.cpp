/*
 * Builds malformed or oversized PNG and JPEG bodies by file name for the simulator to serve. PNGs
 * are assembled chunk by chunk, using zlib for compression and CRCs. JPEGs start from
 * JpegImage::encode and are then patched or spliced at the segment level. named() maps a name to
 * bytes and a content type, or nullopt for an unknown name. Three of the bodies are built once
 * into function-local statics; the others are rebuilt on each call.
 */
#include "tools/kinora-sim/HostileImages.h"

#include "tools/kinora-sim/JpegImage.h"

#include <cstdint>
#include <vector>

#include <zlib.h>

namespace sim {

namespace {

// Writes the value most significant byte first, as PNG lengths and CRCs require: 0x01020304
// becomes bytes 01 02 03 04.
void put32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void chunk(std::string& png, const char* type, const std::string& data)
{
    put32(png, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the four type bytes and the data but not the length, so it is computed over
    // this joined string.
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    put32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

std::string deflate(const std::string& raw)
{
    // compressBound gives the worst-case output size; compress2 at level 9 then overwrites size
    // with the real length, and the string is trimmed to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

std::string header(std::uint32_t width, std::uint32_t height, int colourType)
{
    std::string ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    // Bit depth 8, the colour type, then compression, filter and interlace methods all zero.
    ihdr += std::string { char(8), char(colourType), 0, 0, 0 };
    return ihdr;
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";

std::string bombPng()
{
    // The first rows' worth of zeros is enough: a decoder that believed the header would
    // allocate 25000 x 25000 pixels before it read them.
    std::string png = kSignature;
    chunk(png, "IHDR", header(25000, 25000, 2));
    // Sixteen rows of 25000 RGB pixels plus one filter byte each: (75000 + 1) x 16 = 1200016 zero
    // bytes, which deflate makes small.
    chunk(png, "IDAT", deflate(std::string((25000 * 3 + 1) * 16, '\0')));
    chunk(png, "IEND", {});
    return png;
}

std::string textBombPng()
{
    std::string png = kSignature;
    chunk(png, "IHDR", header(1, 1, 2));
    // zTXt data is a keyword, a null separator, a method byte, then the deflated text, here 64 MiB
    // of spaces.
    std::string text = "Comment";
    text.push_back('\0');
    text.push_back('\0'); // compression method: deflate
    text += deflate(std::string(64u * 1024 * 1024, ' '));
    chunk(png, "zTXt", text);
    // Filter byte 0 followed by one RGB pixel, the whole 1 x 1 picture.
    chunk(png, "IDAT", deflate(std::string("\0\x10\x20\x30", 4)));
    chunk(png, "IEND", {});
    return png;
}

std::string goodPng()
{
    std::string png = kSignature;
    // Colour type 6 is RGBA, so each row is one filter byte and 64 x 4 sample bytes.
    chunk(png, "IHDR", header(64, 48, 6));
    std::string raw;
    for (int y = 0; y < 48; ++y) {
        raw.push_back('\0');
        for (int x = 0; x < 64; ++x)
            raw += std::string { char(x * 4), char(y * 5), char(200), char(x < 32 ? 255 : 128) };
    }
    chunk(png, "IDAT", deflate(raw));
    chunk(png, "IEND", {});
    return png;
}

std::string hugeJpeg()
{
    auto jpeg = JpegImage::encode(16, 16, 30000);
    if (!jpeg)
        return {};
    std::string bytes = *jpeg;
    // Rewrite the frame header (SOF0): height and width follow its length and precision.
    for (std::size_t at = 2; at + 9 < bytes.size();) {
        const auto marker = static_cast<std::uint8_t>(bytes[at + 1]);
        const std::size_t length = (std::uint8_t(bytes[at + 2]) << 8) | std::uint8_t(bytes[at + 3]);
        if (marker == 0xc0 || marker == 0xc2) {
            // After FF C0 come the length (2 bytes) and precision (1 byte), so height sits at +5
            // and width at +7; both become 30000 (bytes 0x75 0x30).
            for (std::size_t offset : { at + 5, at + 7 }) {
                bytes[offset] = char(30000 >> 8);
                bytes[offset + 1] = char(30000 & 0xff);
            }
            break;
        }
        at += 2 + length;
    }
    return bytes;
}

// A progressive JPEG whose last scan is repeated thousands of times before the end: each
// copy is a full pass over the picture for a decoder that accepts it.
std::string repeatedScanJpeg()
{
    auto jpeg = JpegImage::encode(128, 96, 41, JpegImage::Scans::Progressive);
    if (!jpeg)
        return {};
    const std::string& bytes = *jpeg;
    // The segments up to the end of the picture, remembering where the last scan starts.
    std::size_t lastScan = std::string::npos;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        const auto marker = static_cast<std::uint8_t>(bytes[at + 1]);
        if (marker == 0xd9)
            break;
        const std::size_t length = (std::uint8_t(bytes[at + 2]) << 8) | std::uint8_t(bytes[at + 3]);
        if (marker == 0xda) {
            lastScan = at;
            // The entropy-coded data runs to the next marker that is neither a stuffed
            // zero nor a restart marker.
            at += 2 + length;
            while (at + 1 < bytes.size()) {
                const auto next = static_cast<std::uint8_t>(bytes[at + 1]);
                // FF 00 is a stuffed data byte and FF D0 to FF D7 are restart markers, so neither
                // ends the scan.
                if (static_cast<std::uint8_t>(bytes[at]) == 0xff && next != 0x00 && !(next >= 0xd0 && next <= 0xd7))
                    break;
                ++at;
            }
            continue;
        }
        at += 2 + length;
    }
    // A scan must have been found, and two bytes must remain for the end marker.
    if (lastScan == std::string::npos || at + 2 > bytes.size())
        return {};
    const std::string scan = bytes.substr(lastScan, at - lastScan);
    // Everything through the end of the last scan, then 4000 more copies of that scan, then the
    // remaining tail.
    std::string repeated = bytes.substr(0, at);
    for (int copy = 0; copy < 4000; ++copy)
        repeated += scan;
    return repeated + bytes.substr(at);
}

} // namespace

std::optional<HostileImages::Answer> HostileImages::named(std::string_view name)
{
    if (name == "html.jpg")
        return Answer { "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>\n", "image/jpeg" };
    if (name == "truncated.jpg") {
        auto jpeg = JpegImage::encode(320, 180, 7);
        // Half the encoded bytes, so the image stops partway through and has no end.
        return Answer { jpeg ? jpeg->substr(0, jpeg->size() / 2) : std::string(), "image/jpeg" };
    }
    if (name == "empty.jpg")
        return Answer { {}, "image/jpeg" };
    if (name == "huge.jpg")
        return Answer { hugeJpeg(), "image/jpeg" };
    if (name == "bomb.png") {
        // A function-local static is built on the first request only, and C++ makes that
        // initialisation happen once even across threads.
        static const std::string bomb = bombPng();
        return Answer { bomb, "image/png" };
    }
    if (name == "text-bomb.png") {
        static const std::string bomb = textBombPng();
        return Answer { bomb, "image/png" };
    }
    if (name == "repeated-scan.jpg") {
        static const std::string jpeg = repeatedScanJpeg();
        return Answer { jpeg, "image/jpeg" };
    }
    if (name == "many-scans.jpg") {
        auto jpeg = JpegImage::encode(64, 48, 42, JpegImage::Scans::EveryBitApart);
        return Answer { jpeg ? *jpeg : std::string(), "image/jpeg" };
    }
    if (name == "good.png")
        return Answer { goodPng(), "image/png" };
    return std::nullopt;
}

} // namespace sim
