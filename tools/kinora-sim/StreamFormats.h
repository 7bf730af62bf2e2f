#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

// Facts about the stream formats (itags) the stand-in serves, and the signed addresses
// of its media host.
class StreamFormats {
public:
    // "video/mp4", "video/3gpp", "video/webm" or "video/x-flv"; empty for an unknown itag.
    static std::string contentType(int itag);
    // The "type" value of a stream map entry, with codecs.
    static std::string typeWithCodecs(int itag);
    // The "quality" value of a stream map entry ("small", "medium", "hd720", "hd1080").
    static std::string quality(int itag);
    static bool isKnown(int itag) { return !contentType(itag).empty(); }

    // The signature the media host expects for the stream.
    static std::string signature(std::string_view secret, std::string_view videoId, int itag);
    // The stream's address without its signature, as the stream map's "url" carries it.
    static std::string unsignedUrl(std::string_view baseUrl, std::string_view videoId, int itag);
    // The address with "&signature=" appended, ready to fetch.
    static std::string signedUrl(std::string_view baseUrl, std::string_view secret, std::string_view videoId, int itag);

    // The byte at an offset of a stream's content: pseudo-random, so that any corruption
    // changes a checksum, and computed from the position, so any range can be produced
    // without holding the body. fill() writes `length` bytes starting at `offset`.
    static std::uint64_t contentKey(std::string_view secret, std::string_view videoId, int itag);
    static void fill(std::uint64_t key, std::uint64_t offset, char* out, std::size_t length);
};

} // namespace sim
