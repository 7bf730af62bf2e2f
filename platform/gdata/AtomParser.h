#pragma once

#include "platform/foundation/Result.h"
#include "platform/gdata/Entry.h"
#include "platform/gdata/Feed.h"
#include "platform/gdata/GDataError.h"

#include <memory>
#include <string_view>

namespace platform::gdata {

// Parses the service's Atom documents into Feed and Entry objects, in one streaming pass
// (libxml2 SAX) without building a tree.
//
// The input is untrusted. No network access; no entity substitution, no external DTD,
// no validation, the library's default size limits. A document that declares a DTD is
// refused outright (the service never sends one): external entities are never read and
// nested entity expansion cannot start. Malformed XML, an HTML page, a truncated body, a
// document of the wrong kind or one beyond kMaxDocumentBytes / kMaxEntries fails with a
// kParseErrorDomain error. Missing elements leave their fields empty.
//
// Thread-safe: each call is independent.
class AtomParser {
public:
    static constexpr std::size_t kMaxDocumentBytes = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxEntries = 10000;
    // Longer texts are cut to this many bytes (at a character boundary).
    static constexpr std::size_t kMaxTextBytes = 256 * 1024;

    // A <feed> document.
    static Result<std::shared_ptr<Feed>> parseFeed(std::string_view xml);
    // An <entry> document (a single video, a profile, the answer to a post).
    static Result<std::shared_ptr<Entry>> parseEntry(std::string_view xml);
};

} // namespace platform::gdata
