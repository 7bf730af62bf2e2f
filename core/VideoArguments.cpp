/*
 * Resolves command arguments to video IDs under one rule: an argument is taken as a bare ID first,
 * and only otherwise parsed as a video link; videoIDs applies this to a list and removes repeated
 * IDs.
 */
#include "core/VideoArguments.h"

#include "core/VideoID.h"
#include "core/YCApplication.h"

#include <algorithm>

namespace kinora {

platform::Result<std::string> VideoArguments::videoID(const std::string& argument)
{
    // A valid ID is returned as it is, so a bare ID is never run through the link parser.
    if (isValidVideoID(argument))
        return argument;
    if (auto id = YCApplication::videoIDOfLink(argument))
        return *id;
    return platform::Error(kErrorDomain, 1, "\"" + argument + "\" is neither a video ID nor a video link");
}

platform::Result<std::vector<std::string>> VideoArguments::videoIDs(const std::vector<std::string>& arguments)
{
    std::vector<std::string> ids;
    for (const auto& argument : arguments) {
        auto id = videoID(argument);
        // The first bad argument stops the loop, and no partial list is returned.
        if (!id)
            return id.error();
        // Naming a video twice names it once: it is deleted, paused or counted once.
        if (std::find(ids.begin(), ids.end(), *id) == ids.end())
            ids.push_back(std::move(*id));
    }
    return ids;
}

} // namespace kinora
