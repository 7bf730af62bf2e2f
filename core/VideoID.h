#pragma once

#include "platform/foundation/Result.h"

#include <string_view>

namespace kinora {

// A video ID of the service: exactly 11 characters of letters, digits, "-" and "_".
// IDs become file names under the videos and thumbnails directories, so anything else
// (a path separator, "..", an empty string) is refused wherever an ID enters the store
// or a path is built.
bool isValidVideoID(std::string_view);
platform::Status validateVideoID(std::string_view);

// The other parts of a media file name (the download's temporary token and the file
// extension): letters and digits only, 1 to 32 of them.
bool isSafeFileNamePart(std::string_view);

inline constexpr const char* kCacheErrorDomain = "KinoraCacheErrorDomain";

} // namespace kinora
