#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

// The "file://" URL of an absolute local path: every byte of the path but ASCII letters,
// digits, "-._~" and the "/" separators is percent-encoded, so a space, "#", "%" or "?"
// in a directory name cannot end the path or start a fragment. Players and image loaders
// take such URLs.
std::string fileURLOfPath(const std::filesystem::path&);

// The local path a "file://" URL names (host empty or "localhost"), percent escapes
// decoded; any query or fragment is not part of the path. None for another scheme, a
// remote host, an invalid URL or an escape that decodes to a control character.
std::optional<std::filesystem::path> pathOfFileURL(std::string_view url);

} // namespace platform::net
