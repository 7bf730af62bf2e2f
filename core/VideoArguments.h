#pragma once

#include "platform/foundation/Result.h"

#include <string>
#include <vector>

namespace kinora {

// Videos as every command takes them: each argument is a video ID (isValidVideoID) or a
// link the application intercepts as a video link (YCApplication::videoIDOfLink). One
// rule, so that a command accepts exactly what another does.
class VideoArguments {
public:
    // The ID, or the error "\"ARG\" is neither a video ID nor a video link".
    static platform::Result<std::string> videoID(const std::string& argument);
    // The IDs in order of first appearance, each once; the first argument that names no
    // video as the error.
    static platform::Result<std::vector<std::string>> videoIDs(const std::vector<std::string>& arguments);

    static constexpr const char* kErrorDomain = "KinoraVideoArgument";
};

} // namespace kinora
