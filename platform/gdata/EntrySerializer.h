#pragma once

#include "platform/foundation/Result.h"
#include "platform/gdata/Entry.h"
#include "platform/gdata/GDataError.h"

#include <string>

namespace platform::gdata {

// Writes an entry to post as an Atom document: root element entry in the Atom namespace
// with the GData, Media RSS and "yt" namespaces declared, a kind category (scheme
// kKindScheme, term kindTerm(kind)), then what the kind carries:
//  - comment: atom:content with the text, and every "#in-reply-to" link of the entry;
//  - rating: yt:rating with attribute value (ratingValue());
//  - playlist: atom:title (and atom:summary when set);
//  - video: media:group holding yt:videoid;
//  - subscription: yt:username.
// Other kinds write their title and content when set. Text is escaped by libxml2.
// Fails (kRequestErrorDomain) for an entry without a kind or with text libxml2 refuses.
class EntrySerializer {
public:
    static Result<std::string> serialize(const Entry&);
};

} // namespace platform::gdata
