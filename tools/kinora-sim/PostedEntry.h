#pragma once

#include "platform/foundation/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The parts of a posted Atom entry that the feed interface's writes use, read with
// libxml2 (no network, no entity expansion). Anything that is not a well-formed Atom
// entry is an error whose description goes into the 400 answer.
struct PostedEntry {
    std::vector<std::string> kinds; // terms of categories in the GData kind scheme
    std::string title;
    std::string content;
    std::string inReplyTo; // href of the in-reply-to link, if any
    std::string rating;    // yt:rating value
    std::string videoId;   // media:group / yt:videoid, or a bare atom:id
    std::string username;  // yt:username

    bool hasKind(std::string_view fragment) const; // "comment" matches "...2007#comment"

    static platform::Result<PostedEntry> parse(std::string_view xml);
};

} // namespace sim
