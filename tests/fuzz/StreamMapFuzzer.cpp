#include "cache/streaminfo/StreamInfoParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Any answer of the video-information endpoint: the reading never crashes, and what it
// delivers is what the players rely on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    (void)kinora::StreamInfoParser::decodeFromPercentEscapeString(answer);
    const auto records = kinora::StreamInfoParser::streamInfosOfVideoInfo(answer);
    if (!records)
        return 0;
    if (records->empty() || records->size() > 4)
        __builtin_trap();
    int lastRank = -1;
    for (const auto& record : *records) {
        const auto title = record.at("title").stringValue();
        const int rank = title == "240p" ? 0 : title == "360p" ? 1 : title == "720p" ? 2 : title == "1080p" ? 3 : -1;
        // Lowest quality first, one record per quality, each with its signature.
        if (rank <= lastRank || record.at("url").stringValue().find("&signature=") == std::string::npos)
            __builtin_trap();
        lastRank = rank;
    }
    return 0;
}
