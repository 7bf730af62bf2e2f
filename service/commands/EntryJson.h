#pragma once

#include "platform/gdata/Entry.h"
#include "service/commands/FeedNameTable.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kinora {

// The display strings of entries, by kind: as JSON objects (named after the display
// strings) and as rows of a text table with their headers.
nlohmann::json entryJson(const platform::gdata::Entry&, FeedEntryKind);
std::vector<std::string> entryTableHeaders(FeedEntryKind);
std::vector<std::string> entryTableRow(const platform::gdata::Entry&, FeedEntryKind);

// The kind an entry says it is, or the fallback when it does not say.
FeedEntryKind feedEntryKindOf(const platform::gdata::Entry&, FeedEntryKind fallback);

} // namespace kinora
