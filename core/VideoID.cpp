/*
 * Validation checks for video IDs and for the other parts of media file names, which the store
 * joins into paths.
 */
#include "core/VideoID.h"

#include <cctype>

namespace kinora {

bool isValidVideoID(std::string_view id)
{
    if (id.size() != 11)
        return false;
    for (const char c : id) {
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return false;
    }
    return true;
}

platform::Status validateVideoID(std::string_view id)
{
    if (isValidVideoID(id))
        return platform::success();
    return platform::Error(kCacheErrorDomain, 1, "\"" + std::string(id) + "\" is not a video ID (11 letters, digits, \"-\" or \"_\")");
}

bool isSafeFileNamePart(std::string_view part)
{
    // Unlike an ID, a part may not contain "-", "_" or ".", so joining it into a name cannot add a
    // separator.
    if (part.empty() || part.size() > 32)
        return false;
    for (const char c : part) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

} // namespace kinora
