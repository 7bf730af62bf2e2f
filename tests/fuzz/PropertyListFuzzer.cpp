// libFuzzer target: the property-list reader on any bytes (the preferences file another
// process may have written, the remote list of other applications). Nothing may crash,
// leak or hang, and whatever it reads is written back and read again unchanged, so the
// preferences survive a save.

#include "platform/foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using platform::PropertyList;
    const auto value = PropertyList::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value)
        return 0;
    const auto written = PropertyList::serialize(*value);
    if (!written)
        __builtin_trap(); // read, then refused on the next save
    const auto reread = PropertyList::parse(*written);
    if (!reread)
        __builtin_trap();
    // Compared as text: a NaN read back is the same value but never equal to itself.
    const auto rewritten = PropertyList::serialize(*reread);
    if (!rewritten || *rewritten != *written)
        __builtin_trap();
    return 0;
}
