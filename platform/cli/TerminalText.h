#pragma once

#include <string>
#include <string_view>

namespace platform::cli {

// How line breaks and tabs of a text are written.
enum class LineBreaks {
    Escape, // as "\n", "\r", "\t": the text stays on one line and shows what it holds
    AsSpaces, // as spaces: for table cells, where remote text may wrap its lines
};

// Text that may come from the user or the network, made safe to write to a terminal:
// control characters (C0, DEL, and C1 in its UTF-8 form, which some terminals obey as
// escape sequences) and bytes that are not UTF-8 become visible escapes ("\x1b",
// "\u009b"); everything else is kept as it is.
std::string terminalSafe(std::string_view, LineBreaks = LineBreaks::Escape);

} // namespace platform::cli
