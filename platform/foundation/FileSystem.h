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

// Marks a file or directory so that backup tools skip it. A directory gets the
// cache-directory tag (CACHEDIR.TAG), which backup tools read without any file-system
// support; every item also gets the freedesktop.org extended attribute where the file
// system keeps them. False (with one log line) when the item is missing or cannot be
// marked.
bool addSkipBackupAttribute(const std::filesystem::path&);

} // namespace platform
