#pragma once

#include "platform/foundation/Result.h"

#include <filesystem>
#include <string_view>

namespace platform {

// Replaces the file's contents all at once: writes a temporary file beside it, flushes
// it to disk, renames it over the target and flushes the directory. A reader sees the
// old contents or the new, never a mixture. mode applies to a newly created file.
Status writeFileAtomically(const std::filesystem::path&, std::string_view contents, unsigned mode = 0644);

// Flushes a directory's entries (after a rename into it).
Status syncDirectory(const std::filesystem::path&);

} // namespace platform
