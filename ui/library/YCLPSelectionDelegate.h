#pragma once

#include "cache/KNVideo.h"

#include <memory>
#include <string>
#include <vector>

namespace kinora {

// Hears which videos of one folder were chosen when the video picker closes.
class YCLPSelectionDelegate {
public:
    virtual ~YCLPSelectionDelegate() = default;
    virtual void didFinishSelection(const std::vector<std::shared_ptr<KNVideo>>& videos, const std::string& folderName) = 0;
};

} // namespace kinora
