// libFuzzer target: the Atom parser on arbitrary bytes, as a feed and as an entry, and
// every parsed entry written back out. Nothing may crash, leak or read past its input.

#include "platform/gdata/AtomParser.h"
#include "platform/gdata/EntrySerializer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    using platform::gdata::AtomParser;
    using platform::gdata::EntrySerializer;

    if (auto feed = AtomParser::parseFeed(input); feed.ok()) {
        for (const auto& entry : (*feed)->entries()) {
            (void)EntrySerializer::serialize(*entry);
            (void)entry->commentID();
            (void)entry->inlineVideo();
        }
        (void)(*feed)->nextURL();
    }
    if (auto entry = AtomParser::parseEntry(input); entry.ok())
        (void)EntrySerializer::serialize(**entry);
    return 0;
}
