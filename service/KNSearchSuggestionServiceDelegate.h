#pragma once

#include <string>
#include <vector>

namespace kinora {

// Receives the suggestions of a YCSearchSuggestionService, on the main thread.
class KNSearchSuggestionServiceDelegate {
public:
    virtual ~KNSearchSuggestionServiceDelegate() = default;
    virtual void didReceiveSuggestions(const std::vector<std::string>& suggestions) = 0;
};

} // namespace kinora
