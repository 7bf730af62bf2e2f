/*
 * Maps itags to the MIME type, codec-bearing type and quality label of stream map entries. It also
 * derives each stream's address, signature and content bytes from hashes of the secret, video id
 * and itag alone. signature, contentKey and fill keep no state, so any caller that recomputes them
 * with the same secret gets the same values.
 */
#include "tools/kinora-sim/StreamFormats.h"

#include "tools/kinora-sim/Random.h"

#include <cstdio>
#include <cstring>

namespace sim {

std::string StreamFormats::contentType(int itag)
{
    // Itags outside these cases yield an empty string, which isKnown treats as unknown.
    switch (itag) {
    case 18: case 22: case 37: return "video/mp4";
    case 17: case 36: return "video/3gpp";
    case 43: return "video/webm";
    case 5: case 34: return "video/x-flv";
    default: return {};
    }
}

std::string StreamFormats::typeWithCodecs(int itag)
{
    switch (itag) {
    case 18: return "video/mp4; codecs=\"avc1.42001E, mp4a.40.2\"";
    case 22: case 37: return "video/mp4; codecs=\"avc1.64001F, mp4a.40.2\"";
    case 17: case 36: return "video/3gpp; codecs=\"mp4v.20.3, mp4a.40.2\"";
    case 43: return "video/webm; codecs=\"vp8.0, vorbis\"";
    // Itags without a codec string here, such as 5 and 34, get the bare content type; unknown
    // itags get an empty string.
    default: return contentType(itag);
    }
}

std::string StreamFormats::quality(int itag)
{
    switch (itag) {
    case 37: return "hd1080";
    case 22: return "hd720";
    case 18: case 34: case 43: return "medium";
    // Every itag not listed, known or not, falls back to "small".
    default: return "small";
    }
}

std::string StreamFormats::signature(std::string_view secret, std::string_view videoId, int itag)
{
    // The "|" separators keep the fields apart, so secret "a" with id "bc" and secret "ab" with id
    // "c" give different keys.
    const auto key = std::string(secret) + "|" + std::string(videoId) + "|" + std::to_string(itag);
    char text[48];
    // Two hashes of the same key with different second arguments, each printed as 16 upper-case
    // hex digits around a dot, make 33 characters, which fit the 48-byte buffer.
    std::snprintf(text, sizeof text, "%016llX.%016llX", static_cast<unsigned long long>(Random::hash(key, 1)),
        static_cast<unsigned long long>(Random::hash(key, 2)));
    return text;
}

std::string StreamFormats::unsignedUrl(std::string_view baseUrl, std::string_view videoId, int itag)
{
    // No "%" in the address: the client decodes stream map values twice.
    return std::string(baseUrl) + "/videoplayback?id=" + std::string(videoId) + "&itag=" + std::to_string(itag)
        + "&source=youtube&sparams=id,itag,source&ipbits=0&expire=1401796800&key=yt1";
}

std::string StreamFormats::signedUrl(std::string_view baseUrl, std::string_view secret, std::string_view videoId, int itag)
{
    return unsignedUrl(baseUrl, videoId, itag) + "&signature=" + signature(secret, videoId, itag);
}

std::uint64_t StreamFormats::contentKey(std::string_view secret, std::string_view videoId, int itag)
{
    // The "|content|" tag keeps this key distinct from the signature's key for the same stream.
    return Random::hash(std::string(secret) + "|content|" + std::string(videoId) + "|" + std::to_string(itag));
}

void StreamFormats::fill(std::uint64_t key, std::uint64_t offset, char* out, std::size_t length)
{
    // Eight bytes per word; each word depends only on the key and its index.
    std::uint64_t word = offset / 8;
    // Example: offset 13 and length 5 start at word 1 with skip 5. They copy bytes 5 to 7 of that
    // word, then the first 2 bytes of word 2.
    std::size_t skip = offset % 8;
    while (length > 0) {
        // The index is scaled by an odd 64-bit constant before it is XORed into the key, so
        // consecutive words feed Random::mix very different inputs.
        const std::uint64_t value = Random::mix(key ^ (word * 0x9e3779b97f4a7c15ULL));
        unsigned char bytes[8];
        std::memcpy(bytes, &value, 8);
        const std::size_t take = std::min<std::size_t>(8 - skip, length);
        std::memcpy(out, bytes + skip, take);
        out += take;
        length -= take;
        skip = 0;
        ++word;
    }
}

} // namespace sim
