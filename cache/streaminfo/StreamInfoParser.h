#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kinora {

// Reads the answer of the service's video-information endpoint: the stream map is found
// by a text search (the answer is not parsed as a form), decoded, and each of its stream
// entries becomes a stream info record. Only the four formats the players use are kept,
// labelled with their quality and ordered lowest quality first; each "url" gets its
// signature appended. Stateless and thread-safe: the resolver runs it on its own thread.
class StreamInfoParser {
public:
    // Every percent escape replaced by the byte it encodes; none when an escape is not two
    // hexadecimal digits or the result is not valid UTF-8. A "+" stays a "+".
    static std::optional<std::string> decodeFromPercentEscapeString(std::string_view);

    // The stream info records of an answer in delivery order (240p, 360p, 720p, 1080p,
    // those offered), or none when the answer holds no usable stream map. Any malformed
    // entry fails the whole answer: a partial list is never given. A stream whose address
    // is not http or https is dropped like a stream of an unknown format.
    static std::optional<std::vector<platform::Dictionary>> streamInfosOfVideoInfo(std::string_view answer);

    // Why an answer gave no stream info records, in the user's terms: the service's own
    // reason when it refused the video ("status=fail" with a "reason"), or what is wrong
    // with the stream map. Meant for answers streamInfosOfVideoInfo refused.
    static std::string failureOfVideoInfo(std::string_view answer);

    // The label of a kept format ("36" "240p", "18" "360p", "22" "720p", "37" "1080p").
    static std::optional<std::string> qualityOfItag(std::string_view itag);

    static constexpr std::string_view kStreamMapName = "url_encoded_fmt_stream_map";
};

} // namespace kinora
